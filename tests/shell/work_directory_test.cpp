// The run's private work directory: made inside the configured location for the user alone,
// kept while it stays so, and the stale directories of earlier runs cleared without following
// links.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "shell/services/work_directory.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Prefix() { return "taveno-" + std::to_string(::geteuid()) + "-"; }

struct PrivateDirectoryTest : ::testing::Test {
  void TearDown() override { PrivateWorkDirectory::RemoveAll(); }
  test::TempDir location;
};

TEST_F(PrivateDirectoryTest, IsMadeForTheUserAloneAndKept) {
  const std::string dir = PrivateWorkDirectory::In(location.path());
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(fs::path(dir).parent_path(), fs::path(location.path()));
  struct stat st;
  ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::geteuid());
  EXPECT_EQ(PrivateWorkDirectory::In(location.path()), dir);

  // Gone, or replaced by a link to a directory elsewhere: another one is made, and what the link
  // names is left alone.
  fs::remove_all(dir);
  const std::string second = PrivateWorkDirectory::In(location.path());
  ASSERT_FALSE(second.empty());
  EXPECT_NE(second, dir);
  test::TempDir elsewhere;
  ::chmod(elsewhere.path().c_str(), 0700);
  test::WriteFile(elsewhere.file("kept"), "kept");
  fs::remove_all(second);
  fs::create_directory_symlink(elsewhere.path(), second);
  const std::string third = PrivateWorkDirectory::In(location.path());
  EXPECT_FALSE(third.empty());
  EXPECT_NE(third, second);
  PrivateWorkDirectory::RemoveAll();
  EXPECT_FALSE(fs::exists(third));
  EXPECT_EQ(test::ReadFile(elsewhere.file("kept")), "kept");
}

TEST_F(PrivateDirectoryTest, NoneWhereTheLocationIsMissingOrNoDirectory) {
  EXPECT_EQ(PrivateWorkDirectory::In(location.file("missing")), "");
  test::WriteFile(location.file("plain"), "x");
  EXPECT_EQ(PrivateWorkDirectory::In(location.file("plain")), "");
  EXPECT_EQ(PrivateWorkDirectory::In(""), "");
}

// At first use the directories of this user's earlier runs go, unless a run still holds its
// lock; a link with such a name is no directory of an earlier run, and neither is another
// user's directory.
TEST_F(PrivateDirectoryTest, StaleDirectoriesOfEarlierRunsAreCleared) {
  const std::string stale = location.file(Prefix() + "aaaaaa");
  fs::create_directory(stale);
  ::chmod(stale.c_str(), 0700);
  test::WriteFile(stale + "/tempimag", "old");
  test::WriteFile(stale + "/.lock", "");

  const std::string held = location.file(Prefix() + "bbbbbb");
  fs::create_directory(held);
  ::chmod(held.c_str(), 0700);
  test::WriteFile(held + "/.lock", "");
  const int lockFd = ::open((held + "/.lock").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(lockFd, LOCK_EX | LOCK_NB), 0);

  test::TempDir target;
  test::WriteFile(target.file("precious"), "precious");
  const std::string link = location.file(Prefix() + "cccccc");
  fs::create_directory_symlink(target.path(), link);

  const std::string other = location.file("taveno-65534-dddddd");
  fs::create_directory(other);

  ASSERT_FALSE(PrivateWorkDirectory::In(location.path()).empty());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(held + "/.lock"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(test::ReadFile(target.file("precious")), "precious");
  EXPECT_TRUE(fs::exists(other));
  ::close(lockFd);
}

}  // namespace
