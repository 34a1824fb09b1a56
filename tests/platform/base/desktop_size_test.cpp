// The desktop size chosen for an X screen, and PLATFORM_DESKTOP deciding when it is set.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/base/config.h"

namespace {

using pl::config::DesktopSize;

TEST(DesktopSize, TheLargestUsualSizeThatFitsTheScreen) {
  // Both dimensions must fit: 1366 x 736 is wide enough for 1024 x 768 but 32 rows short, so it
  // gets 800 x 600. A screen below every size still gets 640 x 480, larger than itself.
  const struct {
    const char* name;
    int32_t width, height;
    DesktopSize expected;
  } rows[] = {
      {"1920 x 1080: a whole 800 x 800 frame shows", 1920, 1080, {1280, 1024}},
      {"1920 x 1080 less a 40-pel panel", 1920, 1040, {1280, 1024}},
      {"1280 x 1024 exactly", 1280, 1024, {1280, 1024}},
      {"1280 x 1023: one row short", 1280, 1023, {1024, 768}},
      {"1366 x 768 laptop, panel of 32", 1366, 736, {800, 600}},
      {"1024 x 768 exactly", 1024, 768, {1024, 768}},
      {"a tall narrow screen", 900, 1600, {800, 600}},
      {"smaller than every size", 600, 400, {640, 480}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(pl::config::FitDesktop(row.width, row.height), row.expected);
  }
}

TEST(DesktopSize, PlatformDesktopIsTakenWhenItIsValid) {
  // A third number, as in 1920x1200x256, is accepted and leaves width and height as given.
  const struct {
    const char* value;
    bool given;
    int32_t width, height;
  } rows[] = {
      {"800x600", true, 800, 600},
      {"1920x1200x256", true, 1920, 1200},
      {"100x100", false, 1024, 768},  // too small: the default stays and the screen decides
      {"wide", false, 1024, 768},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.value);
    // The configuration is shared by the whole process, so each row starts from the defaults.
    // Otherwise the refused 100x100 would still show the 1920 x 1200 of the row before.
    pl::config::Reset();
    ::setenv("PLATFORM_DESKTOP", row.value, 1);
    pl::config::LoadFromEnvironment();
    EXPECT_EQ(pl::config::Get().desktopGiven, row.given);
    EXPECT_EQ(pl::config::Get().desktopWidth, row.width);
    EXPECT_EQ(pl::config::Get().desktopHeight, row.height);
  }
  ::unsetenv("PLATFORM_DESKTOP");
  // Clears the last row's result too, so later tests in this process start from the defaults.
  pl::config::Reset();
}

}  // namespace
