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

#include "platform/desktop/input.h"
#include "platform/os2.h"
#include "platform/testdrv/controls_access.h"
#include "shell/services/taveno.h"
#include "support/legibility.h"
#include "support/load_helpers.h"
#include "support/program.h"
#include "viewer/image.h"

namespace {

namespace fs = std::filesystem;

const std::string kFrame = std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.imq";
const std::string kPalettes = std::string(TAVENO_DATA_DIR) + "/palettes/";
constexpr USHORT kSelectPalette = 154;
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

}  // namespace
