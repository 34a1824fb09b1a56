// Palettes as a user chooses them: the Voyager frame, Select Palette from the pop-up menu, a
// file picked in "Palette File Selection"; the window then shows the frame's pixels through the
// file's colours. Also Cancel, a file that is no palette, an empty palette directory, the
// eleventh dialog, and the process's current directory, which no path changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clipboard/clipboard_internal.h"
#include "platform/desktop/input.h"
#include "platform/fs/path.h"
#include "platform/gpi/gpi_testing.h"
#include "platform/os2.h"
#include "platform/print/print_testing.h"
#include "platform/testdrv/controls_access.h"
#include "platform/testdrv/dialogs_access.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"
#include "support/legibility.h"
#include "support/load_helpers.h"
#include "support/print_support.h"
#include "support/program.h"
#include "viewer/image.h"
#include "viewer/notebook_pages.h"

namespace {

namespace fs = std::filesystem;

const std::string kFrame = std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.imq";
const std::string kPalettes = std::string(TAVENO_DATA_DIR) + "/palettes/";
constexpr USHORT kSelectPalette = 154;
constexpr USHORT kCopyToClipboard = 160;
constexpr USHORT kPrintImage = 168;
constexpr char kTitle[] = "Palette File Selection";

// A palette file's colours as 0x00RRGGBB, read plainly: the rows after the "END" line; black
// past them.
std::array<uint32_t, 256> ColoursOf(const std::string& path) {
  std::array<uint32_t, 256> table{};
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line) && line != "END") {
  }
  int i, r, g, b;
  while (std::getline(in, line) && std::istringstream(line) >> i >> r >> g >> b) table[size_t(i)] = uint32_t(r << 16 | g << 8 | b);
  return table;
}

std::string CurrentDirectory() {
  char buffer[4096];
  return getcwd(buffer, sizeof buffer) ? buffer : "";
}

class Palettes : public ::testing::Test {
 protected:
  void SetUp() override {
    run = std::make_unique<test::ProgramRun>();
    const std::string dir = run->Directory("palettes");
    fs::create_directories(dir);
    fs::copy_file(kPalettes + "FALSECLR.PAL", dir + "/FALSECLR.PAL");
    fs::copy_file(kPalettes + "BANDS16.PAL", dir + "/BANDS16.PAL");
    std::ofstream(dir + "/bad.pal") << "NJPL\nTABLE_ROWS = 2\nROW_COLUMNS = 4\nEND\n0 1 2 3\n";
    std::ofstream(dir + "/notes.txt") << "not a palette\n";
    cwd = CurrentDirectory();
    test::OpenIntoSlot(*run, kFrame);
    image = test::ImageWindowOf(*run, 0);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->ImageWidthOf(), 800);
    atMain.handleEventsFor(run->MainWindow());
  }
  void TearDown() override {
    if (run) {
      atMain.stopHandlingEventsFor(run->MainWindow());
      run->Exit();
    }
    EXPECT_EQ(CurrentDirectory(), cwd);
  }
  pl::testdrv::Driver& d() { return run->driver(); }

  // Select Palette from the pop-up menu of a right double click; the dialog, once it shows.
  HWND OpenDialog() {
    const pl::Rect r = d().Info(image->handle())->rect;
    d().DoubleClick(r.x + 200, r.y + 300, 2);
    d().WaitIdle();
    if (!d().ChoosePopupItem(image->handle(), kSelectPalette)) {
      ADD_FAILURE() << "no pop-up menu";
      return 0;
    }
    HWND dialog = 0;
    const bool shown = d().WaitUntil([&] {
      for (HWND w : d().Windows()) {
        auto info = d().Info(w);
        if (info && info->showing && d().Text(w) == kTitle && WinWindowFromID(w, 2242)) dialog = w;
      }
      return dialog != 0;
    });
    if (!shown) ADD_FAILURE() << "no palette dialog";
    d().WaitIdle();
    return dialog;
  }
  std::vector<std::string> Items(HWND dialog) {
    std::vector<std::string> items;
    if (auto list = pl::testdrv::ControlsAccess(d()).List(WinWindowFromID(dialog, 2242)))
      items = list->items;
    return items;
  }
  void Pick(HWND dialog, const std::string& name, ULONG button) {
    const std::vector<std::string> items = Items(dialog);
    const auto at = std::find(items.begin(), items.end(), name);
    if (at != items.end()) pl::testdrv::ControlsAccess(d()).ClickListItem(WinWindowFromID(dialog, 2242), LONG(at - items.begin()));
    d().WaitIdle();
    d().ClickWindow(WinWindowFromID(dialog, button));
    d().WaitIdle();
    EXPECT_EQ(CurrentDirectory(), cwd);
  }
  // The pels of the window's client area that differ from the bitmap's pixels through `table`.
  long WrongPels(const std::array<uint32_t, 256>& table) {
    const pl::Rect frame = d().Info(image->handle())->rect;
    BOX box;
    image->ClientRegion(box);
    const std::vector<std::string> rows = test::PixelRows(*image);
    long wrong = 0;
    for (LONG y = 0; y < box[3] - box[1] && y < LONG(rows.size()); ++y)
      for (LONG x = 0; x < box[2] - box[0] && x < image->ImageWidthOf(); ++x)
        if (d().PixelAt(frame.x + box[0] + x, frame.y + box[1] + y) != table[uint8_t(rows[size_t(y)][size_t(x)])]) ++wrong;
    return wrong;
  }
  // Another item of the same pop-up menu, its work done.
  bool Choose(USHORT item) {
    const pl::Rect r = d().Info(image->handle())->rect;
    d().DoubleClick(r.x + 200, r.y + 300, 2);
    d().WaitIdle();
    const bool chosen = d().ChoosePopupItem(image->handle(), item);
    d().WaitIdle();
    return chosen;
  }
  bool Saw(ULONG id) {
    const auto events = atMain.events();
    return std::find(events.begin(), events.end(), id) != events.end();
  }

  std::unique_ptr<test::ProgramRun> run;
  ImageWindow* image = nullptr;
  test::EventRecorder atMain;
  std::string cwd;
};

std::array<uint32_t, 256> Grey() {
  std::array<uint32_t, 256> t{};
  for (uint32_t v = 0; v < 256; ++v) t[v] = v << 16 | v << 8 | v;
  return t;
}

TEST_F(Palettes, FalseColourThenBandsThenCancelAndAFileThatIsNoPalette) {
  ASSERT_EQ(WrongPels(Grey()), 0);
  HWND dialog = OpenDialog();
  ASSERT_NE(dialog, 0u);
  test::ExpectLegible(d(), dialog);
  // The "*.PAL" names without regard to case, sorted; the first selected.
  EXPECT_EQ(Items(dialog), (std::vector<std::string>{"bad.pal", "BANDS16.PAL", "FALSECLR.PAL"}));
  Pick(dialog, "FALSECLR.PAL", 2243);
  EXPECT_FALSE(d().Info(dialog)->showing);
  EXPECT_EQ(WrongPels(ColoursOf(kPalettes + "FALSECLR.PAL")), 0);

  dialog = OpenDialog();
  Pick(dialog, "BANDS16.PAL", 2243);
  const auto bands = ColoursOf(kPalettes + "BANDS16.PAL");
  EXPECT_NE(bands[15], 0u);
  EXPECT_EQ(bands[16], 0u);
  EXPECT_EQ(WrongPels(bands), 0);

  // Cancel changes nothing, whatever was picked.
  dialog = OpenDialog();
  Pick(dialog, "FALSECLR.PAL", 2244);
  EXPECT_EQ(WrongPels(bands), 0);

  // A file that is no palette: the message, the diagnostic lines, the picture kept.
  const size_t before = d().Stderr().size();
  dialog = OpenDialog();
  Pick(dialog, "bad.pal", 2243);
  EXPECT_TRUE(Saw(WM_USER_INVALID_PALETTE_FORMAT));
  EXPECT_EQ(d().Stderr().substr(before), "2.early EOF on User Palette fileUser Palette file was not of recognizable format");
  EXPECT_EQ(WrongPels(bands), 0);
  EXPECT_FALSE(Saw(WM_USER_PALETTE_FILE_ERROR));
}

// Ten dialogs, each cancelled; the eleventh use is refused.
TEST_F(Palettes, TheEleventhPaletteIsRefused) {
  for (int i = 0; i < 10; ++i) {
    HWND dialog = OpenDialog();
    ASSERT_NE(dialog, 0u) << i;
    Pick(dialog, "", 2244);
  }
  EXPECT_FALSE(Saw(WM_USER_MAX_PALETTES));
  const pl::Rect r = d().Info(image->handle())->rect;
  d().DoubleClick(r.x + 200, r.y + 300, 2);
  d().WaitIdle();
  ASSERT_TRUE(d().ChoosePopupItem(image->handle(), kSelectPalette));
  d().WaitIdle();
  EXPECT_TRUE(Saw(WM_USER_MAX_PALETTES));
  EXPECT_EQ(WrongPels(Grey()), 0);
}

// An empty palette directory: the message, an empty list; Select is an open failure.
TEST_F(Palettes, NoPaletteFilesAndSelectWithNothingListed) {
  for (const auto& e : fs::directory_iterator(run->Directory("palettes"))) fs::remove(e.path());
  const size_t before = d().Stderr().size();
  HWND dialog = OpenDialog();
  ASSERT_NE(dialog, 0u);
  EXPECT_TRUE(Saw(WM_USER_NO_PALETTE_FILES));
  EXPECT_TRUE(Items(dialog).empty());
  Pick(dialog, "", 2243);
  EXPECT_TRUE(Saw(WM_USER_PALETTE_FILE_ERROR));
  EXPECT_FALSE(Saw(WM_USER_INVALID_PALETTE_FORMAT));
  EXPECT_EQ(d().Stderr().substr(before), "Error opening User Palette file");
  EXPECT_EQ(WrongPels(Grey()), 0);
}

// Every path of the dialog (select, cancel, a file that is no palette, an open failure) while
// an interlaced PNG decodes on its own slot's thread: a watcher on another thread never sees the
// process's current directory change, and the PNG loads whole.
TEST_F(Palettes, TheCurrentDirectoryStaysWhileAnotherImageDecodes) {
  std::atomic<bool> stop{false}, changed{false};
  std::thread watcher([&] {
    while (!stop) {
      if (CurrentDirectory() != cwd) changed = true;
      std::this_thread::yield();
    }
  });
  struct Join {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~Join() {
      stop = true;
      if (thread.joinable()) thread.join();
    }
  } join{stop, watcher};
  const std::string png = run->dir().file("basn0g08.png");
  fs::copy_file(std::string(TAVENO_DATA_DIR) + "/png/suite/basn0g08.png", png);
  auto& w = test::MainWindowObject(*run);
  uiApplicationWindowTestAccess::ChosenFile(w) = png.c_str();
  uiApplicationWindowTestAccess::SlotIndex(w) = 0;
  WinPostMsg(run->MainWindow(), WM_USER_START_PROCESSING, 0, 0);
  Pick(OpenDialog(), "FALSECLR.PAL", 2243);
  Pick(OpenDialog(), "BANDS16.PAL", 2244);
  Pick(OpenDialog(), "bad.pal", 2243);
  const HWND dialog = OpenDialog();
  fs::remove(run->Directory("palettes") + "/FALSECLR.PAL");
  Pick(dialog, "FALSECLR.PAL", 2243);  // listed, then gone: it cannot be opened
  d().WaitIdle();
  stop = true;
  watcher.join();
  EXPECT_FALSE(changed);
  EXPECT_TRUE(Saw(WM_USER_INVALID_PALETTE_FORMAT));
  EXPECT_TRUE(Saw(WM_USER_PALETTE_FILE_ERROR));
  EXPECT_EQ(WrongPels(ColoursOf(kPalettes + "FALSECLR.PAL")), 0);
  bool loaded = false;
  for (int slot = 0; slot < 16; ++slot) {
    const TelescopeInterface& t = uiApplicationWindowTestAccess::Slot(w, slot);
    if (t.ulStatus == TELESCOPE_IN_USE && t.szFileName == png && t.pTelescope && t.pTelescope->ImageWindowOf())
      loaded = t.pTelescope->ImageWindowOf()->ImageWidthOf() == 32;
  }
  EXPECT_TRUE(loaded) << "the PNG loaded beside the frame";
}

// Copy To Clipboard takes the bitmap as the window shows it: another program pastes the frame
// in the palette's colours, the same the window shows.
TEST_F(Palettes, TheClipboardCopyShowsThePalettesColours) {
  Pick(OpenDialog(), "FALSECLR.PAL", 2243);
  const auto colours = ColoursOf(kPalettes + "FALSECLR.PAL");
  ASSERT_EQ(WrongPels(colours), 0);
  ASSERT_TRUE(Choose(kCopyToClipboard));
  // The picture the clipboard serves other programs (as PNG and BMP), rows top-down.
  const auto clip = pl::clipboard::CurrentImage();
  ASSERT_TRUE(clip);
  ASSERT_EQ(clip->width, 800);
  ASSERT_EQ(clip->height, 800);
  const std::vector<std::string> rows = test::PixelRows(*image);  // bottom-up
  long wrong = 0;
  for (size_t y = 0; y < 800; ++y)
    for (size_t x = 0; x < 800; ++x) wrong += clip->rgb[y * 800 + x] != colours[uint8_t(rows[799 - y][x])];
  EXPECT_EQ(wrong, 0);
}

// The palette is the image window's alone: the notebook's reduced copy keeps its grey ramp,
// and the printed page, made from the pixel buffer with a grey table, the frame's grey levels.
TEST_F(Palettes, TheThumbnailAndThePrintedPageKeepTheGreyLevels) {
  Pick(OpenDialog(), "FALSECLR.PAL", 2243);
  ASSERT_EQ(WrongPels(ColoursOf(kPalettes + "FALSECLR.PAL")), 0);

  // The notebook, shown by View Port (its file dialog cancelled), then minimised and brought
  // back on top by F3 twice, at the frame's primary page: the 200 x 200 reduced copy in grey.
  const HWND notebook = d().FindById(1049);
  pl::testdrv::QueueFileDialogCancel();
  ASSERT_TRUE(d().ChooseMenuItem(run->MainWindow(), 100));
  ASSERT_TRUE(d().WaitUntil([&] { return d().Info(notebook)->showing; }));
  for (bool minimized : {true, false}) {
    WinSetFocus(HWND_DESKTOP, run->MainWindow());
    d().Key(IKeyboardEvent::f3);
    ASSERT_TRUE(d().WaitUntil([&] { return d().Info(notebook)->minimized == minimized; })) << minimized;
  }
  d().WaitIdle();
  const HWND page = test::SlotOf(*run, 0).pTelescope->PrimaryPageOf()->handle();
  const auto reduced = pl::gpi::testing::ReadBitmap(pl::gpi::testing::SelectedBitmap(image->ReducedImagePresentationSpace()));
  ASSERT_TRUE(reduced);
  ASSERT_EQ(reduced->cx, 200);
  const pl::Rect at = d().Info(page)->rect;
  long wrong = 0;
  for (int32_t y = 0; y < reduced->cy; ++y)
    for (int32_t x = 0; x < reduced->cx; ++x) {
      const uint32_t v = reduced->pels[size_t(y) * size_t(reduced->cx) + size_t(x)];
      wrong += d().PixelAt(at.x + 1 + x, at.y + 1 + y) != (v << 16 | v << 8 | v);
    }
  EXPECT_EQ(wrong, 0) << "thumbnail pels not the frame's grey";

  // Print Image to the PDF queue; the page rendered back shows the frame's grey levels.
  pl::print::testing::SetQueueSet(pl::print::testing::QueueSet::PdfOnly);
  ASSERT_TRUE(Choose(kPrintImage));
  auto showing = [&](const char* title) {
    const HWND dialog = d().FindByTitle(title);
    return dialog && d().Info(dialog)->showing ? dialog : HWND(0);
  };
  ASSERT_TRUE(d().WaitUntil([&] { return showing("Printing Options") != 0; }));
  const HWND options = showing("Printing Options");
  ASSERT_TRUE(pl::testdrv::ControlsAccess(d()).ClickListItem(d().FindById(2002, options), 0));
  WinPostMsg(WinWindowFromID(options, DID_OK), BM_CLICK, 0, 0);
  d().WaitIdle();
  ASSERT_TRUE(d().WaitUntil([&] { return showing("Print") != 0; }));
  WinPostMsg(WinWindowFromID(showing("Print"), DID_OK), BM_CLICK, 0, 0);
  ASSERT_TRUE(d().WaitUntil([] { return !pl::print::testing::Jobs().empty(); }));
  d().WaitIdle();
  const auto jobs = pl::print::testing::Jobs();
  ASSERT_EQ(jobs.size(), 1u);
  ASSERT_TRUE(jobs[0].submitted) << jobs[0].error;
  const std::string pdf = run->dir().file("page.pdf");  // the title's quotes kept out of the tools' way
  fs::copy_file(jobs[0].pdfPath, pdf);
  test::GreyImage held;
  held.width = held.height = 800;
  const std::vector<std::string> rows = test::PixelRows(*image);
  for (int32_t y = 0; y < 800; ++y) held.pels.insert(held.pels.end(), rows[size_t(799 - y)].begin(), rows[size_t(799 - y)].end());
  constexpr int kDpi = 450;
  const test::RenderedPage rendered = test::RenderPdfPage(pdf, kDpi);
  ASSERT_GT(rendered.width, 0);
  EXPECT_EQ(test::CountMismatchedPels(rendered, kDpi, test::PlacementOnLetter(800, 800), held), 0u);
  EXPECT_EQ(test::PdfImageColours(pdf), std::vector<std::string>{"gray"});
}

// A palette directory the settings leave blank, as the first run's configuration does, is where
// a change to it leaves the process: the current drive's current directory, the root of C:
// (the user's home directory), which the default "C:" names too; never the directory the
// process happens to run in. The file is opened from the directory that was listed.
TEST_F(Palettes, ABlankPaletteDirectoryIsTheRootOfDriveC) {
  const std::string home = run->Directory("home"), started = run->Directory("started");
  fs::create_directories(home);
  fs::create_directories(started);
  fs::copy_file(kPalettes + "BANDS16.PAL", home + "/BANDS16.PAL");
  fs::copy_file(kPalettes + "FALSECLR.PAL", started + "/FALSECLR.PAL");
  pl::path::SetDrive('C', home);
  // The process runs in a directory of its own for this test, and goes back at its end.
  struct Return {
    std::string& cwd;
    const std::string original;
    ~Return() {
      if (chdir(original.c_str()) == 0) cwd = original;
    }
  } back{cwd, cwd};
  ASSERT_EQ(chdir(started.c_str()), 0);
  cwd = CurrentDirectory();
  struct Row {
    const char* why;
    std::string directory;
    std::vector<std::string> listed;
  };
  const Row rows[] = {
      {"blank", "", {"BANDS16.PAL"}},
      {"the default, C:", "C:", {"BANDS16.PAL"}},
      {"named", run->Directory("palettes"), {"bad.pal", "BANDS16.PAL", "FALSECLR.PAL"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    pTavenoConfiguration->SetPaletteFileLocation(row.directory.c_str());
    const HWND dialog = OpenDialog();
    ASSERT_NE(dialog, 0u);
    EXPECT_EQ(Items(dialog), row.listed);
    Pick(dialog, "", 2244);
  }
  EXPECT_FALSE(Saw(WM_USER_NO_PALETTE_FILES));

  // Listed from the blank directory, then the settings changed while the dialog shows: the file
  // still comes from C:.
  pTavenoConfiguration->SetPaletteFileLocation("");
  const HWND dialog = OpenDialog();
  pTavenoConfiguration->SetPaletteFileLocation(run->Directory("palettes").c_str());
  fs::remove(run->Directory("palettes") + "/BANDS16.PAL");
  Pick(dialog, "BANDS16.PAL", 2243);
  EXPECT_FALSE(Saw(WM_USER_PALETTE_FILE_ERROR));
  EXPECT_EQ(WrongPels(ColoursOf(kPalettes + "BANDS16.PAL")), 0);
}

}  // namespace
