// Saves and settings writes replace their file safely: a write killed at any moment leaves the
// earlier file whole (or the new one, complete), and what it leaves besides is gone after the
// next start's clearing. Any valid file name can be written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "formats/pngproc.h"
#include "platform/fs/file.h"
#include "shell/services/taveno_configuration.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A grey image large enough that its save takes some milliseconds.
LONG SaveImage(const std::string& path, uint8_t seed) {
  static std::vector<uint8_t> pixels;
  pixels.resize(1200 * 1200);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i * 2654435761u >> 13) + seed);
  std::string name = path, notes = "notes", label;
  IMG_INFO info{};
  info.lWidth = 1200;
  info.lHeight = 1200;
  info.pPixels = pixels.data();
  info.pszNotesText = notes.data();
  info.pszLabelText = label.data();
  info.chSignature = 'N';
  return PNGFileProcessor(nullptr, &info).ProcessOutputPNG(name.data());
}

std::vector<std::string> EntriesOf(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Kills a child that runs `write` over and over, 20 times at spread moments; after each kill
// the file is whole (the earlier one or a complete new one), and after the clearing of the next
// start nothing else is left in the directory.
void KillMidWrite(const std::string& dir, const std::string& file, const std::function<void()>& write,
                  const std::function<bool(const std::string&)>& whole) {
  const std::vector<std::string> entries = EntriesOf(dir);
  for (int kill = 0; kill < 20; ++kill) {
    SCOPED_TRACE(kill);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (;;) write();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(300 + 1700 * kill));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(whole(test::ReadFile(file)));
    pl::fs::RemoveInterruptedWrites(dir);
    EXPECT_EQ(EntriesOf(dir), entries);
  }
}

TEST(SafeReplacement, AKilledSaveLeavesTheEarlierFileAndNoTemporaryFile) {
  test::TempDir dir;
  const std::string file = dir.file("frame.PNG");
  ASSERT_EQ(SaveImage(file, 1), 0);
  const std::string earlier = test::ReadFile(file);
  ASSERT_EQ(SaveImage(dir.file("other.PNG"), 2), 0);
  const std::string second = test::ReadFile(dir.file("other.PNG"));
  fs::remove(dir.file("other.PNG"));
  KillMidWrite(dir.path(), file, [&] { SaveImage(file, 2); },
               [&](const std::string& now) { return now == earlier || now == second; });
}

TEST(SafeReplacement, AKilledSettingsWriteLeavesTheEarlierFileAndNoTemporaryFile) {
  test::TempDir dir;
  std::string program = dir.file("taveno");
  const std::string ini = dir.file("TAVENO.INI");
  ASSERT_FALSE(fs::exists(ini));
  {
    TavenoConfiguration settings(program.data());
    for (auto set : {&TavenoConfiguration::SetPreferredFileLocation, &TavenoConfiguration::SetTempWorkFileLocation,
                     &TavenoConfiguration::SetSavedFileLocation, &TavenoConfiguration::SetPaletteFileLocation})
      (settings.*set)(dir.path());
    ASSERT_TRUE(settings.Write());
  }
  // A write stores the values one by one, each time the whole file: whatever moment the kill
  // comes, the file holds every value, the work location the earlier one or the new.
  const std::string newer(2000, 'w');
  KillMidWrite(dir.path(), ini,
               [&] {
                 TavenoConfiguration settings(program.data());
                 settings.SetTempWorkFileLocation(newer);
                 settings.Write();
               },
               [&](const std::string&) {
                 TavenoConfiguration settings(program.data());
                 const std::string work = settings.TempWorkFileLocationOf().str();
                 return settings.ConfigurationIsValid() == 1 && (work == dir.path() || work == newer);
               });
}

// Files in a directory of their own as the "next start" finds them: only the user's temporary
// files of this writer's pattern go.
TEST(SafeReplacement, TheNextStartClearsOnlyTemporaryFilesOfInterruptedWrites) {
  test::TempDir dir;
  for (const char* name : {".~plAbC123.tmp", ".~plzzzzzz.tmp", "keep.tmp", ".~plshort.tmp", "TAVENO.INI"})
    test::WriteFile(dir.file(name), "x");
  pl::fs::RemoveInterruptedWrites(dir.path());
  EXPECT_EQ(EntriesOf(dir.path()), (std::vector<std::string>{".~plshort.tmp", "TAVENO.INI", "keep.tmp"}));
}

// Any valid file name: the temporary file beside a name of 255 bytes needs no longer one.
TEST(SafeReplacement, ANameOf255BytesIsWritten) {
  test::TempDir dir;
  for (size_t length : {250u, 255u}) {
    SCOPED_TRACE(length);
    const std::string file = dir.file(std::string(length - 4, 'n') + ".PNG");
    EXPECT_EQ(SaveImage(file, 3), 0);
    EXPECT_TRUE(fs::exists(file));
  }
}

}  // namespace
