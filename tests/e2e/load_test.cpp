// Loading an image into its own window: the Voyager frame as an archive image, with an attached
// label and with detached labels; inversion; files that are not images or are damaged.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formats/png_test_support.h"
#include "platform/gpi/gpi_testing.h"
#include "shell/services/memmgr.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"
#include "support/load_helpers.h"

namespace {

const std::string kVoyager = std::string(TAVENO_DATA_DIR) + "/voyager/";

std::vector<std::string> RawRows() {
  std::string raw = test::ReadFile(kVoyager + "c4369805.raw");
  std::vector<std::string> rows;
  for (size_t r = 0; r < 800; ++r) rows.push_back(raw.substr(r * 800, 800));
  return rows;
}

// A detached-label pair made from the raw pixels: records of `recordBytes` (800 or more: the
// extra bytes of each record are 0x5A).
std::string MakeDetachedPair(const test::TempDir& dir, const std::string& name, int recordBytes) {
  std::string image = dir.file(name + ".img");
  std::ofstream out(image, std::ios::binary);
  for (const std::string& row : RawRows()) {
    out << row;
    out << std::string(size_t(recordBytes - 800), '\x5A');
  }
  out.close();
  test::WriteFile(dir.file(name + ".lbl"), "NJPL1I00PDS100000000 = SFDU_LABEL\r\nRECORD_BYTES = " +
                                               std::to_string(recordBytes) + "\r\nLINES = 800\r\nEND\r\n");
  return image;
}

class Load : public ::testing::Test {
 protected:
  void SetUp() override {
    run = std::make_unique<test::ProgramRun>();
    pTavenoConfiguration->SetTempWorkFileLocation(run->dir().path());
    recorder.handleEventsFor(run->MainWindow());
  }
  void TearDown() override {
    recorder.stopHandlingEventsFor(run->MainWindow());
    EXPECT_FALSE(run->Exit().forced);
  }
  std::unique_ptr<test::ProgramRun> run;
  test::EventRecorder recorder;
};

TEST_F(Load, TheVoyagerFrameInEachForm) {
  struct Row {
    const char* what;
    std::string path;
    bool invert;        // the setting
    bool rowsInverted;  // what the bitmap shows
    LONG width;
    int extraBytes;     // bytes after the 800 pixels of each row
    std::string caption;
  };
  const std::string voyagerCaption = "['\x10\x0f\x10\x10\x10\x10\x0f\x10\x10\x10'] [VOYAGER_1] [SATURN_ENCOUNTER]";
  const std::vector<Row> rows = {
      {"archive", kVoyager + "c4369805.imq", false, false, 800, 0, voyagerCaption},
      {"archive inverted", kVoyager + "c4369805.imq", true, true, 800, 0, voyagerCaption},
      {"attached label", kVoyager + "c4369805.img", false, false, 800, 0, voyagerCaption},
      {"attached label inverted", kVoyager + "c4369805.img", true, true, 800, 0, voyagerCaption},
      {"detached, 800-byte records", MakeDetachedPair(run->dir(), "d800", 800), false, false, 800, 0, "[Unknown Image ID]"},
      // The detached-label reader ignores inversion: rows in file order.
      {"detached, inverted setting", MakeDetachedPair(run->dir(), "d800i", 800), true, false, 800, 0, "[Unknown Image ID]"},
      {"detached, 801-byte records", MakeDetachedPair(run->dir(), "d801", 801), false, false, 804, 1, "[Unknown Image ID]"},
  };
  const auto raw = RawRows();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    pTavenoConfiguration->SetInvertAllImages(row.invert ? 1 : 0);
    recorder.clear();
    test::OpenIntoSlot(*run, row.path);
    ASSERT_EQ(test::SlotOf(*run, 0).ulStatus, TELESCOPE_IN_USE);
    ImageWindow* w = test::ImageWindowOf(*run, 0);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ImageWidthOf(), row.width);
    EXPECT_EQ(w->ImageHeightOf(), 800);
    auto shown = test::PixelRows(*w);
    int wrong = 0;
    for (int r = 0; r < 800; ++r) {
      const std::string& expected = raw[size_t(row.rowsInverted ? 799 - r : r)];
      if (shown[size_t(r)].substr(0, 800) != expected) ++wrong;
      if (row.extraBytes && shown[size_t(r)].substr(800) != std::string("\x5A\0\0\0", 4)) ++wrong;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(run->driver().Text(w->handle()), row.caption);
    EXPECT_TRUE(run->driver().IsMenuItemEnabled(run->MainWindow(), 100));  // LOAD_FINISHED came
    // Closing the window frees the slot (and deletes the window object).
    const HWND frame = w->handle();
    WinPostMsg(frame, WM_SYSCOMMAND, SC_CLOSE, 0);
    run->driver().WaitIdle();
    EXPECT_EQ(test::SlotOf(*run, 0).ulStatus, TELESCOPE_AVAILABLE);
    EXPECT_FALSE(WinIsWindow(0, frame));
  }
}

TEST_F(Load, BadFilesGiveTheirMessageAndFreeTheSlot) {
  const test::TempDir& dir = run->dir();
  auto write = [&](const std::string& name, const std::string& bytes) {
    test::WriteFile(dir.file(name), bytes);
    return dir.file(name);
  };
  auto label = [](const std::string& lines) { return "NJPL1I00PDS100673816 = SFDU_LABEL\r\n" + lines + "END\r\n"; };
  std::string imq = test::ReadFile(kVoyager + "c4369805.imq");
  std::string random(70000, '\0');
  for (size_t i = 0; i < random.size(); ++i) random[i] = static_cast<char>((i * 2654435761u) >> 13);
  struct Row {
    const char* what;
    std::string path;
    ULONG event;
  };
  const std::vector<Row> rows = {
      {"not a label at all", write("text.img", "just some text\nnothing more\n"), WM_USER_INVALID_IMAGE_FORMAT},
      {"record bytes 0", write("zero.img", label("RECORD_BYTES = 0\r\nLINES = 800\r\n")), WM_USER_INVALID_IMAGE_FORMAT},
      {"record bytes negative", write("neg.img", label("RECORD_BYTES = -836\r\nLINES = 800\r\n")), WM_USER_INVALID_IMAGE_FORMAT},
      {"record bytes huge", write("huge.img", label("RECORD_BYTES = 99999999\r\nLINES = 800\r\n")), WM_USER_INVALID_IMAGE_FORMAT},
      {"suffix as long as the record", write("suffix.img", label("RECORD_BYTES = 836\r\nLINES = 800\r\nLINE_SUFFIX_BYTES = 836\r\n")),
       WM_USER_INVALID_IMAGE_FORMAT},
      {"missing file", dir.file("nothing-here.img"), WM_USER_IMAGE_FILE_ERROR},
      {"truncated archive", write("cut.imq", imq.substr(0, imq.size() / 3)), WM_USER_VARIABLE_BLOCK_ERROR},
      {"random bytes as an archive", write("random.imq", random), WM_USER_VARIABLE_BLOCK_ERROR},
  };
  // A ".LBL" without RECORD_BYTES: the detached-label reader does not take it.
  write("nolen.lbl", "NJPL1I00PDS1 = SFDU_LABEL\r\nLINES = 800\r\nEND\r\n");
  std::vector<Row> all = rows;
  all.push_back({"label without record bytes", write("nolen.img", std::string(640000, '\1')), WM_USER_INVALID_IMAGE_FORMAT});
  for (const Row& row : all) {
    SCOPED_TRACE(row.what);
    recorder.clear();
    test::OpenIntoSlot(*run, row.path);
    auto events = recorder.events();
    auto has = [&](ULONG e) { return std::find(events.begin(), events.end(), e) != events.end(); };
    EXPECT_TRUE(has(row.event));
    EXPECT_TRUE(has(WM_USER_LOAD_FAILED));
    EXPECT_TRUE(has(WM_USER_LOAD_FINISHED));
    EXPECT_EQ(test::SlotOf(*run, 0).ulStatus, TELESCOPE_AVAILABLE);
    EXPECT_EQ(test::SlotOf(*run, 0).hwndImageWindow, 0u);
    EXPECT_EQ(test::ImageWindowOf(*run, 0), nullptr);
    EXPECT_EQ(run->driver().FindById(1002), 0u);  // the failed load's window is gone
  }
}

TEST_F(Load, ALabelledFileCutShortShowsTheRowsItHas) {
  std::string img = test::ReadFile(kVoyager + "c4369805.img");
  const size_t keep = 6 * 836 + 400 * 836;  // the label records and the first 400 image rows
  std::string path = run->dir().file("short.img");
  test::WriteFile(path, img.substr(0, keep));
  test::OpenIntoSlot(*run, path);
  ASSERT_EQ(test::SlotOf(*run, 0).ulStatus, TELESCOPE_IN_USE);
  auto shown = test::PixelRows(*test::ImageWindowOf(*run, 0));
  const auto raw = RawRows();
  EXPECT_EQ(shown[0], raw[0]);
  EXPECT_EQ(shown[399], raw[399]);
  EXPECT_EQ(shown[400], std::string(800, '\0'));
  EXPECT_EQ(shown[799], std::string(800, '\0'));
}

// Keeps what the information area shows when a failed load ends, before its clearing event runs.
class AreaAtLoadEnd : public IHandler {
 public:
  explicit AreaAtLoadEnd(HWND area) : area_(area) {}
  Boolean dispatchHandlerEvent(IEvent& e) override {
    if (e.eventId() == WM_USER_LOAD_FAILED || e.eventId() == WM_USER_LOAD_FINISHED) {
      char text[256] = {};
      WinQueryWindowText(area_, sizeof text, text);
      std::lock_guard<std::mutex> lock(mutex_);
      if (shown_.empty()) shown_ = text;
    }
    return false;
  }
  std::string shown() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string s = shown_;
    shown_.clear();
    return s;
  }

 private:
  HWND area_;
  std::mutex mutex_;
  std::string shown_;
};

// Each load the buffer pool cannot hold ends with its message in the information area: three
// 4000 x 4000 images take three of the four largest blocks, and a fourth finds none for its
// transfer; with a kind of block all taken, the load that needs one is refused the same way.
TEST_F(Load, ALoadThePoolCannotHoldIsTold) {
  const test::TempDir& dir = run->dir();
  {
    std::ofstream out(dir.file("big.img"), std::ios::binary);
    out << std::string(size_t{4000} * 4000, '\x40');
  }
  test::WriteFile(dir.file("big.lbl"), "NJPL1I00PDS100000000 = SFDU_LABEL\r\nRECORD_BYTES = 4000\r\nLINES = 4000\r\nEND\r\n");
  png_test::LibpngEncode(dir.file("big.png"), 4000, 4000, 0, png_test::Bytes(size_t{4000} * 4000, 0x40), false, 1);
  png_test::LibpngEncode(dir.file("small.png"), 8, 8, 0, png_test::Bytes(64, 0x40), false);
  auto& main = test::MainWindowObject(*run);
  const HWND area = uiApplicationWindowTestAccess::InformationArea(main).handle();
  AreaAtLoadEnd atEnd(area);
  atEnd.handleEventsFor(&main);
  const std::string noImageMemory = MessageTable[MSG_NO_IMAGE_MEMORY];
  auto expectRefused = [&](int slot, ULONG event, const std::string& message) {
    auto events = recorder.events();
    EXPECT_NE(std::find(events.begin(), events.end(), event), events.end());
    EXPECT_EQ(atEnd.shown(), message);
    EXPECT_EQ(test::SlotOf(*run, slot).ulStatus, TELESCOPE_AVAILABLE);
    EXPECT_EQ(test::ImageWindowOf(*run, slot), nullptr);
  };

  for (const char* name : {"big.img", "big.png"}) {
    SCOPED_TRACE(name);
    for (int i = 0; i < 3; ++i) test::OpenIntoSlot(*run, dir.file(name));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(test::SlotOf(*run, i).ulStatus, TELESCOPE_IN_USE);
    recorder.clear();
    atEnd.shown();
    test::OpenIntoSlot(*run, dir.file(name));
    expectRefused(3, WM_USER_NO_IMAGE_MEMORY, noImageMemory);
    EXPECT_EQ(run->driver().Text(area), noImageMemory);  // no clearing event follows a pixel-stage failure
    for (int i = 0; i < 3; ++i) {
      WinPostMsg(test::ImageWindowOf(*run, i)->handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
      run->driver().WaitIdle();
    }
  }

  struct Row {
    const char* what;
    ALLOCATION_TYPE taken;  // every block of this kind is in use
    const char* file;
    ULONG event;
    MESSAGE_ID message;
  };
  const Row rows[] = {
      {"pixel buffers", ALLOC_IMAGE_BITMAP, "small.png", WM_USER_NO_IMAGE_MEMORY, MSG_NO_IMAGE_MEMORY},
      {"bitmap headers", ALLOC_BITMAP_INFO, "small.png", WM_USER_NO_IMAGE_MEMORY, MSG_NO_IMAGE_MEMORY},
      {"PNG text buffers", ALLOC_PNG_TEXT, "small.png", WM_USER_IMAGE_BUFFER_ERROR, MSG_BUFFER_ALLOCATION_ERROR},
      // The PNG reader needs its record; no other reader takes the file.
      {"PNG records", ALLOC_PNG_INTERFACE, "small.png", WM_USER_INVALID_IMAGE_FORMAT, MSG_INVALID_IMAGE_FORMAT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<void*> held;
    while (void* block = pMemoryManager->AllocateMemoryBlock(row.taken, 1)) held.push_back(block);
    ASSERT_FALSE(held.empty());
    recorder.clear();
    atEnd.shown();
    test::OpenIntoSlot(*run, dir.file(row.file));
    expectRefused(0, row.event, MessageTable[row.message]);
    for (void* block : held) pMemoryManager->DeallocateMemoryBlock(block);
    // With the blocks back the same file loads.
    test::OpenIntoSlot(*run, dir.file(row.file));
    ASSERT_EQ(test::SlotOf(*run, 0).ulStatus, TELESCOPE_IN_USE);
    WinPostMsg(test::ImageWindowOf(*run, 0)->handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    run->driver().WaitIdle();
  }
  atEnd.stopHandlingEventsFor(&main);
}

// The Voyager frame with label lines replaced: "KEY = value", padded with blanks to the length
// of the line it replaces, so the label records keep their size.
std::string VoyagerWithLabelValues(const std::vector<std::pair<std::string, std::string>>& values) {
  std::string img = test::ReadFile(kVoyager + "c4369805.img");
  for (const auto& [key, value] : values) {
    const size_t start = img.find(key + " ");
    const size_t end = img.find('\r', start);
    std::string line = key + " = " + value;
    EXPECT_LE(line.size(), end - start) << key;
    line.resize(end - start, ' ');
    img.replace(start, end - start, line);
  }
  return img;
}

// The caption is the label's identification, cut to 69 characters when it is longer than 70.
TEST_F(Load, TheCaptionIsCutAfter69Characters) {
  struct Row {
    size_t spacecraftLength;  // the caption is 50 characters and this one
    size_t captionLength;
  };
  const Row rows[] = {{20, 70}, {21, 69}, {26, 69}, {5, 55}};
  const std::string id(26, 'I');
  for (const Row& row : rows) {
    SCOPED_TRACE(row.spacecraftLength);
    const std::string spacecraft(row.spacecraftLength, 'S');
    const std::string path = run->dir().file("caption.img");
    test::WriteFile(path, VoyagerWithLabelValues({{"IMAGE_ID", id}, {"SPACECRAFT_NAME", spacecraft}}));
    test::OpenIntoSlot(*run, path);
    ImageWindow* w = test::ImageWindowOf(*run, 0);
    ASSERT_NE(w, nullptr);
    const std::string whole = "[" + id + "] [" + spacecraft + "] [SATURN_ENCOUNTER]";
    EXPECT_EQ(run->driver().Text(w->handle()), whole.substr(0, row.captionLength));
    WinPostMsg(w->handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    run->driver().WaitIdle();
  }
}

// Who am I: the slot object shows "File:  " and the image's path in the information area.
TEST_F(Load, WhoAmIShowsTheFileName) {
  const std::string path = kVoyager + "c4369805.img";
  test::OpenIntoSlot(*run, path);
  ASSERT_NE(test::ImageWindowOf(*run, 0), nullptr);
  auto& main = test::MainWindowObject(*run);
  WinPostMsg(test::SlotOf(*run, 0).pTelescope->handle(), WM_USER_WHO_AM_I, 0, 0);
  run->driver().WaitIdle();
  EXPECT_EQ(run->driver().Text(uiApplicationWindowTestAccess::InformationArea(main).handle()), "File:  " + path);
}

// What the window shows is the file's pixels: its client area, from the lower-left corner, holds
// the image's rows from the bottom one, grey for grey, as far as the window reaches.
TEST_F(Load, TheWindowShowsTheFilesPixels) {
  test::OpenIntoSlot(*run, kVoyager + "c4369805.img");
  ImageWindow* w = test::ImageWindowOf(*run, 0);
  ASSERT_NE(w, nullptr);
  auto& d = run->driver();
  auto frame = d.Info(w->handle());
  ASSERT_TRUE(frame);
  BOX box;
  w->ClientRegion(box);
  const LONG width = box[2] - box[0], height = box[3] - box[1];
  ASSERT_GT(width, 400);
  ASSERT_GT(height, 400);
  const auto raw = RawRows();
  int wrong = 0;
  for (LONG y = 0; y < height; ++y)
    for (LONG x = 0; x < width; ++x) {
      const uint8_t v = static_cast<uint8_t>(raw[size_t(y)][size_t(x)]);
      const uint32_t grey = (uint32_t{v} << 16) | (uint32_t{v} << 8) | v;
      if (d.PixelAt(frame->rect.x + box[0] + x, frame->rect.y + box[1] + y) != grey) ++wrong;
    }
  EXPECT_EQ(wrong, 0) << "of " << width << " x " << height;
}

// Any paint of an image window clears the information area (a message of the load goes).
TEST_F(Load, PaintingAnImageClearsTheInformationArea) {
  test::OpenIntoSlot(*run, kVoyager + "c4369805.img");
  ImageWindow* w = test::ImageWindowOf(*run, 0);
  ASSERT_NE(w, nullptr);
  auto& main = test::MainWindowObject(*run);
  const HWND area = uiApplicationWindowTestAccess::InformationArea(main).handle();
  WinSetWindowText(area, "left from before");
  run->driver().WaitIdle();
  ASSERT_EQ(run->driver().Text(area), "left from before");
  WinInvalidateRect(w->handle(), nullptr, FALSE);
  run->driver().WaitIdle();
  EXPECT_EQ(run->driver().Text(area), " ");
}

// The notebook's reduced copy: every dx-th column and dy-th row (dx, dy the window's image size,
// rows and records padded to multiples of 4, over the page's 240 x 240 box, rounded up so that
// the copy fits the box, at least 1), its width and height cut down to multiples of 4.
TEST_F(Load, TheReducedCopyTakesEveryNthPixel) {
  struct Row {
    LONG width, height;  // the file's
    int32_t reducedWidth, reducedHeight;
    LONG dx, dy;
  };
  const Row rows[] = {
      {800, 800, 200, 200, 4, 4},
      {450, 300, 224, 148, 2, 2},  // records of 452 bytes: 226 columns, cut to 224
      {1000, 100, 200, 100, 5, 1},
      {2000, 30, 220, 32, 9, 1},   // 32 rows in the window, all within the box: every row
      {960, 963, 240, 192, 4, 5},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.width) + " x " + std::to_string(row.height));
    png_test::Bytes pixels(size_t(row.width) * size_t(row.height));
    for (LONG y = 0; y < row.height; ++y)
      for (LONG x = 0; x < row.width; ++x) pixels[size_t(y) * size_t(row.width) + size_t(x)] = uint8_t(x * 7 + y * 13);
    const std::string path = run->dir().file("reduce.png");
    png_test::LibpngEncode(path, uint32_t(row.width), uint32_t(row.height), 0, pixels, false);
    test::OpenIntoSlot(*run, path);
    ImageWindow* w = test::ImageWindowOf(*run, 0);
    ASSERT_NE(w, nullptr);
    auto reduced = pl::gpi::testing::ReadBitmap(pl::gpi::testing::SelectedBitmap(w->ReducedImagePresentationSpace()));
    ASSERT_TRUE(reduced);
    EXPECT_EQ(reduced->cx, row.reducedWidth);
    EXPECT_EQ(reduced->cy, row.reducedHeight);
    int wrong = 0;
    for (int32_t r = 0; r < reduced->cy; ++r)
      for (int32_t c = 0; c < reduced->cx; ++c)
        if (r * row.dy < row.height && c * row.dx < row.width &&
            reduced->pels[size_t(r) * size_t(reduced->cx) + size_t(c)] !=
                pixels[size_t(r * row.dy) * size_t(row.width) + size_t(c * row.dx)])
          ++wrong;
    EXPECT_EQ(wrong, 0);
    WinPostMsg(w->handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    run->driver().WaitIdle();
  }
}

}  // namespace
