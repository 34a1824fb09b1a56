// Every dialog the program shows can be read: its texts stand out from their backgrounds and
// stay inside its border (the check the later dialogs call too), with a PNG of each in the build
// directory to look at.
#include <gtest/gtest.h>

#include "platform/os2.h"
#include "platform/testdrv/dialogs_access.h"
#include "support/legibility.h"
#include "support/print_session.h"
#include "support/program.h"

namespace {

constexpr USHORT kViewPort = 100, kConfiguration = 104, kProductInformation = 107;
constexpr ULONG kContinue = 2212;

void ExpectLegibleAndSave(pl::testdrv::Driver& d, HWND dialog, const std::string& name) {
  ASSERT_NE(dialog, 0u) << name;
  d.WaitIdle();
  test::ExpectLegible(d, dialog);
  d.SavePng(std::string(TAVENO_BINARY_DIR) + "/dialog_" + name + ".png", dialog);
}

TEST(DialogLegibility, TheCheckFindsTextInItsBackgroundsColour) {
  // A 40 x 16 box of grey with a black bar of 30 pels, and the same box with the bar in grey.
  test::DesktopPicture picture{100, 20, std::vector<uint32_t>(100 * 20, 0xCCCCCC)};
  for (int32_t x = 5; x < 35; ++x) picture.pels[size_t(8 * 100 + x)] = 0x000000;
  for (int32_t x = 55; x < 85; ++x) picture.pels[size_t(8 * 100 + x)] = 0xC8C8C8;  // 1.04 : 1
  const struct {
    const char* name;
    test::TextBox box;
    bool readable;
  } rows[] = {
      {"black on grey", {"dark", {0, 0, 40, 16}, 10}, true},
      {"grey on grey", {"faint", {50, 0, 40, 16}, 10}, false},
      {"more characters than the ink shows", {"long", {0, 0, 40, 16}, 16}, false},
      {"a box off the screen", {"away", {200, 0, 40, 16}, 1}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(test::UnreadableTexts(picture, {row.box}).empty(), row.readable);
  }
  EXPECT_NEAR(test::Contrast(0x000000, 0xFFFFFF), 21.0, 0.01);
  EXPECT_DOUBLE_EQ(test::Contrast(0x123456, 0x123456), 1.0);
}

TEST(DialogLegibility, EveryDialogOfTheMainWindow) {
  test::ProgramRun run({.firstRun = true});
  auto& d = run.driver();
  // The first run's configuration dialog, teal with navy labels; Continue with blank fields
  // gives a message box owned by it.
  const HWND configuration = d.FindByTitle("Configuration Dialog");
  ExpectLegibleAndSave(d, configuration, "configuration_first_run");
  d.PressButton(configuration, kContinue);
  d.WaitIdle();
  ASSERT_TRUE(d.OpenMessageBox());
  ExpectLegibleAndSave(d, d.OpenMessageBox()->hwnd, "message_box");
  d.AnswerMessageBox();
  d.WaitIdle();
  for (ULONG id : {2200u, 2204u, 2208u, 2210u}) WinSetDlgItemText(configuration, id, run.dir().path().c_str());
  d.PressButton(configuration, kContinue);
  d.WaitIdle();
  {
    const auto info = d.Info(configuration);  // the dialog is deleted when it closes
    ASSERT_TRUE(!info || !info->visible);
  }

  // Configuration again, with what was stored in its fields.
  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), kConfiguration));
  d.WaitIdle();
  ExpectLegibleAndSave(d, d.FindByTitle("Configuration Dialog"), "configuration");
  d.Key(IKeyboardEvent::esc);
  d.WaitIdle();

  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), kProductInformation));
  d.WaitIdle();
  ExpectLegibleAndSave(d, d.FindByTitle("Product information"), "product_information");
  d.Key(IKeyboardEvent::esc);
  d.WaitIdle();

  // The file dialog is owned by the black main window; its labels keep the dialog's colours.
  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), kViewPort));
  d.WaitIdle();
  ASSERT_TRUE(pl::testdrv::OpenFileDialog());
  ExpectLegibleAndSave(d, pl::testdrv::OpenFileDialog()->hwnd, "file");
  // A name that is no file: its box over the dialog.
  ASSERT_TRUE(pl::testdrv::TypeFileDialogName(d, "c4369899.imq\n"));
  ASSERT_TRUE(d.OpenMessageBox());
  EXPECT_NE(d.OpenMessageBox()->text.find("c4369899.imq"), std::string::npos);
  ExpectLegibleAndSave(d, d.OpenMessageBox()->hwnd, "file_not_found");
  d.AnswerMessageBox();
  d.WaitIdle();
  d.Key(IKeyboardEvent::esc);
  d.WaitIdle();
  EXPECT_EQ(run.Exit().exitCode, 0);
}

}  // namespace

namespace {

TEST(DialogLegibility, ThePrintDialogs) {
  test::PrintSession s;
  auto& d = s.driver();
  s.Print();
  const HWND options = s.WaitForDialog("Printing Options");
  ExpectLegibleAndSave(d, options, "printing_options");
  ASSERT_TRUE(d.PressButton(options, DID_OK));
  const HWND print = s.WaitForDialog("Print");
  ExpectLegibleAndSave(d, print, "print");
  ASSERT_TRUE(d.PressButton(print, DID_OK));
  d.WaitUntil([&] { return !WinIsWindowVisible(print); });
  EXPECT_TRUE(s.WaitGone("TAVENO print function"));
  d.WaitUntil([] { return !pl::print::testing::Jobs().empty(); });
  s.Finish();
}

}  // namespace
