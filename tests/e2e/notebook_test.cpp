// The information notebook as a user meets it: three images open, each with its section of three
// pages, newest first; the label text that refuses typing; notes typed, saved and brought back by
// opening the file again; a closed image's pages gone; the limit of sixteen images; the Finder's
// one-second flash; the thumbnail inside its box; events for pages that are gone.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/controls/controls_testing.h"
#include "platform/os2.h"
#include "platform/testdrv/controls_access.h"
#include "platform/testdrv/dialogs_access.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"
#include "support/load_helpers.h"
#include "support/window_pixels.h"
#include "support/window_thread.h"
#include "tests/formats/png_test_support.h"
#include "viewer/notebook.h"
#include "viewer/notebook_pages.h"

namespace {

using Access = uiApplicationWindowTestAccess;
namespace fs = std::filesystem;

const std::string kData = TAVENO_DATA_DIR;
constexpr uint32_t kSkyBlue = 0x82BEFF;  // the primary page's background (130, 190, 255)

class NotebookPages : public ::testing::Test {
 protected:
  void SetUp() override { Start({}); }
  void Start(const test::ProgramOptions& options) {
    run = std::make_unique<test::ProgramRun>(options);
    main = run->MainWindow();
    w = &test::MainWindowObject(*run);
    pTavenoConfiguration->SetTempWorkFileLocation(run->dir().path().c_str());
    pTavenoConfiguration->SetInvertAllImages(0);
    notebook = Access::NotebookOf(*w);
    book = notebook->handle();
  }
  void TearDown() override {
    auto r = run->Exit();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.forced) << d().LayerLog();
  }
  pl::testdrv::Driver& d() { return run->driver(); }
  pl::testdrv::ControlsAccess controls() { return pl::testdrv::ControlsAccess(d()); }

  // View Port, the file chosen in the dialog; the slot that took it, or -1.
  int Open(const std::string& path) {
    pl::testdrv::QueueFileDialogPaths({path});
    EXPECT_TRUE(d().ChooseMenuItem(main, 100));
    d().WaitIdle();
    const LONG slot = Access::SlotIndex(*w);
    if (slot < 0 || slot >= 16) return -1;
    const TelescopeInterface& record = Access::Slot(*w, slot);
    return record.ulStatus == TELESCOPE_IN_USE && record.szFileName == path && record.lResult == 0 ? slot : -1;
  }
  std::string Link(const std::string& name, const std::string& target) {
    const std::string path = run->dir().file(name);
    fs::create_symlink(target, path);
    return path;
  }
  void Close(int slot) {
    WinPostMsg(main, WM_USER_CLOSE_IMAGE, 0, MPFROMP(Access::Slot(*w, slot).pTelescope));
    d().WaitIdle();
  }
  Telescope* TelescopeOf(int slot) { return Access::Slot(*w, slot).pTelescope; }
  pl::testdrv::NotebookState Book() { return *controls().Notebook(book); }
  std::vector<ULONG> PageIds() {
    std::vector<ULONG> ids;
    for (const auto& p : Book().pages) ids.push_back(p.id);
    return ids;
  }
  // The notebook frame brought to the top by a click on its title bar (below its 4-pel border).
  void RaiseNotebook() {
    const pl::Rect r = d().Info(Access::NotebookFrame(*w)->handle())->rect;
    d().Click(r.x + r.cx / 2, r.top() - 4 - 10);
    d().WaitIdle();
  }

  std::unique_ptr<test::ProgramRun> run;
  HWND main = 0, book = 0;
  uiApplicationWindow* w = nullptr;
  Notebook* notebook = nullptr;
};

// The archive frame, its labelled form and a PNG the program saved of it (Save To File), opened
// one after the other: a section each, newest first, with the tab texts the load builds; the
// page windows belong to the slot threads; the label text refuses typing; notes typed into the
// labelled image's page come back byte for byte from its saved file; a close takes exactly its
// pages.
TEST_F(NotebookPages, ThreeImagesTheirSectionsTextsAndNotes) {
  const int archive = Open(Link("c4369805.imq", kData + "/voyager/c4369805.imq"));
  const int labelled = Open(Link("frame.img", kData + "/voyager/c4369805.img"));
  ASSERT_EQ(archive, 0);
  ASSERT_EQ(labelled, 1);

  // Notes typed into the labelled image's page, as a user does: its Notes tab, a click into
  // the field, the keys.
  PageUserNotes* notesPage = TelescopeOf(labelled)->NotesPageOf();
  ASSERT_NE(notesPage, nullptr);
  auto s = Book();
  ASSERT_EQ(s.pages.size(), 6u);
  RaiseNotebook();
  ASSERT_TRUE(controls().ClickNotebookTab(book, s.pages[0].id));  // the labelled image's section
  ASSERT_TRUE(controls().ClickNotebookTab(book, s.pages[2].id));
  d().WaitIdle();
  HWND field = WinWindowFromID(notesPage->handle(), 2500);
  ASSERT_TRUE(d().Info(field)->showing);
  d().ClickWindow(field);
  d().WaitIdle();
  d().Type("Crater rim");
  d().Key(IKeyboardEvent::newLine);
  d().Type("bright limb\tno tab");
  d().WaitIdle();
  const std::string typed = notesPage->TextOf().c_str();
  EXPECT_EQ(typed, "Crater rim\nbright limbno tab");  // the field leaves the tab key alone

  // Save To File from the image window: a click on its title bar gives it the keys, S asks for
  // the save, and the file dialog's proposal, the image's name with ".PNG" in the directory for
  // saved files, is taken with Enter.
  const pl::Rect frame = d().Info(TelescopeOf(labelled)->ImageWindowOf()->handle())->rect;
  d().Click(frame.x + frame.cx / 2, frame.top() - 4 - 10);
  d().WaitIdle();
  d().Char('s');
  d().WaitIdle();
  auto dialog = pl::testdrv::OpenFileDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->name, "frame.PNG");
  d().Key(IKeyboardEvent::enter);
  d().WaitIdle();
  const std::string saved = run->Directory("saved") + "/frame.PNG";
  ASSERT_TRUE(fs::exists(saved));
  const int png = Open(saved);
  ASSERT_EQ(png, 2);

  s = Book();
  ASSERT_EQ(s.pages.size(), 9u);
  const int newestFirst[] = {png, labelled, archive};
  for (int section = 0; section < 3; ++section) {
    const int slot = newestFirst[section];
    SCOPED_TRACE("section of slot " + std::to_string(slot));
    Telescope* t = TelescopeOf(slot);
    const auto* page = &s.pages[size_t(section) * 3];
    EXPECT_EQ(page[0].id, t->PrimaryPageOf()->PageHandleOf().asUnsigned());
    EXPECT_TRUE(page[0].attributes & BKA_MAJOR);
    EXPECT_TRUE(page[1].attributes & BKA_MINOR);
    EXPECT_TRUE(page[2].attributes & BKA_MINOR);
    // The major tab shows the image's caption, the window's title as the load set it.
    EXPECT_EQ(page[0].tabText, d().Text(t->ImageWindowOf()->handle()));
    EXPECT_EQ(page[1].tabText, "Stats");
    EXPECT_EQ(page[2].tabText, "Notes");
    EXPECT_EQ(page[0].window, t->PrimaryPageOf()->handle());
    EXPECT_EQ(page[1].window, t->StatisticsPageOf()->handle());
    EXPECT_EQ(page[2].window, t->NotesPageOf()->handle());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d().Info(page[i].window)->tid, Access::Slot(*w, slot).tidThread);
    // The statistics page holds the label text, read-only.
    auto stats = controls().Mle(WinWindowFromID(page[1].window, 2400));
    ASSERT_TRUE(stats);
    EXPECT_TRUE(stats->readOnly);
    EXPECT_NE(stats->text.find("IMAGE_ID"), std::string::npos);
    EXPECT_EQ(stats->text, t->StatisticsPageOf()->TextOf().c_str());
  }
  // The frame's IMAGE_ID holds bytes that are no text; the caption keeps them.
  EXPECT_EQ(s.pages[3].tabText, "['\x10\x0F\x10\x10\x10\x10\x0F\x10\x10\x10'] [VOYAGER_1] [SATURN_ENCOUNTER]");

  // The PNG's notes are what was typed, byte for byte; its label text came back too.
  EXPECT_EQ(std::string(TelescopeOf(png)->NotesPageOf()->TextOf().c_str()), typed);
  EXPECT_EQ(std::string(TelescopeOf(png)->StatisticsPageOf()->TextOf().c_str()),
            std::string(TelescopeOf(labelled)->StatisticsPageOf()->TextOf().c_str()));

  // Typing into the label text changes nothing.
  RaiseNotebook();
  ASSERT_TRUE(controls().ClickNotebookTab(book, s.pages[0].id));
  ASSERT_TRUE(controls().ClickNotebookTab(book, s.pages[1].id));
  HWND label = WinWindowFromID(s.pages[1].window, 2400);
  const std::string before = controls().Mle(label)->text;
  d().ClickWindow(label);
  d().WaitIdle();
  d().Type("typed over");
  d().Key(IKeyboardEvent::backSpace);
  d().WaitIdle();
  EXPECT_EQ(controls().Mle(label)->text, before);

  // Closing the middle image removes exactly its three pages.
  std::vector<ULONG> rest = PageIds();
  rest.erase(rest.begin() + 3, rest.begin() + 6);
  Close(labelled);
  EXPECT_EQ(PageIds(), rest);
  EXPECT_EQ(notebook->EntryOf(1).szKey[0], '\0');
  // The next image takes the lowest free entry.
  const int again = Open(Link("again.img", kData + "/voyager/c4369805.img"));
  ASSERT_EQ(again, 1);
  EXPECT_STREQ(notebook->EntryOf(1).szKey, "T0001");
  EXPECT_EQ(Book().pages.size(), 9u);
}

// Sixteen images fill the table: the seventeenth View Port is refused by the slot limit before
// any page is asked for; a full table and an unknown key raise the notebook's own texts.
TEST_F(NotebookPages, SixteenImagesFillTheTableAndTheNotebookRefusesMore) {
  const std::string path = Link("frame.img", kData + "/voyager/c4369805.img");
  for (int i = 0; i < 16; ++i) ASSERT_EQ(Open(path), i);
  EXPECT_EQ(Book().pages.size(), 48u);
  pl::testdrv::QueueFileDialogPaths({path});
  ASSERT_TRUE(d().ChooseMenuItem(main, 100));
  d().WaitIdle();
  EXPECT_EQ(d().Text(d().FindById(1003, main)), MessageTable[MSG_MAX_IMAGES]);
  EXPECT_EQ(Book().pages.size(), 48u);

  const struct {
    const char* name;
    std::function<void()> call;
    const char* text;
  } rows[] = {
      {"a seventeenth primary page", [&] { notebook->CreatePrimaryImagePage(0, const_cast<char*>("T0016"), const_cast<char*>("x")); },
       "Unable to create Notebook Page"},
      {"an unknown key", [&] { notebook->DeleteAllPagesFor(const_cast<char*>("T0099")); }, "Unable to delete Notebook Page"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      row.call();
      ADD_FAILURE() << "no exception";
    } catch (const IInvalidRequest& e) {
      EXPECT_STREQ(e.text(0), row.text);
      ASSERT_NE(e.locationAtIndex(0), nullptr);
      EXPECT_NE(std::string(e.locationAtIndex(0)->fileName()).find("notebook.cpp"), std::string::npos);
    }
  }
  EXPECT_EQ(Book().pages.size(), 48u);
}

// What the user's notes get from the image window's Attach a Note: the first text follows two
// line feeds, later ones follow directly; an event without a text adds nothing.
TEST_F(NotebookPages, NotationTextsReachTheNotesPage) {
  const int slot = Open(Link("frame.img", kData + "/voyager/c4369805.img"));
  ASSERT_EQ(slot, 0);
  char first[] = "\r\nNotation [A] : \r\nCrater rim";
  char second[] = "\r\nNotation [B] : \r\nlimb";
  for (void* text : {static_cast<void*>(first), static_cast<void*>(nullptr), static_cast<void*>(second)})
    WinPostMsg(TelescopeOf(slot)->handle(), WM_USER_ADD_NOTATION_TEXT, 0, MPFROMP(text));
  d().WaitIdle();
  EXPECT_EQ(std::string(TelescopeOf(slot)->NotesPageOf()->TextOf().c_str()),
            "\n\n\r\nNotation [A] : \r\nCrater rim\r\nNotation [B] : \r\nlimb");
}

// Grey images of a given size, their pixels a pattern that no two neighbouring samples share.
std::string WriteGreyPng(const std::string& path, uint32_t width, uint32_t height) {
  png_test::Bytes pixels(size_t{width} * height);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) pixels[size_t{y} * width + x] = static_cast<uint8_t>((x * 7 + y * 13) % 251);
  png_test::LibpngEncode(path, width, height, PNG_COLOR_TYPE_GRAY, pixels, false);
  return path;
}

// The page as the user sees it: the reduced image inside its 240 x 240 box at (1, 1), each pel
// the image's own sample at the copy's steps (rounded up so the whole image fits), the rest of
// the box the page's sky blue; the identification lines 17 pels apart from (260, 210); the
// salmon "Finder" button.
TEST_F(NotebookPages, TheThumbnailShowsTheWholeImageInsideItsBox) {
  const struct {
    const char* name;
    std::string path;
    LONG reducedWidth, reducedHeight;  // the image's size over the rounded-up step, cut to a multiple of 4
  } rows[] = {
      {"800 x 800: step 4", Link("frame.img", kData + "/voyager/c4369805.img"), 200, 200},
      // The reader keeps rows of 452 bytes (a multiple of 4): step 2, 226 and 150 cut to 224 and 148.
      {"450 x 300: step 2", WriteGreyPng(run->dir().file("wide.png"), 450, 300), 224, 148},
      {"100 x 100: step 1", WriteGreyPng(run->dir().file("small.png"), 100, 100), 100, 100},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const int slot = Open(row.path);
    ASSERT_EQ(slot, 0);
    RaiseNotebook();
    PagePrimaryImage* page = TelescopeOf(slot)->PrimaryPageOf();
    ASSERT_EQ(Book().top, page->PageHandleOf().asUnsigned());
    const ImageWindow& image = *TelescopeOf(slot)->ImageWindowOf();
    const LONG dx = (image.ImageWidthOf() + 239) / 240, dy = (image.ImageHeightOf() + 239) / 240;
    EXPECT_EQ(image.ImageWidthOf() / dx / 4 * 4, row.reducedWidth);
    EXPECT_EQ(image.ImageHeightOf() / dy / 4 * 4, row.reducedHeight);
    const pl::Rect at = d().Info(page->handle())->rect;
    auto pel = [&](int32_t x, int32_t y) { return d().PixelAt(at.x + x, at.y + y); };
    int wrong = 0;
    for (LONG r = 0; r < 240; ++r)
      for (LONG c = 0; c < 240; ++c) {
        uint32_t want = kSkyBlue;
        if (c < row.reducedWidth && r < row.reducedHeight) {
          const uint32_t v = image.PixelsOf()[size_t(r * dy) * size_t(image.RowStrideOf()) + size_t(c * dx)];
          want = v << 16 | v << 8 | v;
        }
        if (pel(1 + c, 1 + r) != want && wrong++ < 3) ADD_FAILURE() << "box pel (" << c << ", " << r << ")";
      }
    EXPECT_EQ(wrong, 0);
    // Five identification lines, 17 pels apart, and nothing below the last.
    auto inkBetween = [&](int32_t y0, int32_t y1) {
      for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = 260; x < at.cx; ++x)
          if (pel(x, y) == 0x000000) return true;
      return false;
    };
    for (int line = 0; line < 5; ++line) EXPECT_TRUE(inkBetween(210 - 17 * line - 3, 210 - 17 * line + 13)) << "line " << line;
    EXPECT_FALSE(inkBetween(80, 210 - 17 * 4 - 3));
    EXPECT_TRUE(test::Shows(d(), page->FinderButtonOf()->handle(), 0xFF8282));
    Close(slot);
  }
}

// An identification text with empty lines: the lines below move up, no gap.
TEST_F(NotebookPages, EmptyIdentificationLinesLeaveNoGap) {
  const int slot = Open(Link("frame.img", kData + "/voyager/c4369805.img"));
  RaiseNotebook();
  PagePrimaryImage* page = TelescopeOf(slot)->PrimaryPageOf();
  test::OnThreadOf(TelescopeOf(slot), [&] {
    char text[] = "IMAGE ID: X\n\n\nFILE NAME: Y";
    page->PlaceTextOnPage(text);
  });
  WinInvalidateRect(page->handle(), nullptr, TRUE);  // the page erased and drawn again
  d().WaitIdle();
  const pl::Rect at = d().Info(page->handle())->rect;
  auto inkBetween = [&](int32_t y0, int32_t y1) {
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = 260; x < at.cx; ++x)
        if (d().PixelAt(at.x + x, at.y + y) == 0x000000) return true;
    return false;
  };
  EXPECT_TRUE(inkBetween(207, 223));
  EXPECT_TRUE(inkBetween(190, 206));
  EXPECT_FALSE(inkBetween(80, 189));
}

// The identification lines are the font's height x 1.1 apart, cut to whole pels: 17 for the
// system font's 16, 22 for 20, 16 for 15. Every line begins with a capital letter, so the tops
// of their first letters are one step apart.
TEST_F(NotebookPages, IdentificationLinesFollowTheFontHeight) {
  const struct {
    int32_t fontHeight;
    int32_t step;
  } rows[] = {{16, 17}, {20, 22}, {15, 16}};
  for (const auto& row : rows) {
    SCOPED_TRACE("font height " + std::to_string(row.fontHeight));
    EXPECT_EQ(run->Exit().exitCode, 0);
    run.reset();
    test::ProgramOptions options;
    options.fontMetrics.active = true;
    options.fontMetrics.maxBaselineExt = row.fontHeight;
    Start(options);
    const int slot = Open(Link("frame.img", kData + "/voyager/c4369805.img"));
    ASSERT_EQ(slot, 0);
    RaiseNotebook();
    const pl::Rect at = d().Info(TelescopeOf(slot)->PrimaryPageOf()->handle())->rect;
    // Within the first letter's cell, from just above a capital's height down to the baseline.
    auto topOfInk = [&](int32_t baseline) {
      for (int32_t y = baseline + 12; y >= baseline; --y)
        for (int32_t x = 260; x < 267; ++x)
          if (d().PixelAt(at.x + x, at.y + y) == 0x000000) return y;
      return -1;
    };
    const int32_t first = topOfInk(210);
    ASSERT_GE(first, 210);
    for (int line = 1; line < 5; ++line) EXPECT_EQ(topOfInk(210 - row.step * line), first - row.step * line) << "line " << line;
  }
}

// The Finder on the virtual clock, which moves only when the test says.
class NotebookFinder : public NotebookPages {
 protected:
  void SetUp() override {
    test::ProgramOptions options;
    options.manualClock = true;
    Start(options);
    a = Open(Link("a.img", kData + "/voyager/c4369805.img"));
    b = Open(Link("b.img", kData + "/voyager/c4369805.img"));
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    RaiseNotebook();
  }
  HWND FrameOf(int slot) { return TelescopeOf(slot)->ImageWindowOf()->handle(); }
  bool Flashing(int slot) { return d().Info(FrameOf(slot))->flashing; }
  // Of two sibling windows, the one higher in their parent's z-order.
  HWND HigherOf(HWND x, HWND y) {
    for (HWND c = WinQueryWindow(main, QW_TOP); c; c = WinQueryWindow(c, QW_NEXT))
      if (c == x || c == y) return c;
    return 0;
  }
  // A press of the Finder button of the image's page, its section turned to first.
  void PressFinder(int slot) {
    PagePrimaryImage* page = TelescopeOf(slot)->PrimaryPageOf();
    ASSERT_TRUE(controls().ClickNotebookTab(book, page->PageHandleOf().asUnsigned()));
    d().WaitIdle();
    ASSERT_TRUE(d().PressButton(page->handle(), 2600));
    d().WaitIdle();
  }
  int a = -1, b = -1;
};

TEST_F(NotebookFinder, AMinimisedImageComesBackOnTopAndFlashesForOneSecond) {
  WinSetWindowPos(FrameOf(a), 0, 0, 0, 0, 0, SWP_MINIMIZE);
  d().WaitIdle();
  ASSERT_TRUE(d().Info(FrameOf(a))->minimized);
  ASSERT_EQ(HigherOf(FrameOf(a), FrameOf(b)), FrameOf(b));
  PressFinder(a);
  auto info = d().Info(FrameOf(a));
  EXPECT_FALSE(info->minimized);
  EXPECT_TRUE(info->maximized);  // a minimised image window maximises itself
  EXPECT_EQ(HigherOf(FrameOf(a), FrameOf(b)), FrameOf(a));
  EXPECT_TRUE(Flashing(a));
  // A second press inside the second, on the same image or another, does nothing.
  d().Advance(500);
  PressFinder(a);
  PressFinder(b);
  EXPECT_FALSE(Flashing(b));
  d().Advance(499);
  EXPECT_TRUE(Flashing(a));
  d().Advance(1);
  EXPECT_FALSE(Flashing(a));
  // After the flash a press is taken again.
  PressFinder(b);
  EXPECT_TRUE(Flashing(b));
  d().Advance(1000);
  EXPECT_FALSE(Flashing(b));
}

// Events still queued for a page or a window that is gone are dropped: a Finder for a closed
// image's page starts nothing, the end of a flash for a closed window harms nothing, and a
// refresh queued behind a page's removal is never dispatched.
TEST_F(NotebookFinder, EventsForPagesAndWindowsThatAreGoneAreDropped) {
  const ULONG pageOfA = TelescopeOf(a)->PrimaryPageOf()->PageHandleOf().asUnsigned();
  PressFinder(a);
  ASSERT_TRUE(Flashing(a));
  Close(a);  // inside the flash's second
  d().Advance(1000);
  WinPostMsg(book, WM_USER_FIND_IMAGE, MPFROMLONG(static_cast<LONG>(pageOfA)), 0);
  d().WaitIdle();
  EXPECT_FALSE(Flashing(b));
  PressFinder(b);  // the closed image's flash has ended: the next press is taken
  EXPECT_TRUE(Flashing(b));
  d().Advance(1000);

  // The refresh lands behind the close on the slot thread's queue.
  PagePrimaryImage* page = TelescopeOf(b)->PrimaryPageOf();
  const HWND pageWindow = page->handle();
  WinPostMsg(TelescopeOf(b)->handle(), WM_USER_SHUTDOWN_TELESCOPE, 0, MPFROMLONG(b));
  WinPostMsg(pageWindow, WM_USER_REFRESH_PAGE_IMAGE, 0, 0);
  d().WaitIdle();
  EXPECT_FALSE(WinIsWindow(0, pageWindow));
  EXPECT_TRUE(Book().pages.empty());
  EXPECT_EQ(d().LayerLog().find("refused"), std::string::npos) << d().LayerLog();
}

}  // namespace
