// The image window's commands driven as a user drives them, on the Voyager frame opened through
// View Port: the pop-up menu on a right double click, Who am I, annotation boxes dragged and
// saved through the file dialog and read back, the 27th box, the grid, the clipboard, and the
// failures of save and filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <fstream>
#include <sstream>
#include <thread>

#include "formats/telescop.h"
#include "platform/desktop/input.h"
#include "platform/fs/file.h"
#include "platform/gpi/gpi_testing.h"
#include "platform/os2.h"
#include "platform/print/print_testing.h"
#include "platform/testdrv/dialogs_access.h"
#include "filters/filter_thread_slot.h"
#include "shell/process.h"
#include "shell/services/memmgr.h"
#include "shell/services/taveno.h"
#include "support/load_helpers.h"
#include "support/program.h"
#include "support/window_thread.h"
#include "viewer/image.h"
#include "viewer/notebook_pages.h"
#include "viewer/overlay_effects.h"

extern FILTER_THREAD_SLOT FilterPool[MAX_FILTER_THREADS];

namespace {

namespace fs = std::filesystem;
using IK = IKeyboardEvent;

const std::string kFrame = std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.imq";
constexpr USHORT kViewPort = 100;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// View Port, the frame's path typed into the file dialog, Enter.
ImageWindow* OpenThroughViewPort(test::ProgramRun& run, const std::string& path, int slot) {
  auto& d = run.driver();
  if (!d.ChooseMenuItem(run.MainWindow(), kViewPort)) return nullptr;
  d.WaitIdle();
  if (!pl::testdrv::TypeFileDialogName(d, path)) return nullptr;
  d.Key(IK::enter);
  d.WaitIdle();
  return test::ImageWindowOf(run, slot);
}

// What the main window's information area showed: its text as each program event reaches the
// main window (before the window handles it), so a message a later repaint clears is seen too.
class ShownTexts : public IHandler {
 public:
  explicit ShownTexts(HWND area) : area_(area) {}
  Boolean dispatchHandlerEvent(IEvent& e) override {
    if (e.eventId() < WM_USER) return false;
    char text[300] = {};
    WinQueryWindowText(area_, sizeof text, text);
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(e.eventId());
    if (*text) texts_.push_back(text);
    return false;
  }
  bool saw(ULONG id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(events_.begin(), events_.end(), id) != events_.end();
  }
  // Every text shown so far, the one showing now included.
  bool showed(const std::string& text) const {
    char now[300] = {};
    WinQueryWindowText(area_, sizeof now, now);
    std::lock_guard<std::mutex> lock(mutex_);
    return now == text || std::find(texts_.begin(), texts_.end(), text) != texts_.end();
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
    texts_.clear();
  }

 private:
  HWND area_;
  mutable std::mutex mutex_;
  std::vector<ULONG> events_;
  std::vector<std::string> texts_;
};

// The desktop point of a point in the image window's own coordinates.
POINTL OnDesktop(pl::testdrv::Driver& d, const ImageWindow& w, LONG x, LONG y) {
  const pl::Rect r = d.Info(w.handle())->rect;
  return {r.x + x, r.y + y};
}

std::vector<uint32_t> BitmapPels(const ImageWindow& w) {
  auto contents = pl::gpi::testing::ReadBitmap(w.ImageBitmapOf());
  return contents ? contents->pels : std::vector<uint32_t>{};
}

// The filter dialog a Filter request opens, closed as its Cancel does.
bool CancelFilterDialog(pl::testdrv::Driver& d) {
  const auto showing = [&] {
    HWND w = d.FindByTitle("Digital Filter Options");
    auto info = w ? d.Info(w) : std::nullopt;
    return info && info->showing;
  };
  if (!d.WaitUntil(showing)) return false;
  constexpr ULONG kCancel = 2882;
  WinPostMsg(WinWindowFromID(d.FindByTitle("Digital Filter Options"), kCancel), BM_CLICK, 0, 0);
  d.WaitIdle();
  return !showing();
}

// One box dragged as a user does it: the rectangle moved by `move` and released, then its
// right and bottom edges dragged by `size` and released.
void DragBox(pl::testdrv::Driver& d, POINTL move, POINTL size) {
  ASSERT_TRUE(d.WaitForTracking(true));
  d.DragBy(move.x, move.y);
  d.WaitIdle();
  ASSERT_TRUE(d.Tracking().has_value()) << "the sizing step";
  d.DragBy(size.x, size.y);
  d.WaitIdle();
  ASSERT_FALSE(d.Tracking().has_value());
}

class ImageCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    run = std::make_unique<test::ProgramRun>();
    image = OpenThroughViewPort(*run, kFrame, 0);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->ImageWidthOf(), 800);
    FocusImage();
  }
  void TearDown() override {
    if (run) run->Exit();
  }
  pl::testdrv::Driver& d() { return run->driver(); }
  // The user clicks the image (after a dialog, the keys go to the main window again).
  void FocusImage() {
    const POINTL p = OnDesktop(d(), *image, 300, 300);
    d().Click(p.x, p.y);
    d().WaitIdle();
  }
  Telescope& telescope() { return *test::SlotOf(*run, 0).pTelescope; }

  std::unique_ptr<test::ProgramRun> run;
  ImageWindow* image = nullptr;
};

TEST_F(ImageCommands, PopupMenuOpensAtThePointerAndRunsTheChosenItemOnce) {
  test::EventRecorder atTelescope;
  atTelescope.handleEventsFor(&telescope());
  ShownTexts shown(d().FindById(INFORMATION_AREA_ID, run->MainWindow()));
  shown.handleEventsFor(run->MainWindow());
  const HWND frame = image->handle();
  const POINTL p = OnDesktop(d(), *image, 200, 400);
  d().DoubleClick(p.x, p.y, 2);
  d().WaitIdle();
  const HWND menu = d().OpenPopup(frame);
  ASSERT_NE(menu, 0u);
  const pl::Rect r = d().Info(menu)->rect;
  EXPECT_EQ(r.x, p.x);          // its top-left corner at the pointer
  EXPECT_EQ(r.top(), p.y);
  struct Item {
    USHORT id;
    bool enabled;
  };
  static constexpr Item kItems[] = {{206, true},  {154, true}, {158, true}, {159, false}, {216, true}, {180, false},
                                    {160, true},  {168, true}, {164, true}, {196, false}, {202, true}};
  for (const Item& item : kItems) {
    SCOPED_TRACE(item.id);
    EXPECT_EQ(d().IsPopupItemEnabled(frame, item.id), std::optional<bool>(item.enabled));
  }
  // Hovering over items runs nothing; Who am I runs once and closes the menu.
  auto who = d().PopupItemRect(frame, 206);
  auto grid = d().PopupItemRect(frame, 202);
  d().MoveTo(grid->x + 5, grid->y + 5);
  d().MoveTo(who->x + 5, who->y + 5);
  d().WaitIdle();
  EXPECT_TRUE(atTelescope.events().empty());
  EXPECT_FALSE(image->OverlayOf());
  ASSERT_TRUE(d().ChoosePopupItem(frame, 206));
  d().WaitIdle();
  EXPECT_EQ(d().OpenPopup(frame), 0u);
  EXPECT_EQ(image->PopupMenuOf(), nullptr);
  EXPECT_EQ(atTelescope.events(), std::vector<ULONG>{WM_USER_WHO_AM_I});
  EXPECT_TRUE(shown.saw(WM_USER_STATUS_TEXT));
  EXPECT_TRUE(shown.showed("File:  " + kFrame));
  shown.stopHandlingEventsFor(run->MainWindow());

  // Esc, and a click outside, run nothing.
  atTelescope.clear();
  d().DoubleClick(p.x, p.y, 2);
  d().WaitIdle();
  ASSERT_NE(d().OpenPopup(frame), 0u);
  d().Key(IK::esc);
  d().WaitIdle();
  EXPECT_EQ(d().OpenPopup(frame), 0u);
  d().DoubleClick(p.x, p.y, 2);
  d().WaitIdle();
  ASSERT_NE(d().OpenPopup(frame), 0u);
  const POINTL outside = OnDesktop(d(), *image, 600, 100);
  d().Click(outside.x, outside.y);
  d().WaitIdle();
  EXPECT_EQ(d().OpenPopup(frame), 0u);
  EXPECT_TRUE(atTelescope.events().empty());
  EXPECT_EQ(image->PopupMenuOf(), nullptr);

  // An item's mnemonic chooses it: g for the grid.
  d().DoubleClick(p.x, p.y, 2);
  d().WaitIdle();
  ASSERT_NE(d().OpenPopup(frame), 0u);
  d().Char('g');
  d().WaitIdle();
  EXPECT_EQ(d().OpenPopup(frame), 0u);
  ASSERT_TRUE(image->OverlayOf());
  EXPECT_TRUE(image->OverlayOf()->GridDrawn());

  // Attach a Note from the menu starts the dragging only once the menu has gone.
  d().DoubleClick(p.x, p.y, 2);
  d().WaitIdle();
  ASSERT_TRUE(d().ChoosePopupItem(frame, 216));
  ASSERT_TRUE(d().WaitForTracking(true));
  EXPECT_EQ(d().OpenPopup(frame), 0u);
  d().Key(IK::esc);
  d().WaitIdle();
  EXPECT_FALSE(d().Tracking().has_value());
  EXPECT_EQ(image->NotationLetterOf(), '@');  // the cancelled box used no letter

  // A double click still held while the menu opens: its release, even on an item, chooses
  // nothing, and the next click on an item runs it.
  atTelescope.clear();
  d().MoveTo(p.x, p.y);
  d().Button(2, true);
  d().Button(2, false);
  d().Button(2, true);
  d().WaitIdle();
  ASSERT_NE(d().OpenPopup(frame), 0u);
  const auto whoNow = d().PopupItemRect(frame, 206);
  d().MoveTo(whoNow->x + 5, whoNow->y + 5);
  d().Button(2, false);
  d().WaitIdle();
  ASSERT_NE(d().OpenPopup(frame), 0u);
  EXPECT_TRUE(atTelescope.events().empty());
  ASSERT_TRUE(d().ChoosePopupItem(frame, 206));
  d().WaitIdle();
  EXPECT_EQ(d().OpenPopup(frame), 0u);
  EXPECT_EQ(atTelescope.events(), std::vector<ULONG>{WM_USER_WHO_AM_I});
  atTelescope.stopHandlingEventsFor(&telescope());
}

// Keys typed into the image window: accelerator letters in either case, the letters that do
// nothing, F3 passed on to the main window, F9 left to the frame.
TEST_F(ImageCommands, KeysOfTheImageWindow) {
  struct Row {
    const char* what;
    unsigned vk;
    char ch;
    std::vector<ULONG> atTelescope, atMain;
    bool tracking;
  };
  const Row rows[] = {
      {"w asks who the image is", 0, 'w', {WM_USER_WHO_AM_I}, {WM_USER_STATUS_TEXT}, false},
      {"n attaches a note like N", 0, 'n', {}, {}, true},
      {"T does nothing", 0, 'T', {}, {}, false},
      {"c does nothing", 0, 'c', {}, {}, false},
      {"Z does nothing", 0, 'Z', {}, {}, false},
      {"F3 goes to the main window", IK::f3, 0, {}, {WM_USER_HOT_KEY}, false},
      {"F5 does nothing", IK::f5, 0, {}, {}, false},
  };
  test::EventRecorder atTelescope, atMain;
  atTelescope.handleEventsFor(&telescope());
  atMain.handleEventsFor(run->MainWindow());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    atTelescope.clear();
    atMain.clear();
    if (row.vk) d().Key(row.vk);
    else d().Char(row.ch);
    d().WaitIdle();
    EXPECT_EQ(d().Tracking().has_value(), row.tracking);
    if (row.tracking) {
      d().Key(IK::esc);
      d().WaitIdle();
      atMain.clear();  // the cancelled box's message
    }
    EXPECT_EQ(atTelescope.events(), row.atTelescope);
    std::vector<ULONG> main = atMain.events();
    // Repaints clear the information area on their own; they are not the key's doing.
    main.erase(std::remove(main.begin(), main.end(), WM_USER_CLEAR_STATUS), main.end());
    EXPECT_EQ(main, row.atMain);
  }
  atTelescope.stopHandlingEventsFor(&telescope());
  atMain.stopHandlingEventsFor(run->MainWindow());
  // F9 is not the image window's: its key reaches the frame's default processing.
  d().RecordDefaultProcessing(image->handle());
  d().Key(IK::f9);
  d().WaitIdle();
  const auto defaults = d().DefaultProcessed();
  EXPECT_NE(std::find(defaults.begin(), defaults.end(), WM_CHAR), defaults.end());
  // The system's keys stay: F1 asks for help, Alt+F4 closes the image.
  const size_t helps = d().HelpRequests().size();
  d().Key(IK::f1);
  d().WaitIdle();
  EXPECT_EQ(d().HelpRequests().size(), helps + 1);
  // The help viewer's thread is the layer's own: once its window is up, the image takes the
  // keys back for Alt+F4.
  ASSERT_TRUE(pl::testdrv::WaitForHelpViewer(d()));
  FocusImage();
  d().Key(IK::f4, pl::desktop::kAlt);
  d().WaitIdle();
  EXPECT_EQ(test::ImageWindowOf(*run, 0), nullptr);
}

// The boxes of the frame (window 808 x 584, border 4): the first tracking rectangle is
// (354, 242)-(450, 338), 92 pels plus the border wide.
struct BoxDrag {
  POINTL move, size;
  RECTL expected;
};
constexpr BoxDrag kBoxes[] = {
    {{-200, -100}, {50, -40}, {154, 102, 300, 238}},
    {{250, 150}, {30, -20}, {604, 372, 730, 488}},
    // Dragged past the top and the right: held to the image the window shows.
    {{0, 1000}, {1000, -50}, {354, 413, 804, 559}},
};

TEST_F(ImageCommands, NotesDraggedSavedAndReadBackWithTheirBoxes) {
  test::EventRecorder atTelescope;
  atTelescope.handleEventsFor(&telescope());
  // First by the menu, then by the letter in both cases.
  const HWND frame = image->handle();
  const POINTL p = OnDesktop(d(), *image, 200, 400);
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    if (i == 0) {
      d().DoubleClick(p.x, p.y, 2);
      d().WaitIdle();
      ASSERT_TRUE(d().ChoosePopupItem(frame, 216));
    } else {
      d().Char(i == 1 ? 'n' : 'N');
    }
    ASSERT_TRUE(d().WaitForTracking(true));
    const RECTL first = d().Tracking()->rect;
    EXPECT_EQ(first.xRight - first.xLeft, 96);
    DragBox(d(), kBoxes[i].move, kBoxes[i].size);
  }
  atTelescope.stopHandlingEventsFor(&telescope());
  const std::vector<ULONG> toTelescope = atTelescope.events();
  EXPECT_EQ(std::count(toTelescope.begin(), toTelescope.end(), WM_USER_ADD_NOTATION_TEXT), 3);
  const IMAGE_FILTER_REQUEST* table = image->ElementTableOf();
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const RECTL& e = kBoxes[i].expected;
    EXPECT_EQ(table[i].bOperation, NOTATION_BOX_ELEMENT);
    EXPECT_EQ(table[i].chNotation, '@' + i);
    EXPECT_EQ(table[i].ulRegionX, ULONG(e.xLeft));
    EXPECT_EQ(table[i].ulRegionY, ULONG(e.yBottom));
    EXPECT_EQ(table[i].ulRegionWidth, ULONG(e.xRight - e.xLeft));
    EXPECT_EQ(table[i].ulRegionHeight, ULONG(e.yTop - e.yBottom));
  }
  EXPECT_EQ(image->NotationLetterOf(), 'C');
  const IString notes = telescope().NotesPageOf()->TextOf();
  EXPECT_NE(notes.str().find("\r\nNotation [A] : \r\n"), std::string::npos);
  EXPECT_NE(notes.str().find("\r\nNotation [C] : \r\n"), std::string::npos);

  // The first box's outlines in the bitmap: red, black, red, black from its edge inwards, and
  // its label square outside its lower-left corner (22 pels a side).
  const std::vector<uint32_t> pels = BitmapPels(*image);
  ASSERT_EQ(pels.size(), 800u * 800u);
  const auto pel = [&](LONG x, LONG y) { return pels[size_t(y) * 800 + size_t(x)]; };
  const auto original = [&](LONG x, LONG y) { return image->PixelsOf()[size_t(y) * size_t(image->RowStrideOf()) + size_t(x)]; };
  const uint32_t red = pel(154, 170), black = pel(155, 170);
  EXPECT_NE(red, black);
  EXPECT_EQ(pel(156, 170), red);
  EXPECT_EQ(pel(157, 170), black);
  EXPECT_EQ(pel(158, 170), original(158, 170));
  EXPECT_EQ(pel(132, 80), pel(154, 102)) << "the label square's outline";

  // Save To File through the file dialog, into the directory for saved files.
  ASSERT_TRUE(d().WaitIdle());
  d().Char('s');
  d().WaitIdle();
  auto dialog = pl::testdrv::OpenFileDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->title, "Save Modified Image File");
  EXPECT_TRUE(dialog->saveAs);
  EXPECT_EQ(dialog->directory, run->Directory("saved"));
  EXPECT_EQ(dialog->name, "c4369805.PNG");
  d().Key(IK::enter);
  d().WaitIdle();
  const std::string saved = run->Directory("saved") + "/c4369805.PNG";
  ASSERT_TRUE(fs::exists(saved));

  // Reopened through View Port, it shows the same boxes in the same places, and its notes.
  ImageWindow* again = OpenThroughViewPort(*run, saved, 1);
  ASSERT_NE(again, nullptr);
  d().WaitIdle();
  EXPECT_EQ(again->NotationLetterOf(), 'C');
  {
    // The bitmaps agree pel for pel but for the outlines of the label squares: an outline takes
    // the mean of its square's corner pels, one of which is the box's own red corner that every
    // repaint draws again, so its colour moves with the number of repaints a window has had.
    const auto onSquareOutline = [&](LONG x, LONG y) {
      for (const BoxDrag& b : kBoxes) {
        const LONG l = b.expected.xLeft - 22, r = b.expected.xLeft, bt = b.expected.yBottom - 22, t = b.expected.yBottom;
        if (x >= l && x <= r && y >= bt && y <= t && (x == l || x == r || y == bt || y == t)) return true;
      }
      return false;
    };
    const auto a = BitmapPels(*again), b = BitmapPels(*image);
    ASSERT_EQ(a.size(), b.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i] && !onSquareOutline(LONG(i % 800), LONG(i / 800)) && differ++ == 0) first = i;
    EXPECT_EQ(differ, 0u) << "first at (" << first % 800 << ", " << first / 800 << ")";
    EXPECT_TRUE(test::PixelRows(*again) == test::PixelRows(*image)) << "the pixels differ";
  }
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(again->ElementTableOf()[i].ulRegionX, table[i].ulRegionX);
    EXPECT_EQ(again->ElementTableOf()[i].ulRegionHeight, table[i].ulRegionHeight);
  }
  EXPECT_EQ(test::SlotOf(*run, 1).pTelescope->NotesPageOf()->TextOf().str(), notes.str());
}

TEST_F(ImageCommands, TheTwentySeventhBoxIsRefused) {
  for (int i = 0; i < 26; ++i) {
    d().Char('n');
    ASSERT_TRUE(d().WaitForTracking(true)) << i;
    d().Key(IK::enter);
    d().WaitIdle();
    d().Key(IK::enter);
    d().WaitIdle();
  }
  ASSERT_EQ(image->NotationLetterOf(), '@' + 26);
  ShownTexts atMain(d().FindById(INFORMATION_AREA_ID, run->MainWindow()));
  atMain.handleEventsFor(run->MainWindow());
  d().Char('n');
  d().WaitIdle();
  atMain.stopHandlingEventsFor(run->MainWindow());
  EXPECT_FALSE(d().Tracking().has_value());
  EXPECT_TRUE(atMain.saw(WM_USER_MAX_OVERLAYS));
  EXPECT_TRUE(atMain.showed("The Maximum number of Overlay Drawings has been reached"));
  EXPECT_EQ(image->NotationLetterOf(), '@' + 26);
  EXPECT_EQ(image->ElementTableOf()[26].bOperation, OPERATION_NONE);
}

// The grid's lines every 10 pels from (8, 8) in the bitmap (the border shifts them), every
// tenth solid and the others dotted; pels between them are the image's.
TEST_F(ImageCommands, GridDrawsItsLinesAtTheirPositions) {
  d().Char('g');
  d().WaitIdle();
  ASSERT_TRUE(image->OverlayOf() && image->OverlayOf()->GridDrawn());
  const std::vector<uint32_t> pels = BitmapPels(*image);
  ASSERT_EQ(pels.size(), 800u * 800u);
  const auto pel = [&](LONG x, LONG y) { return pels[size_t(y) * 800 + size_t(x)]; };
  const auto original = [&](LONG x, LONG y) { return image->PixelsOf()[size_t(y) * size_t(image->RowStrideOf()) + size_t(x)]; };
  const uint32_t grey = pel(98, 300);
  // The solid column 98 and row 98 run whole, from 8 to the ends the client region gives
  // (its height less twice the border: 547; its width less twice the border: 792).
  for (LONG y = 8; y <= 547; ++y) ASSERT_EQ(pel(98, y), grey) << y;
  for (LONG x = 8; x <= 792; ++x) ASSERT_EQ(pel(x, 198), grey) << x;
  EXPECT_EQ(pel(98, 560), original(98, 560));
  // A dotted column: some pels drawn, some left.
  int drawn = 0, left = 0;
  for (LONG y = 8; y <= 547; ++y) {
    if (original(18, y) == grey) continue;
    if (pel(18, y) == grey) ++drawn;
    else if (pel(18, y) == original(18, y)) ++left;
  }
  EXPECT_GT(drawn, 100);
  EXPECT_GT(left, 100);
  // Between the lines, the image.
  for (LONG x : {13, 97, 99, 103}) EXPECT_EQ(pel(x, 301), original(x, 301)) << x;
  // The grid stays through every repaint.
  WinPostMsg(image->handle(), WM_USER_REPAINT_IMAGE, 0, 0);
  d().WaitIdle();
  EXPECT_EQ(BitmapPels(*image), pels);
}

// Copy puts the bitmap as shown on the clipboard.
TEST_F(ImageCommands, CopyPutsTheShownBitmapOnTheClipboard) {
  d().Char('n');
  ASSERT_TRUE(d().WaitForTracking(true));
  d().Key(IK::enter);
  d().WaitIdle();
  d().Key(IK::enter);
  d().WaitIdle();
  d().Char('b');
  d().WaitIdle();
  auto clip = d().ClipboardBitmap();
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->cx, 800);
  EXPECT_EQ(clip->cy, 800);
  EXPECT_TRUE(clip->pels == BitmapPels(*image));
}

// Each failure gives its event and message and loses nothing: the earlier file stays intact,
// no buffer is kept, the slot of a filter goes back.
TEST_F(ImageCommands, FailuresOfSaveAndFilter) {
  const std::string saved = run->Directory("saved") + "/c4369805.PNG";
  d().Char('s');
  d().WaitIdle();
  d().Key(IK::enter);
  d().WaitIdle();
  const std::string earlier = ReadFile(saved);
  ASSERT_FALSE(earlier.empty());
  FocusImage();
  d().Char('n');  // a box, so that a new save would differ
  ASSERT_TRUE(d().WaitForTracking(true));
  d().Key(IK::enter);
  d().WaitIdle();
  d().Key(IK::enter);
  d().WaitIdle();

  ShownTexts atMain(d().FindById(INFORMATION_AREA_ID, run->MainWindow()));
  atMain.handleEventsFor(run->MainWindow());
  const auto expectEvent = [&](ULONG id, const std::string& text) {
    EXPECT_TRUE(atMain.saw(id)) << id;
    EXPECT_TRUE(atMain.showed(text)) << text;
    atMain.clear();
  };

  {
    SCOPED_TRACE("no pool memory for the PNG text buffers");
    std::vector<void*> taken;
    while (void* b = pMemoryManager->AllocateMemoryBlock(ALLOC_PNG_TEXT, 16384)) taken.push_back(b);
    FocusImage();
    d().Char('s');
    d().WaitIdle();
    EXPECT_FALSE(pl::testdrv::OpenFileDialog());
    expectEvent(WM_USER_IMAGE_BUFFER_ERROR, "Error allocating internal buffer for image");
    EXPECT_NE(d().Stderr().find(" Failed to allocate PNG Prolog buffer"), std::string::npos);
    // One block free: the second is missing, and the first goes back.
    pMemoryManager->DeallocateMemoryBlock(taken.back());
    taken.pop_back();
    FocusImage();
    d().Char('s');
    d().WaitIdle();
    expectEvent(WM_USER_IMAGE_BUFFER_ERROR, "Error allocating internal buffer for image");
    EXPECT_NE(d().Stderr().find(" Failed to allocate PNG Notes buffer"), std::string::npos);
    void* again = pMemoryManager->AllocateMemoryBlock(ALLOC_PNG_TEXT, 16384);
    EXPECT_NE(again, nullptr) << "the first block was kept";
    if (again) taken.push_back(again);
    for (void* b : taken) pMemoryManager->DeallocateMemoryBlock(b);
  }
  {
    SCOPED_TRACE("a save into a directory that vanished");
    const std::string gone = run->dir().file("gone");
    fs::create_directory(gone);
    pl::testdrv::QueueFileDialogPaths({gone + "/x.PNG"});
    fs::remove(gone);
    FocusImage();
    d().Char('s');
    d().WaitIdle();
    expectEvent(WM_USER_STATUS_TEXT,
                "Write error while creating IMAGE File:" + gone + "/x.PNG [check for exhausted disk space]");
    EXPECT_FALSE(fs::exists(gone));
  }
  {
    SCOPED_TRACE("a full disk");
    pl::fault::ArmWriteFault({"c4369805.PNG", 1000, false});
    FocusImage();
    d().Char('s');
    d().WaitIdle();
    d().Key(IK::enter);
    d().WaitIdle();
    pl::fault::ClearWriteFault();
    expectEvent(WM_USER_STATUS_TEXT, "Write error while creating IMAGE File:" + saved + " [check for exhausted disk space]");
    EXPECT_TRUE(ReadFile(saved) == earlier) << "the earlier file changed";
  }
  {
    SCOPED_TRACE("a save dialog that cannot be made");
    pl::testdrv::QueueFileDialogThrow();
    FocusImage();
    d().Char('s');
    ASSERT_TRUE(d().WaitUntil([&] { return d().OpenMessageBox().has_value(); }));
    EXPECT_NE(d().OpenMessageBox()->text.find("ERROR in opening File Selection Dialog"), std::string::npos);
    d().AnswerMessageBox();
    d().WaitIdle();
    EXPECT_EQ(test::SlotOf(*run, 0).ulStatus, TELESCOPE_IN_USE);  // nothing ended
  }
  {
    SCOPED_TRACE("a filter while one runs");
    WinPostMsg(image->handle(), WM_USER_ACCELERATOR_KEY, 0, 'F');
    WinPostMsg(image->handle(), WM_USER_ACCELERATOR_KEY, 0, 'F');
    d().WaitIdle();
    expectEvent(WM_USER_FILTER_ACTIVE, "A filter for this image is currently processing");
    EXPECT_TRUE(CancelFilterDialog(d()));
    EXPECT_EQ(image->FilterActiveOf(), 0);  // the first request ended with its dialog's Cancel
  }
  {
    SCOPED_TRACE("a filter while a box is dragged");
    FocusImage();
    d().Char('n');
    ASSERT_TRUE(d().WaitForTracking(true));
    WinPostMsg(image->handle(), WM_USER_ACCELERATOR_KEY, 0, 'F');
    d().WaitIdle();
    expectEvent(WM_USER_FILTER_ACTIVE, "A filter for this image is currently processing");
    d().Key(IK::esc);
    d().WaitIdle();
    atMain.clear();
    // Once the box is done, filters run again.
    EXPECT_FALSE(image->AnnotatingOf());
    WinPostMsg(image->handle(), WM_USER_ACCELERATOR_KEY, 0, 'F');
    d().WaitIdle();
    EXPECT_TRUE(CancelFilterDialog(d()));
    EXPECT_FALSE(atMain.saw(WM_USER_FILTER_ACTIVE));
    EXPECT_TRUE(atMain.saw(WM_USER_FILTER_CANCELLED));
  }
  atMain.stopHandlingEventsFor(run->MainWindow());
}

// The request table and the palette slots: a print request keeps its entry and gives its
// filter slot back; fifty entries fill the table, after which a note, a filter and a print are
// refused;
// the eleventh palette dialog of a window is refused although the first ten were dismissed.
TEST_F(ImageCommands, RequestTableAndPaletteSlotsFill) {
  test::EventRecorder atMain;
  atMain.handleEventsFor(run->MainWindow());
  const auto count = [&](ULONG id) {
    const auto events = atMain.events();
    return std::count(events.begin(), events.end(), id);
  };
  // Each dialog is cancelled as it shows.
  for (int i = 0; i < 10; ++i) {
    WinPostMsg(image->handle(), WM_USER_ACCELERATOR_KEY, 0, 'P');
    HWND cancel = 0;
    ASSERT_TRUE(d().WaitUntil([&] {
      for (HWND w : d().Windows())
        if (auto info = d().Info(w); info && info->showing && d().Text(w) == "Palette File Selection" && WinWindowFromID(w, 2244))
          cancel = WinWindowFromID(w, 2244);
      return cancel != 0;
    })) << i;
    WinPostMsg(cancel, BM_CLICK, 0, 0);
    d().WaitIdle();
  }
  EXPECT_EQ(count(WM_USER_MAX_PALETTES), 0);
  WinPostMsg(image->handle(), WM_USER_ACCELERATOR_KEY, 0, 'P');
  d().WaitIdle();
  EXPECT_EQ(count(WM_USER_MAX_PALETTES), 1);

  // A filter request keeps its entry free: the next request takes the same one.
  WinPostMsg(image->handle(), WM_USER_ACCELERATOR_KEY, 0, 'F');
  d().WaitIdle();
  EXPECT_TRUE(CancelFilterDialog(d()));
  EXPECT_EQ(image->ElementTableOf()[0].bOperation, OPERATION_NONE);
  EXPECT_EQ(image->LastElementIndexOf(), 0);
  atMain.clear();

  // Print Image from the pop-up menu, its two dialogs answered OK: the job reaches the
  // spooler, the entry stays a print request, the slot goes back.
  const POINTL p = OnDesktop(d(), *image, 200, 400);
  d().DoubleClick(p.x, p.y, 2);
  d().WaitIdle();
  ASSERT_TRUE(d().ChoosePopupItem(image->handle(), 168));
  for (const char* title : {"Printing Options", "Print"}) {
    SCOPED_TRACE(title);
    ASSERT_TRUE(d().WaitUntil([&] { return d().FindByTitle(title) && d().Info(d().FindByTitle(title))->showing; }));
    d().WaitIdle();
    // Pressed by its id: the information notebook may stand over the dialog.
    WinPostMsg(WinWindowFromID(d().FindByTitle(title), DID_OK), BM_CLICK, 0, 0);
    d().WaitIdle();
  }
  ASSERT_TRUE(d().WaitUntil([] { return !pl::print::testing::Jobs().empty(); }));
  d().WaitIdle();
  EXPECT_TRUE(pl::print::testing::Jobs()[0].submitted) << pl::print::testing::Jobs()[0].error;
  EXPECT_EQ(image->ElementTableOf()[0].bOperation, PRINT_REQUEST_ELEMENT);
  EXPECT_EQ(image->PrintingOf(), 0);
  EXPECT_EQ(count(WM_USER_FILTER_DONE), 1) << "the print's filter slot went back";
  // The filter request before it kept its entry free: the print took the same one.
  EXPECT_EQ(image->LastElementIndexOf(), 0);
  // 49 boxes from a file fill the rest of the table (past the 26th they keep their entries
  // without being drawn).
  std::string records;
  for (int i = 0; i < 49; ++i) records += "@ 0020 0020 0100 0100";  // entries 1 to 49
  test::OnThreadOf(image, [&] { image->StoreNotationBoxesParameters(records.data()); });
  EXPECT_EQ(image->ElementTableOf()[49].bOperation, NOTATION_BOX_ELEMENT);
  atMain.clear();
  for (char key : {'N', 'F', 'R'}) {
    SCOPED_TRACE(key);
    WinPostMsg(image->handle(), WM_USER_ACCELERATOR_KEY, 0, key);
    d().WaitIdle();
    EXPECT_FALSE(d().Tracking().has_value());
    EXPECT_EQ(count(WM_USER_MAX_FILTERS), 1);
    atMain.clear();
  }
  atMain.stopHandlingEventsFor(run->MainWindow());
}

// On a display that does not show exactly 256 colours, Select Palette is refused.
TEST(ImageCommandsOnOtherDisplays, SelectPaletteNeeds256Colours) {
  test::ProgramOptions options;
  options.colors = 65536;
  test::ProgramRun run(options);
  test::OpenIntoSlot(run, kFrame);
  ImageWindow* image = test::ImageWindowOf(run, 0);
  ASSERT_NE(image, nullptr);
  test::EventRecorder atMain;
  atMain.handleEventsFor(run.MainWindow());
  WinPostMsg(image->handle(), WM_USER_ACCELERATOR_KEY, 0, 'P');
  run.driver().WaitIdle();
  atMain.stopHandlingEventsFor(run.MainWindow());
  const auto events = atMain.events();
  EXPECT_NE(std::find(events.begin(), events.end(), WM_USER_PALETTE_NEEDS_256_COLORS), events.end());
  run.Exit();
}

// A filter's end as its thread reports it: the output shows in the bitmap (the overlays drawn
// again on top), and becomes the image for later saves and filters only when cumulative; the
// slot goes back to the main window.
TEST_F(ImageCommands, FilterDonePutsTheOutputIntoTheBitmap) {
  d().Char('g');  // a grid, which must still show over the filtered picture
  d().WaitIdle();
  const std::vector<std::string> loaded = test::PixelRows(*image);
  for (const bool cumulative : {false, true}) {
    SCOPED_TRACE(cumulative);
    test::EventRecorder atMain;
    atMain.handleEventsFor(run->MainWindow());
    ULONG slotIndex = 99;
    // Filter: a slot reserved, its output taken, the dialog open; the filter thread's report
    // comes while the dialog still shows, and the dialog's later Cancel changes nothing.
    WinPostMsg(image->handle(), WM_USER_ACCELERATOR_KEY, 0, 'F');
    d().WaitIdle();
    test::OnThreadOf(image, [&] {
      for (FILTER_THREAD_SLOT& slot : FilterPool)
        if (slot.Request.pImageWindow == image && slot.Request.pbTarget) {
          IMAGE_FILTER_REQUEST& r = slot.Request;
          for (ULONG y = 0; y < r.ulHeight; ++y)
            for (ULONG x = 0; x < size_t(image->RowStrideOf()); ++x)
              r.pbTarget[y * size_t(image->RowStrideOf()) + x] = static_cast<BYTE>(255 - r.pbSource[y * size_t(image->RowStrideOf()) + x]);
          r.fCumulative = cumulative;
          slotIndex = r.ulSlot;
        }
      WinSendMsg(image->handle(), WM_USER_FILTER_DONE, 0, 0);
    });
    EXPECT_TRUE(CancelFilterDialog(d()));
    d().WaitIdle();
    atMain.stopHandlingEventsFor(run->MainWindow());
    ASSERT_NE(slotIndex, 99u);
    EXPECT_EQ(image->FilterActiveOf(), 0);
    const auto events = atMain.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), WM_USER_FILTER_DONE), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), WM_USER_FILTER_CANCELLED), 0) << "the slot went back twice";
    const std::vector<uint32_t> pels = BitmapPels(*image);
    const auto original = [&](LONG x, LONG y) { return static_cast<unsigned char>(loaded[size_t(y)][size_t(x)]); };
    EXPECT_EQ(pels[300 * 800 + 301], 255u - original(301, 300));
    EXPECT_EQ(pels[300 * 800 + 98], pels[301 * 800 + 98]) << "the grid's solid line";
    if (cumulative) {
      EXPECT_EQ(static_cast<unsigned char>(test::PixelRows(*image)[300][301]), 255u - original(301, 300));
    } else {
      EXPECT_TRUE(test::PixelRows(*image) == loaded) << "a filter that is not cumulative changed the pixels";
    }
  }
}

// A close while a box is dragged waits until the dragging ends: the window is not deleted
// under its own tracking loop.
TEST_F(ImageCommands, CloseDuringTrackingWaitsForItsEnd) {
  d().Char('n');
  ASSERT_TRUE(d().WaitForTracking(true));
  WinPostMsg(image->handle(), WM_SYSCOMMAND, SC_CLOSE, MPFROM2SHORT(CMDSRC_OTHER, FALSE));
  d().WaitIdle();
  EXPECT_TRUE(d().Tracking().has_value());
  EXPECT_EQ(test::ImageWindowOf(*run, 0), image);
  d().Key(IK::esc);
  d().WaitIdle();
  EXPECT_EQ(test::ImageWindowOf(*run, 0), nullptr);
  EXPECT_NE(test::SlotOf(*run, 0).ulStatus, TELESCOPE_IN_USE);
}

}  // namespace
