// The mosaic as a user works it: Mosaic, the grid typed into the dialog, Continue, frames chosen
// in the file dialog; every cell read back from the main window's pixels; Pause and Continue
// during a load; Pause and Cancel; clicks that pick frames and Save List; files that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "formats/archive_test_files.h"
#include "mosaic/image_mosaic.h"
#include "mosaic/mosaic_geometry.h"
#include "platform/fs/file.h"
#include "platform/os2.h"
#include "platform/testdrv/controls_access.h"
#include "platform/testdrv/dialogs_access.h"
#include "shell/services/taveno_configuration.h"
#include "support/legibility.h"
#include "support/load_helpers.h"
#include "support/main_window_access.h"
#include "support/program.h"
#include "support/temp_dir.h"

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
  // Holds the mosaic mutex from the test's thread: the worker waits for it with the file posted.
  void HoldMutex() { ASSERT_EQ(DosRequestMutexSem(pTavenoConfiguration->MosaicSemaphoreOf(), SEM_IMMEDIATE_RETURN), NO_ERROR); }
  void ReleaseMutex() { ASSERT_EQ(DosReleaseMutexSem(pTavenoConfiguration->MosaicSemaphoreOf()), NO_ERROR); }
  TID MainThread() const { return WinQueryWindowThread(run.MainWindow()); }
  bool WorkerEnded(TID tid) const {
    for (const auto& t : d.Threads())
      if (t.tid == tid) return t.ended;
    return true;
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
      if (desktop[size_t(py) * size_t(m.d.options().width) + size_t(px)] != (uint32_t(v) << 16 | uint32_t(v) << 8 | v)) ++wrong;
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
  // The mosaic's image window holds the last frame and is never shown.
  const HWND holder = m.d.FindById(1002);
  ASSERT_NE(holder, 0u);
  EXPECT_FALSE(m.d.Info(holder)->visible);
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


// The three-tone warnings that thread `tid` sounded, among the recorded tones.
int DefaultWarningsIn(const std::vector<pl::tone::ToneRecord>& all, TID tid) {
  std::vector<pl::tone::ToneRecord> tones;
  for (const auto& t : all)
    if (t.tid == tid) tones.push_back(t);
  int n = 0;
  for (size_t i = 0; i + 2 < tones.size(); ++i)
    n += tones[i].frequency == 1000 && tones[i + 1].frequency == 1400 && tones[i + 2].frequency == 2000;
  return n;
}

TEST_F(MosaicRun, PauseDuringALoadFinishesTheFileAndContinueCountsItOnce) {
  Mosaic m(run);
  m.Open();  // 2 x 2
  m.HoldMutex();
  m.Press(kContinue);
  m.Choose({names[0], names[1], names[2]});
  m.d.WaitIdle(5000);  // the first file is with the worker, which waits for the mutex
  ImageMosaic* mosaic = m.object();
  EXPECT_EQ(mosaic->FileProgressOf(), MOSAIC_FILE_POSTED);
  // Brought back during the run: Cancel is off until the user pauses.
  m.Open();
  EXPECT_TRUE(m.enabled(kPause));
  EXPECT_FALSE(m.enabled(kCancel));
  m.Press(kPause, 5000);
  EXPECT_EQ(mosaic->RunStateOf(), MOSAIC_PAUSED);
  m.ReleaseMutex();
  m.d.WaitIdle();
  // The load finished and was shown; no further file started, the cell not yet counted.
  EXPECT_EQ(mosaic->FileProgressOf(), MOSAIC_FILE_MAPPED);
  EXPECT_EQ(mosaic->CurrentCellOf(), 0);
  EXPECT_EQ(m.InformationArea(), "Mosaic processing is PAUSED...");
  m.Open();
  EXPECT_TRUE(m.enabled(kCancel));
  EXPECT_FALSE(m.enabled(kPause));
  m.Press(kContinue);
  EXPECT_EQ(mosaic->RunStateOf(), MOSAIC_COMPLETE);
  // Counted once: three frames in cells 0, 1 and 2, none skipped.
  EXPECT_EQ(mosaic->CurrentCellOf(), 3);
  const auto desktop = m.d.DesktopPixels();
  for (ULONG cell = 0; cell < 3; ++cell) {
    SCOPED_TRACE(cell);
    int checked = 0;
    EXPECT_EQ(WrongPelsInCell(m, desktop, cell, pictures[cell], &checked), 0);
    EXPECT_GT(checked, 0);
  }
  EXPECT_EQ(run.Exit().exitCode, 0);
}

TEST_F(MosaicRun, PauseThenCancelDuringALoadEndsTheWorkerAfterItsFile) {
  Mosaic m(run);
  m.Open();
  m.HoldMutex();
  m.Press(kContinue);
  m.Choose({names[0], names[1]});
  m.d.WaitIdle(5000);
  const TID worker = m.object()->WorkerThreadOf();
  // The worker's Telescope and image window are made on the worker at the first load.
  EXPECT_EQ(m.d.FindById(1028), 0u);
  m.Open();
  m.Press(kPause, 5000);
  m.Open();
  ASSERT_TRUE(m.d.PressButton(m.dialog(), kCancel));
  m.d.WaitIdle(5000);  // the main window waits for the worker, which waits for its file
  m.ReleaseMutex();
  // The main window's object is read only once its menu, changed after the object's deletion
  // (and read under the desktop's lock), says the mosaic has gone.
  ASSERT_TRUE(m.d.WaitUntil([&] { return m.d.IsMenuItemEnabled(run.MainWindow(), 100); }, 60000, 10000));
  m.d.WaitIdle();
  EXPECT_EQ(m.object(), nullptr);
  EXPECT_TRUE(m.WorkerEnded(worker));
  // It deleted them itself before it ended.
  EXPECT_EQ(m.d.FindById(1028), 0u);
  EXPECT_EQ(m.d.FindById(1002), 0u);
  EXPECT_TRUE(m.d.IsMenuItemEnabled(run.MainWindow(), 100));
  EXPECT_TRUE(m.d.IsMenuItemEnabled(run.MainWindow(), kMosaicItem));
  EXPECT_FALSE(m.d.FindByTitle("Mosaic Options"));
  EXPECT_EQ(run.Exit().exitCode, 0);
}

TEST_F(MosaicRun, ClickedFramesAreSavedAsASelectionList) {
  Mosaic m(run);
  m.Open();
  // Before any frame: a click adds nothing and shows nothing; Save List has nothing to write.
  m.d.ClickWindow(run.MainWindow());
  m.d.WaitIdle();
  EXPECT_EQ(m.InformationArea(), "");
  m.Open();
  m.Press(kSaveList);
  EXPECT_EQ(m.d.Text(m.control(kStatusLine)), "No file names selected...");
  EXPECT_EQ(m.controls.PresColor(m.control(kStatusLine), PP_FOREGROUNDCOLOR), Colors[COLOR_DARK_RED].asRGBLong());
  EXPECT_EQ(DefaultWarningsIn(m.d.Tones(), m.MainThread()), 1);
  // Two runs of one frame each; a click after each picks the frame just handled.
  for (int i = 0; i < 2; ++i) {
    if (i) m.Open();
    m.Press(kContinue);
    m.Choose({names[size_t(i)]});
    m.d.WaitIdle();
    m.d.ClickWindow(run.MainWindow());
    m.d.WaitIdle();
    EXPECT_EQ(m.InformationArea(), "Selected file: " + images + "/" + names[size_t(i)]);
  }
  m.d.ClickWindow(run.MainWindow());
  m.d.WaitIdle();
  EXPECT_EQ(m.InformationArea(), "Thanks, you have already selected this image");
  EXPECT_EQ(m.object()->CurrentCellOf(), 2);  // the second run went on from the first's cell

  m.Open();
  const HWND list = m.control(kSelectionList);
  ASSERT_EQ(m.controls.List(list)->items.size(), 2u);
  ASSERT_TRUE(m.controls.ClickListItem(list, 0));
  ASSERT_TRUE(m.controls.ClickListItem(list, 1));
  const LONG counter = pTavenoConfiguration->NextAvailableMarkedFileExtension();
  m.Press(kSaveList);
  char listName[32];
  std::snprintf(listName, sizeof listName, "SELECTED.%03d", int(counter));
  const std::string listPath = run.Directory("saved") + "/" + listName;
  EXPECT_EQ(m.d.Text(m.control(kStatusLine)), "Saved To: " + listPath);
  EXPECT_EQ(m.controls.PresColor(m.control(kStatusLine), PP_FOREGROUNDCOLOR), Colors[COLOR_BLACK].asRGBLong());
  EXPECT_EQ(test::ReadFile(listPath), images + "/" + names[0] + "\r\n" + images + "/" + names[1] + "\r\n");
  EXPECT_EQ(pTavenoConfiguration->NextAvailableMarkedFileExtension(), counter + 1);
  EXPECT_TRUE(m.showing());  // Save List leaves the dialog up

  // A list file that cannot be written (the disk is full): the write error, no "Saved To:", and
  // the counter still advances.
  pl::fault::WriteFault full;
  full.pathPart = "SELECTED.";
  full.failAfterBytes = 0;
  pl::fault::ArmWriteFault(full);
  m.Press(kSaveList);
  pl::fault::ClearWriteFault();
  EXPECT_EQ(m.d.Text(m.control(kStatusLine)), "Error writing to output list file");
  EXPECT_EQ(pTavenoConfiguration->NextAvailableMarkedFileExtension(), counter + 2);
  // A directory that does not exist: the file cannot be made.
  pTavenoConfiguration->SetSavedFileLocation(run.Directory("gone"));
  m.Press(kSaveList);
  EXPECT_EQ(m.d.Text(m.control(kStatusLine)), "Error creating output list file");
  EXPECT_EQ(pTavenoConfiguration->NextAvailableMarkedFileExtension(), counter + 3);
  m.Press(kCancel);
  EXPECT_EQ(run.Exit().exitCode, 0);
}

TEST_F(MosaicRun, FilesThatFailLeaveTheirCellToTheNextAndTheRunGoesOn) {
  Mosaic m(run);
  test::EventRecorder events;
  events.handleEventsFor(run.MainWindow());
  const std::string noise = images + "/noise.imq", missing = images + "/missing.imq";
  std::string bytes(200000, '\0');
  uint32_t x = 12345;
  for (char& c : bytes) c = char((x = x * 1103515245u + 12345u) >> 24);
  test::WriteFile(noise, bytes);
  const std::string png = std::string(TAVENO_DATA_DIR) + "/png/suite/basn0g08.png";  // 32 x 32 grey
  m.Open();
  pl::testdrv::QueueFileDialogPaths({images + "/" + names[0], noise, missing, png, images + "/" + names[1]});
  m.Press(kContinue);
  m.d.WaitIdle();
  ImageMosaic* mosaic = m.object();
  EXPECT_EQ(mosaic->RunStateOf(), MOSAIC_COMPLETE);
  EXPECT_EQ(mosaic->CurrentCellOf(), 2);  // the second good frame took the first failed one's cell
  const auto desktop = m.d.DesktopPixels();
  int checked = 0;
  EXPECT_EQ(WrongPelsInCell(m, desktop, 0, pictures[0], &checked), 0);
  EXPECT_EQ(WrongPelsInCell(m, desktop, 1, pictures[1], &checked), 0);
  const auto seen = events.events();
  auto count = [&](ULONG id) { return std::count(seen.begin(), seen.end(), id); };
  EXPECT_EQ(count(WM_USER_IMAGE_FILE_ERROR), 1);      // the missing file
  EXPECT_EQ(count(WM_USER_MOSAIC_SIZE_MISMATCH), 1);  // the PNG of another size
  const long noiseEvents = count(WM_USER_VARIABLE_BLOCK_ERROR) + count(WM_USER_HUFFMAN_DECODE_FAILED) +
                           count(WM_USER_INVALID_IMAGE_FORMAT);
  EXPECT_EQ(noiseEvents, 1);  // the random bytes, whatever the decoder made of them
  EXPECT_EQ(DefaultWarningsIn(m.d.Tones(), mosaic->WorkerThreadOf()), 3);
  EXPECT_EQ(run.Exit().exitCode, 0);
}

TEST(MosaicOptions, BadFrameCountsKeepTheDialogUpWithTheRangeMessage) {
  test::ProgramRun run;
  Mosaic m(run);
  m.Open();
  struct Row {
    const char* what;
    ULONG field;
    const char* text;  // typed after the digit is rubbed out
  };
  const Row rows[] = {
      {"zero wide", kFramesWide, "0"}, {"blank wide", kFramesWide, " "}, {"letter high", kFramesHigh, "a"},
      {"empty high", kFramesHigh, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    m.Type(kFramesWide, "2");
    m.Type(kFramesHigh, "2");
    m.Type(row.field, row.text);
    const size_t tonesBefore = m.d.Tones().size();
    m.Press(kContinue);
    EXPECT_TRUE(m.showing());
    EXPECT_FALSE(pl::testdrv::OpenFileDialog());
    EXPECT_EQ(m.object()->RunStateOf(), MOSAIC_IDLE);
    EXPECT_EQ(m.d.Text(m.control(kStatusLine)), "FRAMES entry must be in range 1-9");
    EXPECT_TRUE(m.d.Info(m.control(kStatusLine))->visible);
    EXPECT_EQ(m.controls.PresColor(m.control(kStatusLine), PP_FOREGROUNDCOLOR), Colors[COLOR_DARK_RED].asRGBLong());
    const auto tones = m.d.Tones();
    EXPECT_EQ(DefaultWarningsIn({tones.begin() + std::ptrdiff_t(tonesBefore), tones.end()}, m.MainThread()), 1);
    EXPECT_TRUE(m.controls.Entry(m.control(kFramesWide))->readOnly == false);
  }
  // Help opens the mosaic's panel and sends no command: the dialog stays as it was. The viewer
  // runs on a thread of the layer's own that WaitIdle does not count: once it has shown its
  // window, the clicks below take the keys back to the dialog.
  m.Press(2342);
  ASSERT_TRUE(pl::testdrv::WaitForHelpViewer(m.d));
  ASSERT_FALSE(m.d.HelpRequests().empty());
  EXPECT_EQ(m.d.HelpRequests().back().frameId, 1044u);
  EXPECT_EQ(m.d.HelpRequests().back().panel, 30000u);
  EXPECT_TRUE(m.showing());
  EXPECT_EQ(m.object()->RunStateOf(), MOSAIC_IDLE);
  // A valid pair passes: the file dialog opens.
  m.Type(kFramesWide, "9");
  m.Type(kFramesHigh, "1");
  pl::testdrv::QueueFileDialogCancel();
  m.Press(kContinue);
  EXPECT_FALSE(m.showing());
  EXPECT_EQ(m.object()->FramesWideOf(), 9);
  EXPECT_EQ(m.object()->FramesHighOf(), 1);
  // The file choice cancelled: running with no files; Pause and Continue complete the run.
  EXPECT_EQ(m.object()->RunStateOf(), MOSAIC_RUNNING);
  m.Open();
  m.Press(kPause);
  m.Open();
  m.Press(kContinue);
  EXPECT_EQ(m.object()->RunStateOf(), MOSAIC_COMPLETE);
  EXPECT_EQ(run.Exit().exitCode, 0);
}

// The dialog as the default layout places it on a 768-pel screen, with an entry in its list and
// the status line showing: every text readable and inside the frame.
TEST_F(MosaicRun, TheDialogIsLegible) {
  Mosaic m(run);
  m.Open();
  m.Press(kContinue);
  m.Choose({names[0]});
  m.d.WaitIdle();
  m.d.ClickWindow(run.MainWindow());
  m.Open();
  m.Press(kSaveList);  // nothing highlighted: the status line in dark red
  const pl::Rect frame = m.d.Info(m.dialog())->rect;
  EXPECT_EQ(frame.x, 5);
  EXPECT_EQ(frame.y, 164);  // trunc(384 - 140) - 80
  test::ExpectLegible(m.d, m.dialog());
  m.d.SavePng(std::string(TAVENO_BINARY_DIR) + "/dialog_mosaic_options.png", m.dialog());
  m.Press(kCancel);
  EXPECT_EQ(run.Exit().exitCode, 0);
}

// A desktop larger than the pool's largest mosaic block holds: the mosaic area is cut to fit, so
// the off-screen bitmap exists and frames show.
TEST(MosaicOnALargeDesktop, TheAreaFitsThePoolAndFramesShow) {
  test::ProgramRun run({.width = 2560, .height = 1600});
  Mosaic m(run);
  m.Open();
  pl::testdrv::QueueFileDialogPaths({kVoyager + "c4369805.imq"});
  m.Press(kContinue);
  ImageMosaic* mosaic = m.object();
  ASSERT_NE(mosaic->OverlayPresentationSpaceOf(), 0u);
  const LONG* box = mosaic->ClientBoxOf();
  EXPECT_LE(int64_t(box[2] - box[0] - MOSAIC_OVERLAY_MARGIN) * (box[3] - box[1]), 2048000);
  EXPECT_EQ(mosaic->FramesWideOf(), 4);  // a screen over 768 pels high proposes 4 x 3
  int checked = 0;
  EXPECT_EQ(WrongPelsInCell(m, m.d.DesktopPixels(), 0, VoyagerPicture(), &checked), 0);
  EXPECT_GT(checked, 90 * (mosaic->CellWidthOf() - 3) * (mosaic->CellHeightOf() - 3) / 100);
  EXPECT_EQ(run.Exit().exitCode, 0);
}

// A long path is shown whole when its frame is picked: the status text is the main window's own
// copy, not a fixed buffer.
TEST_F(MosaicRun, APickedFrameWithALongPathIsShownWhole) {
  std::string deep = images;
  while (deep.size() < 300) deep += "/voyager-saturn-encounter-frames";
  std::filesystem::create_directories(deep);
  std::filesystem::copy_file(images + "/" + names[1], deep + "/" + names[1]);
  Mosaic m(run);
  m.Open();
  pl::testdrv::QueueFileDialogPaths({deep + "/" + names[1]});
  m.Press(kContinue);
  m.d.ClickWindow(run.MainWindow());
  m.d.WaitIdle();
  EXPECT_EQ(m.InformationArea(), "Selected file: " + deep + "/" + names[1]);
  EXPECT_EQ(run.Exit().exitCode, 0);
}

// An exception on the worker (here: the mosaic mutex gone) is shown in the worker's box, and the
// process then ends as a failure.
TEST_F(MosaicRun, AnExceptionOnTheWorkerIsShownAndEndsTheProgram) {
  Mosaic m(run);
  m.Open();
  m.Press(kContinue);
  ASSERT_EQ(DosCloseMutexSem(pTavenoConfiguration->MosaicSemaphoreOf()), NO_ERROR);
  m.Choose({names[0]});
  m.d.WaitIdle(500);  // before the first tick, which would try the mutex on the main thread
  auto box = m.d.OpenMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text.substr(0, 23), "TAVENO\n\nEXCEPTION AT: \n");
  EXPECT_NE(box->text.find("\n\nREASON: \nUnable to acquire TIMER THREAD SYNCH SEMAPHORE within thread"), std::string::npos);
  EXPECT_EQ(box->text.find("IN THREAD"), std::string::npos);
  m.d.AnswerMessageBox();
  auto r = m.d.WaitForExit();
  EXPECT_EQ(r.exitCode, 1);
}

TEST_F(MosaicRun, ExitDuringALoadLetsTheWorkerEndOnItsOwn) {
  Mosaic m(run);
  m.Open();
  m.HoldMutex();
  m.Press(kContinue);
  m.Choose({names[0], names[1], names[2]});
  m.d.WaitIdle(5000);
  const TID worker = m.object()->WorkerThreadOf();
  ASSERT_TRUE(m.d.ChooseMenuItem(run.MainWindow(), 108));
  m.d.WaitIdle(5000);
  m.ReleaseMutex();
  auto r = m.d.WaitForExit();
  EXPECT_TRUE(r.ended);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.forced) << m.d.LayerLog();
  EXPECT_TRUE(r.threadsLeft.empty());
  EXPECT_TRUE(m.WorkerEnded(worker));
}

}  // namespace
