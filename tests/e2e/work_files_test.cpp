// The work files of loads ("tempimag", "temptext", the PNG pass files) against a hostile
// neighbour in a shared work directory, and loads whose work files cannot be written.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>

#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"
#include "support/load_helpers.h"
#include "platform/fs/file.h"
#include "support/neighbour.h"
#include "tests/formats/png_test_support.h"

namespace {

namespace fs = std::filesystem;
const std::string kData = TAVENO_DATA_DIR;

// The window's rows in file order, each cut to `width` pixels.
std::string PixelsShown(const ImageWindow& w, size_t width, size_t height) {
  const auto rows = test::PixelRows(w);
  std::string pixels;
  for (size_t r = 0; r < height && r < rows.size(); ++r) pixels += rows[r].substr(0, width);
  return pixels;
}

std::vector<std::string> WorkFileNames() {
  std::vector<std::string> names = {"tempimag", "temptext"};
  for (int n = 0; n < 7; n++) names.push_back("pngpass" + std::to_string(n) + ".tmp");
  return names;
}

// Every work file under `dir`, the run's own directories included.
std::vector<std::string> WorkFilesUnder(const std::string& dir) {
  std::vector<std::string> found;
  const auto names = WorkFileNames();
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (std::find(names.begin(), names.end(), e.path().filename().string()) != names.end())
      found.push_back(e.path().string());
  return found;
}

// Root writes into read-only directories; without the capabilities that let it, it is refused
// as any user. Threads made afterwards (the program's) inherit the thread's effective set.
class WithoutOverridingPermissions {
 public:
  WithoutOverridingPermissions() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
    reduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    dropped_ = syscall(SYS_capset, &header_, reduced) == 0;
  }
  ~WithoutOverridingPermissions() {
    if (dropped_) syscall(SYS_capset, &header_, saved_);
  }
  bool dropped() const { return dropped_ || ::geteuid() != 0; }

 private:
  __user_cap_header_struct header_{};
  __user_cap_data_struct saved_[2]{};
  bool dropped_ = false;
};

class WorkFiles : public ::testing::Test {
 protected:
  void SetUp() override { run = std::make_unique<test::ProgramRun>(); }
  void TearDown() override {
    if (run) {
      EXPECT_FALSE(run->Exit().forced);
    }
  }
  void Close(int slot) {
    ImageWindow* w = test::ImageWindowOf(*run, slot);
    if (!w) return;
    WinPostMsg(w->handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    run->driver().WaitIdle();
  }
  std::unique_ptr<test::ProgramRun> run;
};

// A neighbour plants every work file's name as a link to one of the victim's files in the
// shared, sticky work directory. The loads of an archive frame and of two PNG files (one of them
// interlaced, which uses all seven pass files) show the right pixels and leave every victim file
// as it was; at exit the run's own directory is gone and the neighbour's links are untouched.
TEST_F(WorkFiles, AHostileNeighbourRedirectsNoWorkFile) {
  if (!test::NeighbourAvailable()) {
    GTEST_SKIP() << "needs root and setpriv to act as a second user";
  }
  const std::string shared = run->Directory("work");
  test::MakeSharedDirectory(run->dir().path(), shared);
  std::vector<std::string> victims;
  for (const std::string& name : WorkFileNames()) {
    victims.push_back(run->dir().file("victim-" + name));
    test::WriteFile(victims.back(), "the victim's own " + name + "\n");
    ASSERT_EQ(test::RunAsNeighbour("ln -s " + victims.back() + " " + shared + "/" + name), 0);
  }

  struct Row {
    const char* what;
    std::string path;
    size_t width, height;
    std::string pixels;  // top row first
  };
  std::string raw = test::ReadFile(kData + "/voyager/c4369805.raw");
  auto reference = [](const std::string& path) {
    png_test::Reference ref = png_test::LibpngDecode(path);
    return std::string(ref.pixels.begin(), ref.pixels.end());
  };
  const std::vector<Row> rows = {
      {"archive frame", kData + "/voyager/c4369805.imq", 800, 800, raw},
      {"PNG", kData + "/png/suite/basn0g08.png", 32, 32, reference(kData + "/png/suite/basn0g08.png")},
      {"interlaced PNG", kData + "/png/more/pngsuite/interlaced/ibasn0g04.png", 32, 32,
       reference(kData + "/png/more/pngsuite/interlaced/ibasn0g04.png")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    test::OpenIntoSlot(*run, row.path);
    ImageWindow* w = test::ImageWindowOf(*run, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(PixelsShown(*w, row.width, row.height) == row.pixels);
    Close(0);
  }
  for (size_t i = 0; i < victims.size(); i++) {
    SCOPED_TRACE(victims[i]);
    EXPECT_EQ(test::ReadFile(victims[i]), "the victim's own " + WorkFileNames()[i] + "\n");
    EXPECT_TRUE(fs::is_symlink(shared + "/" + WorkFileNames()[i]));
  }
  EXPECT_FALSE(run->Exit().forced);
  for (const auto& e : fs::directory_iterator(shared)) EXPECT_TRUE(fs::is_symlink(e.symlink_status())) << e.path();
  run.reset();
}

// A PNG load whose work files cannot be made or written shows the work-file message (not
// "Invalid IMAGE File Format") and leaves no work file; so does a failed archive load. The next
// load works.
TEST(WorkFilesFail, ShowTheWorkFileMessageAndLeaveNoWorkFile) {
  WithoutOverridingPermissions permissions;  // before the program's threads are made
  if (!permissions.dropped()) {
    GTEST_SKIP() << "root's permission override cannot be dropped here";
  }
  test::ProgramRun run;
  test::EventCounter workFileErrors(WM_USER_WORK_FILE_ERROR), invalid(WM_USER_INVALID_IMAGE_FORMAT),
      writeErrors(WM_USER_WORK_FILE_WRITE_ERROR);
  for (test::EventCounter* c : {&workFileErrors, &invalid, &writeErrors}) c->handleEventsFor(run.MainWindow());
  const std::string plain = kData + "/png/suite/basn0g08.png";
  const std::string interlaced = kData + "/png/more/pngsuite/interlaced/ibasn0g04.png";
  const std::string readOnly = run.dir().file("read-only"), missing = run.dir().file("missing");
  ::mkdir(readOnly.c_str(), 0555);
  struct Row {
    const char* what;
    std::string location;
    std::string image;
    pl::fault::WriteFault fault;  // none when its byte count is -1 and it fails at no close
    test::EventCounter* message;
  };
  const std::vector<Row> rows = {
      {"full: the pass file", run.Directory("work"), plain, {"pngpass0", 100, false}, &workFileErrors},
      {"full: the interlaced work file", run.Directory("work"), interlaced, {"tempimag", 100, false}, &workFileErrors},
      {"full: a closing pass file", run.Directory("work"), interlaced, {"pngpass6", -1, true}, &workFileErrors},
      {"read-only", readOnly, plain, {}, &workFileErrors},
      {"missing", missing, plain, {}, &workFileErrors},
      {"full: the archive's work file", run.Directory("work"), kData + "/voyager/c4369805.imq", {"tempimag", 100000, false},
       &writeErrors},
      {"missing, archive", missing, kData + "/voyager/c4369805.imq", {}, &workFileErrors},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    pTavenoConfiguration->SetTempWorkFileLocation(row.location);
    const int before = row.message->count, invalidBefore = invalid.count;
    if (row.fault.failAfterBytes >= 0 || row.fault.failAtClose) pl::fault::ArmWriteFault(row.fault);
    test::OpenIntoSlot(run, row.image);
    pl::fault::ClearWriteFault();
    EXPECT_EQ(row.message->count, before + 1);
    EXPECT_EQ(invalid.count, invalidBefore);
    EXPECT_EQ(test::SlotOf(run, 0).ulStatus, TELESCOPE_AVAILABLE);
    if (fs::exists(row.location)) {
      EXPECT_EQ(WorkFilesUnder(row.location), std::vector<std::string>{});
    }
  }
  pTavenoConfiguration->SetTempWorkFileLocation(run.Directory("work"));
  test::OpenIntoSlot(run, plain);
  EXPECT_EQ(test::SlotOf(run, 0).ulStatus, TELESCOPE_IN_USE);
  for (test::EventCounter* c : {&workFileErrors, &invalid, &writeErrors}) c->stopHandlingEventsFor(run.MainWindow());
  EXPECT_FALSE(run.Exit().forced);
}

}  // namespace
