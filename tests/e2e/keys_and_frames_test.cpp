// Focus and keys as a user of this desktop expects them (a dialog takes typing at once, F10 and
// Alt alone enter the menu bar, a double click on the system-menu icon closes, Esc closes help),
// and windows a user can always hold: a 32 x 32 image's frame keeps room for its title-bar
// controls and is moved and closed with the mouse.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "formats/telescop.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/input.h"
#include "platform/menus/pmmenu.h"
#include "platform/os2.h"
#include "platform/testdrv/controls_access.h"
#include "platform/testdrv/dialogs_access.h"
#include "support/load_helpers.h"
#include "support/program.h"
#include "support/window_pixels.h"

namespace {

constexpr ULONG kImageField = 2200;
const std::string kVoyagerFrame = std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.imq";
const std::string kSmallPng = std::string(TAVENO_DATA_DIR) + "/png/suite/basn0g08.png";  // 32 x 32 grey

pl::Rect RectOf(pl::testdrv::Driver& d, HWND hwnd) { return d.Info(hwnd)->rect; }

void ClickCentre(pl::testdrv::Driver& d, const pl::Rect& r, bool twice = false) {
  if (twice) d.DoubleClick(r.x + r.cx / 2, r.y + r.cy / 2);
  else d.Click(r.x + r.cx / 2, r.y + r.cy / 2);
  d.WaitIdle();
}

TEST(DialogFocus, TheConfigurationDialogTakesTypingAsSoonAsItOpens) {
  test::ProgramRun run({.firstRun = true});
  auto& d = run.driver();
  const HWND dialog = d.FindByTitle("Configuration Dialog");
  ASSERT_NE(dialog, 0u);
  d.Type("/data/images");
  d.WaitIdle();
  EXPECT_EQ(d.Text(d.FindById(kImageField, dialog)), "/data/images");
  // Tab goes on to the next field, not to the check box above them.
  d.Key(IKeyboardEvent::tab);
  d.WaitIdle();
  EXPECT_TRUE(d.Info(d.FindById(2204, dialog))->focus);
}

TEST(MenuKeys, F10AndAltAloneEnterTheMenuBarWhereArrowsAndEnterChoose) {
  test::ProgramRun run;
  auto& d = run.driver();
  const HWND menu = WinWindowFromID(run.MainWindow(), FID_MENU);
  const HWND before = d.FindByTitle("TAVENO v2.04");
  ASSERT_TRUE(d.Info(before)->focus || d.Info(before)->active);
  struct Row {
    const char* name;
    unsigned enterKey;
    int rights;  // View Port, Mosaic, Configuration, Product Information, ...
    const char* opens;
  };
  const Row rows[] = {
      {"F10, two to the right: Configuration", IKeyboardEvent::f10, 2, "Configuration Dialog"},
      {"Alt alone, three to the right: Product Information", IKeyboardEvent::alt, 3, "Product information"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    d.Key(row.enterKey);
    d.WaitIdle();
    EXPECT_TRUE(d.Info(menu)->focus);
    EXPECT_TRUE(test::Shows(d, menu, pl::chrome::kHighlight));  // the first item is lit
    for (int i = 0; i < row.rights; ++i) d.Key(IKeyboardEvent::right);
    d.Key(IKeyboardEvent::enter);
    d.WaitIdle();
    const HWND dialog = d.FindByTitle(row.opens);
    ASSERT_NE(dialog, 0u);
    EXPECT_TRUE(d.Info(dialog)->showing);
    EXPECT_FALSE(test::Shows(d, menu, pl::chrome::kHighlight));
    d.Key(IKeyboardEvent::esc);
    d.WaitIdle();
    EXPECT_FALSE(WinIsWindowVisible(dialog));  // the configuration dialog is deleted, the other hidden
  }
  // Esc, and F10 a second time, leave the menu bar with nothing chosen and the keys back.
  for (unsigned leave : {IKeyboardEvent::esc, IKeyboardEvent::f10}) {
    d.Key(IKeyboardEvent::f10);
    d.WaitIdle();
    ASSERT_TRUE(d.Info(menu)->focus);
    d.Key(leave);
    d.WaitIdle();
    EXPECT_FALSE(d.Info(menu)->focus);
    EXPECT_FALSE(test::Shows(d, menu, pl::chrome::kHighlight));
  }
  // Alt with another key between (Alt+F4 here would close; Alt+a does nothing) is no menu key.
  pl::desktop::InjectKey(IKeyboardEvent::alt, 0, 0, true);
  d.Char('a', 0);
  pl::desktop::InjectKey(IKeyboardEvent::alt, 0, 0, false);
  d.WaitIdle();
  EXPECT_FALSE(d.Info(menu)->focus);
  EXPECT_FALSE(WinIsWindowVisible(d.FindByTitle("Configuration Dialog")));
  EXPECT_EQ(run.Exit().exitCode, 0);
}

TEST(SystemMenu, ADoubleClickOnItsIconClosesAnImage) {
  test::ProgramRun run;
  auto& d = run.driver();
  test::OpenIntoSlot(run, kVoyagerFrame);
  ImageWindow* image = test::ImageWindowOf(run, 0);
  ASSERT_NE(image, nullptr);
  const HWND frame = image->handle();
  ClickCentre(d, RectOf(d, WinWindowFromID(frame, FID_SYSMENU)), true);
  EXPECT_FALSE(WinIsWindow(0, frame));
  EXPECT_EQ(test::SlotOf(run, 0).ulStatus, TELESCOPE_AVAILABLE);
  EXPECT_EQ(pl::menus::OpenPopupOf(frame), 0u);  // the first click's menu went with it
  EXPECT_EQ(run.Exit().exitCode, 0);
}

TEST(SmallImage, A32By32FrameKeepsItsTitleBarControlsAndIsMovedAndClosedWithTheMouse) {
  test::ProgramRun run;
  auto& d = run.driver();
  test::OpenIntoSlot(run, kSmallPng);
  ImageWindow* image = test::ImageWindowOf(run, 0);
  ASSERT_NE(image, nullptr);
  ASSERT_EQ(image->ImageWidthOf(), 32);
  const HWND frame = image->handle();
  const pl::Rect r = RectOf(d, frame);
  d.SavePng(std::string(TAVENO_BINARY_DIR) + "/small_image_window.png", frame);
  // Border 4, system menu 21, six characters of title 42, minimise and maximise 21 each; the
  // height is the image's with its border and title bar.
  EXPECT_EQ(r.cx, 2 * 4 + 3 * 21 + 42);
  EXPECT_EQ(r.cy, 32 + 4 + 25);
  const pl::Rect sysMenu = RectOf(d, WinWindowFromID(frame, FID_SYSMENU));
  const pl::Rect minMax = RectOf(d, WinWindowFromID(frame, FID_MINMAX));
  const pl::Rect title = RectOf(d, WinWindowFromID(frame, FID_TITLEBAR));
  EXPECT_GE(title.x, sysMenu.right());
  EXPECT_GE(minMax.x, title.x + 42);
  EXPECT_EQ(minMax.cx, 42);
  // The picture sits at the client's lower left (inside the 4-pel border): its bottom-left pel
  // is the image's first row's first grey, and right of the picture the client shows none of it.
  const uint32_t corner = d.PixelAt(r.x + 4, r.y + 4);
  const uint32_t right = d.PixelAt(r.x + 4 + 40, r.y + 4);
  EXPECT_NE(corner, right);
  std::vector<uint32_t> bottomRow;
  for (int x = 0; x < 32; ++x) bottomRow.push_back(d.PixelAt(r.x + 4 + x, r.y + 4));
  EXPECT_NE(bottomRow.front(), bottomRow.back());  // the grey ramp runs across the picture

  // Moved by its title bar with the mouse.
  pl::testdrv::ControlsAccess controls(d);
  ASSERT_TRUE(controls.Drag(WinWindowFromID(frame, FID_TITLEBAR), 20, 10, 120, -40));
  d.WaitIdle();
  EXPECT_EQ(RectOf(d, frame).x, r.x + 100);
  EXPECT_EQ(RectOf(d, frame).y, r.y - 50);
  // Closed with the mouse: the system-menu icon, then Close.
  ClickCentre(d, RectOf(d, WinWindowFromID(frame, FID_SYSMENU)));
  const HWND menu = pl::menus::OpenPopupOf(frame);
  ASSERT_NE(menu, 0u);
  pl::Rect item;
  ASSERT_TRUE(pl::menus::ItemRect(menu, SC_CLOSE, item));
  ClickCentre(d, item.translated(RectOf(d, menu).x, RectOf(d, menu).y));
  EXPECT_FALSE(WinIsWindow(0, frame));
  EXPECT_EQ(test::SlotOf(run, 0).ulStatus, TELESCOPE_AVAILABLE);
  EXPECT_EQ(run.Exit().exitCode, 0);
}

TEST(HelpKeys, EscClosesTheHelpWindow) {
  test::ProgramRun run;
  auto& d = run.driver();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    d.Key(IKeyboardEvent::f1);
    d.WaitIdle();
    ASSERT_TRUE(pl::testdrv::WaitForHelpViewer(d));
    auto viewers = pl::testdrv::HelpViewers();
    ASSERT_EQ(viewers.size(), 1u);
    ASSERT_TRUE(viewers[0].visible);
    d.Key(IKeyboardEvent::esc);
    // The viewer runs on a thread of the layer's own, beside the program's idle threads; under a
    // sanitizer on a busy machine it may take seconds to get to the key.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (pl::testdrv::HelpViewers()[0].visible && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(pl::testdrv::HelpViewers()[0].visible);
  }
  EXPECT_EQ(run.Exit().exitCode, 0);
}

}  // namespace
