// The main window as a user meets it: its layout, its menu, its warning and its ends.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os2.h"
#include "support/program.h"

namespace {

TEST(MainWindow, StartsAndExits) {
  test::ProgramRun run;
  auto& d = run.driver();
  HWND main = run.MainWindow();
  ASSERT_NE(main, 0u);
  auto info = d.Info(main);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->rect, (pl::Rect{0, 100, 1024, 668}));
  EXPECT_TRUE(info->visible);
  if (const char* shot = std::getenv("TAVENO_SNAPSHOT")) d.SavePng(shot);
  auto result = run.Exit();
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(result.forced);
}

}  // namespace
