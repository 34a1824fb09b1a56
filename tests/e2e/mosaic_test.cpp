// The mosaic as a user works it: Mosaic, the grid typed into the dialog, Continue, frames chosen
// in the file dialog; every cell read back from the main window's pixels; Pause and Continue
// during a load; Pause and Cancel; clicks that pick frames and Save List; files that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "formats/archive_test_files.h"
#include "mosaic/image_mosaic.h"
#include "mosaic/mosaic_geometry.h"
#include "platform/os2.h"
#include "platform/testdrv/controls_access.h"
#include "platform/testdrv/dialogs_access.h"
#include "shell/services/taveno_configuration.h"
#include "support/load_helpers.h"
#include "support/main_window_access.h"
#include "support/program.h"

namespace {

using Access = uiApplicationWindowTestAccess;
using archive_test::Bytes;

constexpr USHORT kMosaicItem = 101;
constexpr ULONG kContinue = 2320, kPause = 2330, kSaveList = 2334, kCancel = 2340;
constexpr ULONG kFramesWide = 2304, kFramesHigh = 2306, kStatusLine = 2346, kSelectionList = 2344;
const std::string kVoyager = std::string(TAVENO_DATA_DIR) + "/voyager/";

// The pixels of an 800 x 800 frame, the first file line first (the bitmap's bottom row).
using Picture = std::vector<Bytes>;

Picture VoyagerPicture() {
  const Bytes raw = archive_test::ReadFile(kVoyager + "c4369805.raw");
  Picture rows;
  for (size_t r = 0; r < 800; ++r) rows.emplace_back(raw.begin() + std::ptrdiff_t(r * 800), raw.begin() + std::ptrdiff_t(r * 800 + 800));
  return rows;
}

// An archive frame of the tests' own encoder: a random walk of its own per seed, 800 x 800 once
// the 36 suffix bytes of each 836-byte line are dropped.
Picture EncodedFrame(const std::string& path, uint32_t seed) {
  Picture lines = archive_test::SmoothImage(800, 836, seed);
  // The Voyager frame's shape: 800 samples and 36 suffix bytes in each 836-byte line.
  std::vector<std::string> label = archive_test::StandardLabel(836);
  label.insert(label.begin() + 4, archive_test::LabelLine("LINE_SUFFIX_BYTES", "36"));
  archive_test::WriteFile(path, archive_test::EncodeArchive({.recordBytes = 836, .label = label, .lines = lines}).File());
  for (Bytes& line : lines) line.resize(800);
  return lines;
}

struct Mosaic {
  test::ProgramRun& run;
  pl::testdrv::Driver& d;
  pl::testdrv::ControlsAccess controls;

  explicit Mosaic(test::ProgramRun& r) : run(r), d(r.driver()), controls(r.driver()) {}

  ImageMosaic* object() const { return Access::Mosaic(test::MainWindowObject(run)); }
  HWND dialog() const { return d.FindByTitle("Mosaic Options"); }
  HWND control(ULONG id) const { return d.FindById(id, dialog()); }
  bool showing() const {
    auto info = d.Info(dialog());
    return info && info->showing;
  }
  bool enabled(ULONG id) const { return d.Info(control(id))->enabled; }

  void Open() {
    ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), kMosaicItem));
    d.WaitIdle();
    ASSERT_TRUE(showing());
  }
  // Clicks into a frame-count field before its digit, rubs it out and types the new one.
  void Type(ULONG field, const std::string& text) {
    ASSERT_TRUE(controls.ClickEntryAt(control(field), 0));
    d.Key(IKeyboardEvent::deleteKey);
    d.Type(text);
    d.WaitIdle();
  }
  void Press(ULONG id, int64_t virtualLimitMs = 60000) {
    ASSERT_TRUE(d.PressButton(dialog(), id));
    d.WaitIdle(virtualLimitMs);
  }
  // In the file dialog that Continue opened: each file clicked in the list, then OK.
  void Choose(const std::vector<std::string>& names) {
    auto files = pl::testdrv::OpenFileDialog();
    ASSERT_TRUE(files);
    EXPECT_EQ(files->title, "MOSAIC Image File Selection Window");
    EXPECT_TRUE(files->multiple);
    for (const std::string& name : names) ASSERT_TRUE(pl::testdrv::ClickFileDialogEntry(d, pl::testdrv::FileDialogList::files, name));
    ASSERT_TRUE(d.PressButton(files->hwnd, DID_OK));
  }
  std::string InformationArea() const { return Access::InformationArea(test::MainWindowObject(run)).text().str(); }
};

// Where overlay pel (0, 0) shows on the desktop: the main window's frame, then the client box.
POINTL OverlayOrigin(Mosaic& m) {
  const pl::Rect frame = m.d.Info(m.run.MainWindow())->rect;
  const LONG* box = m.object()->ClientBoxOf();
  return {frame.x + box[0], frame.y + box[1]};
}

// The pels of cell `cell` that differ from the reduced picture: the lower-left (cx - 3) x
// (cy - 3) pels of the picture reduced by dropping rows and columns, grey through the main
// window's table. Only pels the main window shows count: inside the off-screen bitmap, and below
// the menu bar; `checked` says how many that was.
int WrongPelsInCell(Mosaic& m, const std::vector<uint32_t>& desktop, ULONG cell, const Picture& picture,
                    int* checked) {
  ImageMosaic& mosaic = *m.object();
  const LONG cx = mosaic.CellWidthOf(), cy = mosaic.CellHeightOf();
  const LONG* box = mosaic.ClientBoxOf();
  auto place = PlaceCell(cell, ULONG(mosaic.FramesWideOf()), cx, cy, box[0], box[1]);
  if (!place) return -1;
  // The reduction's steps, as the image window takes them.
  const LONG dx = 800 / cx < 2 ? 1 : 800 / cx, dy = 800 / cy < 2 ? 1 : 800 / cy;
  const POINTL origin = OverlayOrigin(m);
  const LONG overlayWidth = box[2] - box[0] - MOSAIC_OVERLAY_MARGIN, overlayHeight = box[3] - box[1];
  const int32_t menuBottom = m.d.Info(WinWindowFromID(m.run.MainWindow(), FID_MENU))->rect.y;
  int wrong = 0;
  *checked = 0;
  for (LONG y = 0; y < cy - 3; ++y)
    for (LONG x = 0; x < cx - 3; ++x) {
      const LONG ox = place->aptl[0].x + x, oy = place->aptl[0].y + y;
      const int32_t px = origin.x + ox, py = origin.y + oy;
      if (ox < 0 || oy < 0 || ox >= overlayWidth || oy >= overlayHeight || py >= menuBottom) continue;
      ++*checked;
      const uint8_t v = picture[size_t(y * dy)][size_t(x * dx)];
      if (desktop[size_t(py) * 1024 + size_t(px)] != (uint32_t(v) << 16 | uint32_t(v) << 8 | v)) ++wrong;
    }
  return wrong;
}

class MosaicRun : public testing::Test {
 protected:
  void SetUp() override {
    images = run.Directory("images");
    std::filesystem::copy_file(kVoyager + "c4369805.imq", images + "/01.imq");
    pictures.push_back(VoyagerPicture());
    for (int i = 2; i <= 8; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "%02d.imq", i);
      names.push_back(name);
      pictures.push_back(EncodedFrame(images + "/" + name, uint32_t(1000 + i)));
    }
    names.insert(names.begin(), "01.imq");
  }

  test::ProgramRun run;
  std::string images;
  std::vector<std::string> names;
  std::vector<Picture> pictures;
};

TEST_F(MosaicRun, EightFramesIntoThreeByTwoCellsWrapToTheFirstCells) {
  Mosaic m(run);
  m.Open();
  // A 768-pel screen proposes 2 x 2; the user asks for 3 x 2.
  EXPECT_EQ(m.d.Text(m.control(kFramesWide)), "2");
  EXPECT_EQ(m.d.Text(m.control(kFramesHigh)), "2");
  EXPECT_FALSE(m.enabled(kPause));
  EXPECT_TRUE(m.enabled(kCancel));
  m.Type(kFramesWide, "3");
  m.Type(kFramesHigh, "2");
  EXPECT_EQ(m.d.Text(m.control(kFramesWide)), "3");
  m.Press(kContinue);
  EXPECT_FALSE(m.showing());
  m.Choose(names);
  m.d.WaitIdle();

  ImageMosaic* mosaic = m.object();
  ASSERT_NE(mosaic, nullptr);
  EXPECT_EQ(mosaic->RunStateOf(), MOSAIC_COMPLETE);
  EXPECT_EQ(m.InformationArea(), "MOSAIC processing has completed");
  EXPECT_EQ(mosaic->FramesWideOf(), 3);
  EXPECT_EQ(mosaic->CurrentCellOf(), 2);  // frames 7 and 8 went into cells 0 and 1
  const auto desktop = m.d.DesktopPixels();
  // Frames in list order; the seventh and eighth paint over the first two.
  const size_t shownIn[6] = {6, 7, 2, 3, 4, 5};
  for (ULONG cell = 0; cell < 6; ++cell) {
    SCOPED_TRACE(testing::Message() << "cell " << cell << " frame " << names[shownIn[cell]]);
    int checked = 0;
    EXPECT_EQ(WrongPelsInCell(m, desktop, cell, pictures[shownIn[cell]], &checked), 0);
    EXPECT_GT(checked, 90 * (mosaic->CellWidthOf() - 3) * (mosaic->CellHeightOf() - 3) / 100);
  }
  // The grid is fixed once a run has started.
  m.Open();
  EXPECT_TRUE(m.controls.Entry(m.control(kFramesWide))->readOnly);
  m.Press(kCancel);
  EXPECT_EQ(m.object(), nullptr);
  EXPECT_TRUE(m.d.IsMenuItemEnabled(run.MainWindow(), 100));
  auto r = run.Exit();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.forced);
}

}  // namespace
