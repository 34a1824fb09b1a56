// Every dialog of the program as a user sees it on an X server: the program runs in-process on
// the X11 backend (text drawn as on a user's screen), the test driver opens each dialog, and a
// screenshot of the X screen is checked for legible text with the same check the headless tests
// use. The screenshots stay in the output directory to look at.
// Run by run_dialogs_smoke.sh on a fresh Xvfb server: dialogs_xvfb_smoke TOOLS_DIR OUTPUT_DIR
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/os2.h"
#include "platform/testdrv/dialogs_access.h"
#include "support/legibility.h"
#include "support/program.h"

namespace {

std::string g_tools, g_out;

// What the X server shows once the presenter has sent the last changes, checked for the dialog.
void ShootAndCheck(pl::testdrv::Driver& d, HWND dialog, const std::string& name) {
  ASSERT_NE(dialog, 0u) << name;
  d.WaitIdle();
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the presenter runs on real time
  const std::string shot = g_out + "/dialog_" + name + ".png";
  ASSERT_EQ(std::system((g_tools + "/xshot '" + shot + "'").c_str()), 0) << "no screenshot";
  const test::DesktopPicture picture = test::PictureFromPng(shot);
  ASSERT_EQ(picture.width, d.options().width);
  ASSERT_EQ(picture.height, d.options().height);
  SCOPED_TRACE(shot);
  test::ExpectLegible(d, dialog, &picture);
}

TEST(DialogsOnX11, EveryDialogOfTheMainWindowCanBeRead) {
  test::ProgramRun run({.firstRun = true, .x11 = true});
  auto& d = run.driver();
  const HWND configuration = d.FindByTitle("Configuration Dialog");
  ShootAndCheck(d, configuration, "configuration_first_run");
  d.PressButton(configuration, 2212);
  d.WaitIdle();
  ASSERT_TRUE(d.OpenMessageBox());
  ShootAndCheck(d, d.OpenMessageBox()->hwnd, "message_box");
  d.AnswerMessageBox();
  d.WaitIdle();
  for (ULONG id : {2200u, 2204u, 2208u, 2210u}) WinSetDlgItemText(configuration, id, run.dir().path().c_str());
  d.PressButton(configuration, 2212);
  d.WaitIdle();

  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), 104));
  d.WaitIdle();
  ShootAndCheck(d, d.FindByTitle("Configuration Dialog"), "configuration");
  d.Key(IKeyboardEvent::esc);
  d.WaitIdle();

  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), 107));
  d.WaitIdle();
  ShootAndCheck(d, d.FindByTitle("Product information"), "product_information");
  d.Key(IKeyboardEvent::esc);
  d.WaitIdle();

  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), 100));
  d.WaitIdle();
  ASSERT_TRUE(pl::testdrv::OpenFileDialog());
  ShootAndCheck(d, pl::testdrv::OpenFileDialog()->hwnd, "file");
  ASSERT_TRUE(pl::testdrv::TypeFileDialogName(d, "c4369899.imq\n"));
  ASSERT_TRUE(d.OpenMessageBox());
  ShootAndCheck(d, d.OpenMessageBox()->hwnd, "file_not_found");
  d.AnswerMessageBox();
  d.WaitIdle();
  d.Key(IKeyboardEvent::esc);
  d.WaitIdle();
  EXPECT_EQ(run.Exit().exitCode, 0);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: dialogs_xvfb_smoke TOOLS_DIR OUTPUT_DIR\n");
    return 2;
  }
  g_tools = argv[1];
  g_out = argv[2];
  return RUN_ALL_TESTS();
}
