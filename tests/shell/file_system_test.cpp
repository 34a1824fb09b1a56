// The file-system services: directory names, directory checks, the current drive and directory,
// pattern searches, the selection-list files and file sizes.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/path.h"
#include "shell/services/file_system.h"
#include "shell/services/taveno_configuration.h"
#include "support/temp_dir.h"

namespace {

TEST(FileSystem, DirectoryNameOf) {
  struct Row {
    const char* path;
    const char* directory;
  };
  // The cut is at the last separator, slash or backslash, and the separator itself is dropped.
  static const Row rows[] = {
      {"/opt/taveno/bin/taveno", "/opt/taveno/bin"},
      {"C:\\TAVENO\\TAVENO.EXE", "C:\\TAVENO"},
      {"C:\\TAVENO.EXE", "C:"},  // the root of drive C gives the drive alone
      {"/taveno", ""},           // a separator in the first two positions does not count
      {"taveno", ""},
      {"ab", ""},
      {"", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FileSystem::DirectoryNameOf(row.path), row.directory);
  }
}

TEST(FileSystem, ValidDirectoryNameIsTrueForAnythingThatExists) {
  test::TempDir dir;
  test::WriteFile(dir.file("plain"), "x");
  FileSystem fs;
  EXPECT_TRUE(fs.ValidDirectoryName(dir.path().c_str()));
  // A plain file passes as well, so a true result proves only that the name exists, not that it is
  // a directory.
  EXPECT_TRUE(fs.ValidDirectoryName(dir.file("plain").c_str()));
  EXPECT_FALSE(fs.ValidDirectoryName(dir.file("missing").c_str()));
  EXPECT_FALSE(fs.ValidDirectoryName("Q:\\nowhere"));
}

TEST(FileSystem, FindsFilesWithoutRegardToCaseInOrder) {
  test::TempDir dir;
  // Created out of order on purpose. A bytewise sort would put B.IMQ before a.ImQ; the expected
  // order ignores case. The hidden file and the directory sub.imq both end in the right extension,
  // yet neither may be returned.
  for (const char* name : {"c4369805.imq", "B.IMQ", "a.ImQ", "notes.txt", ".hidden.imq"}) test::WriteFile(dir.file(name), "x");
  std::filesystem::create_directory(dir.file("sub.imq"));
  FileSystem fs;
  std::vector<std::string> found;
  // The search position lives in the FileSystem object, so the next call takes no pattern. An
  // empty name marks the end, and it comes from the very first call when nothing matches.
  for (IString n = fs.FindFirstFileMatching(dir.file("*.IMQ").c_str()); !n.isEmpty(); n = fs.FindNextFileMatching())
    found.push_back(n.str());
  EXPECT_EQ(found, (std::vector<std::string>{"a.ImQ", "B.IMQ", "c4369805.imq"}));
  EXPECT_TRUE(fs.FindFirstFileMatching(dir.file("*.PAL").c_str()).isEmpty());
}

TEST(FileSystem, TwoSearchesAtOnceKeepTheirOwnPlaces) {
  test::TempDir dir;
  for (const char* name : {"1.pal", "2.pal", "3.pal"}) test::WriteFile(dir.file(name), "x");
  FileSystem a, b;
  // The calls on a and b are interleaved because a shared position would show here: b's second
  // call would then give 3.pal instead of 2.pal.
  EXPECT_EQ(a.FindFirstFileMatching(dir.file("*.PAL").c_str()), "1.pal");
  EXPECT_EQ(b.FindFirstFileMatching(dir.file("*.PAL").c_str()), "1.pal");
  EXPECT_EQ(a.FindNextFileMatching(), "2.pal");
  EXPECT_EQ(b.FindNextFileMatching(), "2.pal");
}

TEST(FileSystem, SetCurrentPathToAndBack) {
  test::TempDir c, d;
  std::filesystem::create_directories(c.file("start/deeper"));
  std::filesystem::create_directories(d.file("elsewhere"));
  // Drive letters are mapped to temporary directories, so a path such as C:\start\deeper names a
  // real host directory under c.
  pl::path::SetDrive('C', c.path());
  pl::path::SetDrive('D', d.path());
  FileSystem fs;
  // The current drive and directory as one path, as the host names it.
  auto current = [&] { return std::filesystem::path(pl::path::ToHostOrSame(fs.CurrentPathOf().str())); };
  EXPECT_EQ(fs.CurrentPathOf(), "C:\\") << "the root of drive C until a change";
  ASSERT_EQ(fs.SetCurrentPathTo("C:\\start\\deeper"), 0);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(c.file("start/deeper")));
  EXPECT_EQ(current(), std::filesystem::path(c.file("start/deeper")));
  // A second object makes the change while fs is still used to read the path: the current
  // directory belongs to the process, not to the object that set it.
  FileSystem other;
  other.SetCurrentPathTo("D:\\elsewhere");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(d.file("elsewhere")));
  EXPECT_EQ(current(), std::filesystem::path(d.file("elsewhere")));
  other.RestoreToPreviousPath();  // back to drive C and its directory, not its root
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(c.file("start/deeper")));
  // A lower-case letter selects no drive: only the directory part is tried, on drive C.
  other.SetCurrentPathTo("d:\\elsewhere");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::path(c.file("start/deeper")));
  // The current directory and the drive mapping outlive this test, so both are put back; otherwise
  // later tests would start in a directory belonging to this one.
  std::filesystem::current_path("/");
  pl::path::ResetDrives();
}

TEST(FileSystem, FileSize) {
  test::TempDir dir;
  test::WriteFile(dir.file("k"), std::string(1000, 'x'));
  FileSystem fs;
  EXPECT_EQ(fs.FileSize(dir.file("k").c_str()), 1000);
  EXPECT_EQ(fs.FileSize(dir.file("K").c_str()), 1000);  // found without regard to case
  EXPECT_EQ(fs.FileSize(dir.file("missing").c_str()), -1);
  EXPECT_EQ(fs.FileSize(dir.path().c_str()), -1);  // a directory does not open
}

// Gives each test its own configuration that saves into a temporary directory. The FileSystem
// under test is handed no configuration, so it is reached through the global pTavenoConfiguration,
// which must be set before any list file is allocated.
class SelectionList : public ::testing::Test {
 protected:
  void SetUp() override {
    config = std::make_unique<TavenoConfiguration>(program.data());
    config->SetSavedFileLocation(dir.path());
    pTavenoConfiguration = config.get();
  }
  // The configuration dies with the fixture, so the global is cleared first and never points at a
  // destroyed object.
  void TearDown() override { pTavenoConfiguration = nullptr; }
  test::TempDir dir;
  // Member order matters: dir must exist before program is built from it, and program must exist
  // before SetUp passes its characters to config. Destruction runs the other way, so config goes
  // first.
  std::string program = dir.file("taveno");
  std::unique_ptr<TavenoConfiguration> config;
};

TEST_F(SelectionList, FilesAreNumberedAndLinesEndInCrLf) {
  // The number is set once; the second pass gets 008 because allocating a file advances the
  // counter. The extension is padded to three digits.
  config->SetNextAvailableMarked(7);
  FileSystem fs;
  for (const char* ext : {"007", "008"}) {
    FILE* f = nullptr;
    IString path = fs.AllocateSelectionListFile(&f);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(path.str(), dir.file(std::string("SELECTED.") + ext));
    fs.AddRecordToFile(f, "/data/c4369805.imq");
    fs.AddRecordToFile(f, "/data/c4369806.imq");
    // Closed before the file is read back, since buffered output may not have reached the disk
    // until then.
    fs.CloseFile(f);
    EXPECT_EQ(test::ReadFile(path.str()), "/data/c4369805.imq\r\n/data/c4369806.imq\r\n");
  }
}

TEST_F(SelectionList, NumbersWrapFrom999To001) {
  // 999 is still a valid number and is used; the one after it is 001, so 000 is skipped.
  config->SetNextAvailableMarked(999);
  FileSystem fs;
  FILE* f = nullptr;
  EXPECT_EQ(fs.AllocateSelectionListFile(&f).str(), dir.file("SELECTED.999"));
  // The next allocation overwrites f, so the first file has to be closed while its handle is still
  // known.
  fs.CloseFile(f);
  EXPECT_EQ(fs.AllocateSelectionListFile(&f).str(), dir.file("SELECTED.001"));
  fs.CloseFile(f);
}

TEST_F(SelectionList, AMissingDirectoryIsReported) {
  config->SetSavedFileLocation(dir.file("gone"));
  FileSystem fs;
  FILE* f = nullptr;
  testing::internal::CaptureStderr();
  IString result = fs.AllocateSelectionListFile(&f);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error opening output list file");
  // The returned string is a path on success but message text on failure, so a caller must test
  // the file pointer to tell them apart.
  EXPECT_EQ(result, "Error creating output list file");
  EXPECT_EQ(f, nullptr);
  // No number was set in this test, so the count began at 1 and the failed attempt used it up.
  EXPECT_EQ(config->NextAvailableMarkedFileExtension(), 2);  // the counter advanced anyway
}

}  // namespace
