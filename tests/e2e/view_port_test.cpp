// View Port through the file dialog, as a user works it: the dialog's start, a chosen archive
// frame that opens in its own window, the next dialog starting where the choice was, Cancel,
// a dialog that cannot be made, and Exit while loads are under way.
#include <gtest/gtest.h>

#include <filesystem>

#include "formats/telescop.h"
#include "platform/os2.h"
#include "platform/testdrv/dialogs_access.h"
#include "shell/services/taveno.h"
#include "support/load_helpers.h"
#include "support/program.h"

namespace {

const std::string kVoyager = std::string(TAVENO_DATA_DIR) + "/voyager";
constexpr USHORT kViewPort = 100;

TEST(ViewPort, TheChosenFrameOpensAndTheNextDialogStartsBesideIt) {
  test::ProgramRun run;
  auto& d = run.driver();
  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), kViewPort));
  d.WaitIdle();
  auto dialog = pl::testdrv::OpenFileDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->title, "Image File Selection Window");
  EXPECT_EQ(dialog->directory, run.Directory("images"));
  EXPECT_EQ(dialog->pattern, "*.IMQ");
  EXPECT_FALSE(d.IsMenuItemEnabled(run.MainWindow(), kViewPort));

  // The user types the archive frame's path and presses Enter.
  ASSERT_TRUE(pl::testdrv::TypeFileDialogName(d, kVoyager + "/c4369805.imq"));
  d.Key(IKeyboardEvent::enter);
  d.WaitIdle();
  EXPECT_FALSE(pl::testdrv::OpenFileDialog());
  ASSERT_EQ(test::SlotOf(run, 0).ulStatus, TELESCOPE_IN_USE);
  ImageWindow* image = test::ImageWindowOf(run, 0);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->ImageWidthOf(), 800);
  EXPECT_EQ(image->ImageHeightOf(), 800);
  EXPECT_TRUE(d.Info(image->handle())->showing);
  // Capped to the screen and placed under the main window's menu bar, which would otherwise
  // hide its title bar.
  const pl::Rect frame = d.Info(image->handle())->rect;
  const pl::Rect menu = d.Info(WinWindowFromID(run.MainWindow(), FID_MENU))->rect;
  EXPECT_EQ(frame.cx, 808);
  EXPECT_EQ(frame.cy, 584);
  EXPECT_LE(frame.y + frame.cy, menu.y);
  EXPECT_TRUE(d.IsMenuItemEnabled(run.MainWindow(), kViewPort));

  // The next dialog starts in the frame's directory with its extension; the frame is listed.
  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), kViewPort));
  d.WaitIdle();
  dialog = pl::testdrv::OpenFileDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(std::filesystem::path(dialog->directory), std::filesystem::canonical(kVoyager));
  EXPECT_EQ(dialog->pattern, "*.imq");
  EXPECT_NE(std::find(dialog->files.begin(), dialog->files.end(), "c4369805.imq"), dialog->files.end());
  // Cancel: nothing changes.
  d.Key(IKeyboardEvent::esc);
  d.WaitIdle();
  EXPECT_FALSE(pl::testdrv::OpenFileDialog());
  EXPECT_EQ(test::SlotOf(run, 1).ulStatus, TELESCOPE_NOT_STARTED);
  EXPECT_EQ(test::SlotOf(run, 0).ulStatus, TELESCOPE_IN_USE);
  EXPECT_TRUE(d.IsMenuItemEnabled(run.MainWindow(), kViewPort));
  auto r = run.Exit();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.forced);
}

TEST(ViewPort, ADialogThatCannotBeMadeIsReportedAndViewPortComesBack) {
  test::ProgramRun run;
  auto& d = run.driver();
  pl::testdrv::QueueFileDialogThrow();
  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), kViewPort));
  d.WaitIdle();
  auto box = d.OpenMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text,
            "TAVENO\n\nERROR in opening File Selection Dialog \n\nUSER RESPONSE: verify that the default directory is "
            "valid in Configuration Setup\nIf your default is a CD-ROM drive, check to see that there is a disk in "
            "place.");
  auto owner = d.Info(box->owner);
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->id, 101u);
  EXPECT_FALSE(owner->visible);
  d.AnswerMessageBox();
  d.WaitIdle();
  EXPECT_TRUE(d.IsMenuItemEnabled(run.MainWindow(), kViewPort));
  EXPECT_EQ(test::SlotOf(run, 0).ulStatus, TELESCOPE_NOT_STARTED);
  EXPECT_EQ(run.Exit().exitCode, 0);
}

TEST(ViewPort, ExitWhileImagesAreStillLoading) {
  test::ProgramRun run;
  auto& d = run.driver();
  const std::string path = run.dir().file("frame.img");
  std::filesystem::create_symlink(kVoyager + "/c4369805.img", path);
  // Fifteen loaded, then the sixteenth asked for and Exit chosen before it has finished.
  for (int i = 0; i < 15; ++i) {
    pl::testdrv::QueueFileDialogPaths({path});
    ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), kViewPort));
    d.WaitIdle();
  }
  ASSERT_EQ(test::SlotOf(run, 14).ulStatus, TELESCOPE_IN_USE);
  pl::testdrv::QueueFileDialogPaths({path});
  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), kViewPort));
  d.ChooseMenuItem(run.MainWindow(), 108);
  auto r = d.WaitForExit();
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.forced) << d.LayerLog();
  EXPECT_TRUE(r.threadsLeft.empty());
}

}  // namespace
