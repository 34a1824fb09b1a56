// PNG and VICAR files through the program: an image saved with its notes, label text, boxes and
// signature comes back whole through View Port; the VICAR frame in both invert settings; the
// PNG suite's images shown or refused; a failing save that keeps the earlier file; and the
// clipboard's copy of an image.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>

#include "formats/import_exporter.h"
#include "formats/pngproc.h"
#include "formats/telescop.h"
#include "platform/clipboard/clipboard_internal.h"
#include "platform/fs/file.h"
#include "platform/gpi/gpi_testing.h"
#include "platform/os2.h"
#include "shell/process.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"
#include "support/load_helpers.h"
#include "support/main_window_access.h"
#include "support/program.h"
#include "support/window_thread.h"
#include "tests/formats/png_test_support.h"
#include "viewer/image.h"
#include "viewer/notebook_pages.h"

namespace {

using Access = uiApplicationWindowTestAccess;
using png_test::Bytes;
namespace fs = std::filesystem;

const std::string kData = TAVENO_DATA_DIR;

// The chunks of a PNG file in order: type and data.
std::vector<std::pair<std::string, std::string>> ChunksOf(const std::string& file) {
  std::vector<std::pair<std::string, std::string>> chunks;
  for (size_t p = 8; p + 12 <= file.size();) {
    const auto* b = reinterpret_cast<const unsigned char*>(file.data() + p);
    const size_t length = (size_t{b[0]} << 24) | (size_t{b[1]} << 16) | (size_t{b[2]} << 8) | b[3];
    if (p + 12 + length > file.size()) break;
    chunks.emplace_back(file.substr(p + 4, 4), file.substr(p + 8, length));
    p += 12 + length;
  }
  return chunks;
}

// The tEXt chunks of a PNG file, keyword to value, as libpng reads them.
std::map<std::string, std::string> TextsOf(const std::string& path) {
  std::map<std::string, std::string> texts;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return texts;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_info(png, info);
    png_textp text = nullptr;
    int n = png_get_text(png, info, &text, nullptr);
    for (int i = 0; i < n; ++i) texts[text[i].key] = std::string(text[i].text, text[i].text_length);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return texts;
}

// The rows of an image window's pixel buffer, each `width` bytes (the stride's padding dropped).
std::string RowsOf(const ImageWindow& window) {
  std::string rows;
  for (LONG r = 0; r < window.ImageHeightOf(); ++r)
    rows.append(reinterpret_cast<const char*>(window.PixelsOf()) + size_t(r) * size_t(window.RowStrideOf()),
                size_t(window.ImageWidthOf()));
  return rows;
}

std::string Reversed(const std::string& rows, size_t width) {
  std::string out;
  for (size_t at = rows.size(); at >= width; at -= width) out += rows.substr(at - width, width);
  return out;
}

struct Box {
  char letter;
  ULONG width, height, x, y;
};

class PngFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    run = std::make_unique<test::ProgramRun>();
    main = run->MainWindow();
    w = dynamic_cast<uiApplicationWindow*>(IWindow::windowWithHandle(main));
    pTavenoConfiguration->SetTempWorkFileLocation(run->dir().path().c_str());
    pTavenoConfiguration->SetInvertAllImages(0);
  }
  void TearDown() override {
    pl::fault::ClearWriteFault();
    auto r = run->Exit();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_FALSE(r.forced) << d().LayerLog();
  }
  pl::testdrv::Driver& d() { return run->driver(); }

  // Opens `target` (linked under `name` in the test's directory, unless it is there already)
  // through View Port into the lowest free slot; the slot, or -1 when the load failed.
  int Open(const std::string& name, const std::string& target = "") {
    const std::string path = run->dir().file(name);
    if (!target.empty()) {
      fs::remove(path);
      fs::create_symlink(target, path);
    }
    Access::ChosenFile(*w) = path.c_str();
    Access::SlotIndex(*w) = 0;
    WinPostMsg(main, WM_USER_START_PROCESSING, 0, 0);
    d().WaitIdle();
    for (int slot = 0; slot < 16; ++slot)
      if (Access::Slot(*w, slot).ulStatus == TELESCOPE_IN_USE && Access::Slot(*w, slot).szFileName == path) return slot;
    return -1;
  }
  void Close(int slot) {
    WinPostMsg(main, WM_USER_CLOSE_IMAGE, 0, MPFROMP(Access::Slot(*w, slot).pTelescope));
    d().WaitIdle();
  }
  Telescope* TelescopeOf(int slot) { return Access::Slot(*w, slot).pTelescope; }
  ImageWindow* WindowOf(int slot) { return TelescopeOf(slot)->ImageWindowOf(); }
  std::string InformationText() { return d().Text(d().FindById(1003, main)); }

  LONG Save(int slot, const std::string& path) { return test::SaveAsPng(TelescopeOf(slot), path); }
  void AddBoxes(int slot, const std::string& records) {
    std::string text = records;
    test::OnThreadOf(TelescopeOf(slot), [&] { WindowOf(slot)->StoreNotationBoxesParameters(text.data()); });
  }
  std::vector<Box> BoxesOf(int slot) {
    std::vector<Box> boxes;
    ImageWindow* window = WindowOf(slot);
    for (LONG i = 0; i <= window->LastElementIndexOf(); ++i) {
      const IMAGE_FILTER_REQUEST& e = window->ElementTableOf()[i];
      if (e.bOperation == NOTATION_BOX_ELEMENT)
        boxes.push_back({e.chNotation, e.ulRegionWidth, e.ulRegionHeight, e.ulRegionX, e.ulRegionY});
    }
    return boxes;
  }

  std::unique_ptr<test::ProgramRun> run;
  HWND main = 0;
  uiApplicationWindow* w = nullptr;
};

void ExpectSameBoxes(const std::vector<Box>& got, const std::vector<Box>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].letter, want[i].letter);
    EXPECT_EQ(got[i].width, want[i].width);
    EXPECT_EQ(got[i].height, want[i].height);
    EXPECT_EQ(got[i].x, want[i].x);
    EXPECT_EQ(got[i].y, want[i].y);
  }
}

// The archive frame with notes, its label, three boxes and inverted rows, saved and opened
// again: 800 pels wide (its 36 suffix bytes are not taken from the saved label), its pixels,
// texts and boxes back, in file order.
TEST_F(PngFiles, ASavedImageComesBackThroughViewPort) {
  pTavenoConfiguration->SetInvertAllImages(1);
  const int first = Open("frame.img", kData + "/voyager/c4369805.img");
  ASSERT_EQ(first, 0);
  ImageWindow* shown = WindowOf(first);
  ASSERT_EQ(shown->ImageWidthOf(), 800);
  ASSERT_EQ(shown->InvertFlagOf(), 1);
  char note[] = "\r\nNotation [A] : \r\nCrater rim, bright limb";
  WinPostMsg(TelescopeOf(first)->handle(), WM_USER_ADD_NOTATION_TEXT, 0, MPFROMP(note));
  d().WaitIdle();
  // Stored letters, one below the letters shown; an entry of another kind between them.
  AddBoxes(first, "@ 0040 0030 0100 0200");
  shown->ElementTableOf()[1].bOperation = 3;
  AddBoxes(first, "A 0012 0034 0056 0078B 0700 0010 0000 0790");
  const std::vector<Box> boxes = {{'@', 40, 30, 100, 200}, {'A', 12, 34, 56, 78}, {'B', 700, 10, 0, 790}};
  ExpectSameBoxes(BoxesOf(first), boxes);
  const std::string pixels = RowsOf(*shown);
  const std::string notes = TelescopeOf(first)->NotesPageOf()->TextOf().c_str();
  const std::string label = TelescopeOf(first)->StatisticsPageOf()->TextOf().c_str();
  const size_t suffix = label.find("LINE_SUFFIX_BYTES");
  ASSERT_NE(suffix, std::string::npos);
  EXPECT_EQ(label.substr(suffix, 36), "LINE_SUFFIX_BYTES               = 36");

  const std::string saved = run->dir().file("frame.PNG");
  ASSERT_EQ(Save(first, saved), 0);

  // The file as libpng reads it: grey 8-bit, the four texts in their order, then the image.
  const std::string bytes = test::ReadFile(saved);
  std::vector<std::string> order;
  for (const auto& [type, data] : ChunksOf(bytes)) {
    const std::string item = type == "tEXt" ? data.substr(0, data.find('\0')) : type;
    if (item != "IDAT" || order.empty() || order.back() != "IDAT") order.push_back(item);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"IHDR", "SIGNATURE", "USER_NOTES", "TAVENO_NOTATION_BOX", "PROLOG", "IDAT", "IEND"}));
  const auto texts = TextsOf(saved);
  EXPECT_EQ(texts.at("SIGNATURE"), "YTVNOv2xx");
  EXPECT_EQ(texts.at("USER_NOTES"), notes);
  EXPECT_EQ(texts.at("TAVENO_NOTATION_BOX"), "@ 0040 0030 0100 0200A 0012 0034 0056 0078B 0700 0010 0000 0790");
  EXPECT_EQ(texts.at("PROLOG"), label);
  const png_test::Reference decoded = png_test::LibpngDecode(saved);
  ASSERT_TRUE(decoded.ok);
  EXPECT_EQ(decoded.width, 800u);
  EXPECT_EQ(decoded.height, 800u);
  EXPECT_EQ(decoded.depth, 8);
  EXPECT_EQ(decoded.colorType, PNG_COLOR_TYPE_GRAY);
  EXPECT_TRUE(std::string(decoded.pixels.begin(), decoded.pixels.end()) == pixels);

  // Opened again, with the invert setting still on.
  const int again = Open("frame.PNG");
  ASSERT_EQ(again, 1);
  ImageWindow* reloaded = WindowOf(again);
  EXPECT_EQ(reloaded->ImageWidthOf(), 800);
  EXPECT_EQ(reloaded->ImageHeightOf(), 800);
  EXPECT_EQ(reloaded->InvertFlagOf(), 0);
  EXPECT_TRUE(RowsOf(*reloaded) == pixels);
  EXPECT_EQ(std::string(TelescopeOf(again)->NotesPageOf()->TextOf().c_str()), notes);
  EXPECT_EQ(std::string(TelescopeOf(again)->StatisticsPageOf()->TextOf().c_str()), label);
  ExpectSameBoxes(BoxesOf(again), boxes);
  EXPECT_EQ(reloaded->NotationLetterOf(), 'C');  // the next box is shown as D
  EXPECT_EQ(reloaded->ElementTableOf()[0].ulWidth, 800u);
  // The fourth text loader removed the text file.
  EXPECT_FALSE(fs::exists(run->dir().file("temptext")));
}

// c4369805.vic holds exactly the pixels of c4369805.raw; without inversion the first record is
// the buffer's first row, with it the last.
TEST_F(PngFiles, TheVicarFrameOpensInBothInvertSettings) {
  const std::string raw = test::ReadFile(kData + "/voyager/c4369805.raw");
  ASSERT_EQ(raw.size(), 640000u);
  for (int invert : {0, 1}) {
    SCOPED_TRACE(invert);
    pTavenoConfiguration->SetInvertAllImages(invert);
    const int slot = Open("frame.vic", kData + "/voyager/c4369805.vic");
    ASSERT_GE(slot, 0) << InformationText();
    ImageWindow* window = WindowOf(slot);
    ASSERT_EQ(window->ImageWidthOf(), 800);
    ASSERT_EQ(window->ImageHeightOf(), 800);
    EXPECT_EQ(window->InvertFlagOf(), invert);
    EXPECT_TRUE(RowsOf(*window) == (invert ? Reversed(raw, 800) : raw));
    const std::string label = TelescopeOf(slot)->StatisticsPageOf()->TextOf().c_str();
    EXPECT_EQ(label.substr(0, 100), std::string("LBLSIZE= 800").append(87, ' ') + "\n");
    EXPECT_NE(label.find("NBB= 0"), std::string::npos);
    Close(slot);
  }
}

// The grey and palette images of 8 bits or less show the decoder's rows (indices, low depths
// scaled to 0..255), padded with zeros to multiples of 4; the others are refused.
TEST_F(PngFiles, ThePngSuiteOpensOrIsRefused) {
  int shown = 0, refused = 0;
  test::EventCounter invalid(WM_USER_INVALID_IMAGE_FORMAT);
  invalid.handleEventsFor(main);
  for (const auto& entry : fs::directory_iterator(kData + "/png/suite")) {
    if (entry.path().extension() != ".png") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const png_test::Reference ref = png_test::LibpngDecode(entry.path().string());
    ASSERT_TRUE(ref.ok);
    const bool accepted = (ref.colorType == PNG_COLOR_TYPE_GRAY || ref.colorType == PNG_COLOR_TYPE_PALETTE) && ref.depth <= 8;
    const int before = invalid.count;
    const int slot = Open(name, entry.path().string());
    if (!accepted) {
      EXPECT_EQ(slot, -1);
      EXPECT_EQ(invalid.count, before + 1);  // "Invalid IMAGE File Format"
      ++refused;
      continue;
    }
    ++shown;
    ASSERT_GE(slot, 0) << InformationText();
    ImageWindow* window = WindowOf(slot);
    const size_t width = (ref.width + 3) / 4 * 4, rows = (ref.height + 3) / 4 * 4;
    ASSERT_EQ(size_t(window->ImageWidthOf()), width);
    ASSERT_EQ(size_t(window->ImageHeightOf()), rows);
    std::string expected(width * rows, '\0');
    for (size_t r = 0; r < ref.height; ++r)
      expected.replace(r * width, ref.width, reinterpret_cast<const char*>(ref.pixels.data()) + r * ref.width, ref.width);
    EXPECT_TRUE(RowsOf(*window) == expected);
    Close(slot);
  }
  invalid.stopHandlingEventsFor(main);
  EXPECT_GT(shown, 10);
  EXPECT_GT(refused, 10);
}

// A file that carries this system's signature keeps its rows in file order whatever the
// invert setting (whether its value says Y or N); a PNG file from elsewhere follows the setting.
TEST_F(PngFiles, TheSignatureKeepsTheFileOrder) {
  pTavenoConfiguration->SetInvertAllImages(1);
  Bytes pixels(8 * 8);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 3);
  const std::string rows(pixels.begin(), pixels.end());
  png_test::LibpngEncode(run->dir().file("foreign.png"), 8, 8, PNG_COLOR_TYPE_GRAY, pixels, false);
  // The same image with a SIGNATURE text whose value says the rows were not inverted.
  Bytes own = png_test::ReadFileBytes(run->dir().file("foreign.png"));
  const Bytes text = png_test::BuildPng({png_test::Text("tEXt", "SIGNATURE", "NTVNOv2xx")}, false);
  own.insert(own.begin() + 8 + 25, text.begin(), text.end());  // after IHDR
  png_test::WriteFileBytes(run->dir().file("own.png"), own);
  struct Row {
    const char* file;
    LONG inverted;
  };
  for (const Row& row : {Row{"own.png", 0}, Row{"foreign.png", 1}}) {
    SCOPED_TRACE(row.file);
    const int slot = Open(row.file);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(WindowOf(slot)->InvertFlagOf(), row.inverted);
    EXPECT_TRUE(RowsOf(*WindowOf(slot)) == (row.inverted ? Reversed(rows, 8) : rows));
    Close(slot);
  }
}

// A PNG load that ends before the signature query (here: an RGB image, refused after its
// decode) removes the text file the decode filled, so that no later load reads its texts.
TEST_F(PngFiles, ARefusedPngLeavesNoTexts) {
  const Bytes rgb(4 * 4 * 3, 7);
  png_test::LibpngEncode(run->dir().file("colour.png"), 4, 4, PNG_COLOR_TYPE_RGB, rgb, false);
  Bytes file = png_test::ReadFileBytes(run->dir().file("colour.png"));
  const Bytes text = png_test::BuildPng({png_test::Text("tEXt", "SIGNATURE", "YTVNOv2xx")}, false);
  file.insert(file.begin() + 8 + 25, text.begin(), text.end());
  png_test::WriteFileBytes(run->dir().file("colour.png"), file);
  EXPECT_EQ(Open("colour.png"), -1);
  EXPECT_FALSE(fs::exists(run->dir().file("temptext")));
}

// Box values that do not fit four characters (a box dragged past the window's left edge, a
// value of 10000 or more) are clamped, so that every record keeps its 21 characters.
TEST_F(PngFiles, BoxValuesAreClampedToTheirRecord) {
  const int slot = Open("frame.img", kData + "/voyager/c4369805.img");
  ASSERT_EQ(slot, 0);
  AddBoxes(slot, "@ 0001 0002 0003 0004A 0005 0006 0007 0008");
  IMAGE_FILTER_REQUEST& first = WindowOf(slot)->ElementTableOf()[0];
  first.ulRegionWidth = 12345;
  first.ulRegionX = static_cast<ULONG>(-1500);
  first.ulRegionY = static_cast<ULONG>(-12);
  const std::string path = run->dir().file("boxes.png");
  ASSERT_EQ(Save(slot, path), 0);
  EXPECT_EQ(TextsOf(path).at("TAVENO_NOTATION_BOX"), "@ 9999 0002 -999 -012A 0005 0006 0007 0008");
  const int again = Open("boxes.png");
  ASSERT_EQ(again, 1);
  ExpectSameBoxes(BoxesOf(again), {{'@', 9999, 2, static_cast<ULONG>(-999), static_cast<ULONG>(-12)}, {'A', 5, 6, 7, 8}});
}

// A save whose writes fail (a full disk during the write or at the final close) answers
// RC_FILE_IO_ERROR, which the Save command reports as "Write error while creating IMAGE
// File:"; the file saved before under that name stays as it was.
TEST_F(PngFiles, AFailingSaveKeepsTheEarlierFile) {
  const int slot = Open("frame.img", kData + "/voyager/c4369805.img");
  ASSERT_EQ(slot, 0);
  const std::string path = run->dir().file("keep.png");
  ASSERT_EQ(Save(slot, path), 0);
  const std::string before = test::ReadFile(path);
  struct Row {
    const char* what;
    pl::fault::WriteFault fault;
  };
  const Row rows[] = {
      {"disk full after 1000 bytes", {"keep.png", 1000, false}},
      {"disk full after 70000 bytes", {"keep.png", 70000, false}},
      {"the close fails", {"keep.png", -1, true}},
  };
  AddBoxes(slot, "@ 0001 0002 0003 0004");  // the new file would differ
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    pl::fault::ArmWriteFault(row.fault);
    EXPECT_EQ(Save(slot, path), RC_FILE_IO_ERROR);
    pl::fault::ClearWriteFault();
    EXPECT_TRUE(test::ReadFile(path) == before);
  }
  // No half-written file is left beside it.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(run->dir().path())) files += e.path().filename().string().find("keep") != std::string::npos;
  EXPECT_EQ(files, 1u);
  // A file that cannot be created at all.
  EXPECT_EQ(Save(slot, run->dir().file("no/such/dir/x.png")), RC_OUTPUT_FILE_OPEN_ERROR);
}

// A save replaces a file whose name differs only in case, as creating a file does.
TEST_F(PngFiles, ASaveReplacesAFileNamedInAnotherCase) {
  const int slot = Open("frame.img", kData + "/voyager/c4369805.img");
  ASSERT_EQ(slot, 0);
  test::WriteFile(run->dir().file("SAVED.PNG"), "an older file");
  ASSERT_EQ(Save(slot, run->dir().file("saved.png")), 0);
  EXPECT_FALSE(fs::exists(run->dir().file("saved.png")));
  EXPECT_TRUE(png_test::LibpngDecode(run->dir().file("SAVED.PNG")).ok);
}

// The clipboard holds a copy of the image's bitmap: drawing into the image, another copy or the
// image's close leave it as it was taken.
TEST_F(PngFiles, TheClipboardHoldsACopyOfTheImage) {
  const int slot = Open("frame.img", kData + "/voyager/c4369805.img");
  ASSERT_EQ(slot, 0);
  ImageWindow* window = WindowOf(slot);
  const HPS hps = window->ImagePresentationSpace();
  const HBITMAP image = pl::gpi::testing::SelectedBitmap(hps);
  ASSERT_NE(image, 0u);
  const auto original = pl::gpi::testing::ReadBitmap(image);
  ASSERT_TRUE(original);
  auto copyToClipboard = [&] {
    test::OnThreadOf(TelescopeOf(slot), [&] {
      ImportExporter exporter(window);
      EXPECT_EQ(exporter.StoreImageInClipboard(image, window->handle()), 0);
    });
  };
  copyToClipboard();
  const HBITMAP first = pl::clipboard::CurrentBitmap();
  ASSERT_NE(first, 0u);
  EXPECT_NE(first, image);
  auto held = d().ClipboardBitmap();
  ASSERT_TRUE(held);
  EXPECT_EQ(held->cx, 800);
  EXPECT_EQ(held->cy, 800);
  EXPECT_TRUE(held->pels == original->pels);
  EXPECT_TRUE(held->table == original->table);

  test::OnThreadOf(TelescopeOf(slot), [&] {
    POINTL corner{0, 0};
    GpiMove(hps, &corner);
    POINTL opposite{399, 399};
    GpiSetColor(hps, 255);
    GpiBox(hps, DRO_FILL, &opposite, 0, 0);
  });
  EXPECT_FALSE(pl::gpi::testing::ReadBitmap(image)->pels == original->pels);
  EXPECT_TRUE(d().ClipboardBitmap()->pels == original->pels);

  // A second copy takes the place of the first, which the clipboard deletes.
  copyToClipboard();
  EXPECT_FALSE(pl::gpi::testing::ReadBitmap(first));
  const auto drawn = d().ClipboardBitmap();
  ASSERT_TRUE(drawn);
  EXPECT_FALSE(drawn->pels == original->pels);
  Close(slot);
  EXPECT_TRUE(d().ClipboardBitmap());
}

}  // namespace
