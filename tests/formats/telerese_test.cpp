// The VICAR reader on labels made for each rule and on damaged ones, and the PNG reader on
// files of odd widths, this system's own files, refused kinds and an empty pool.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/pngproc.h"
#include "formats/reader_test_support.h"
#include "formats/telerese.h"
#include "shell/services/memmgr.h"
#include "shell/services/taveno.h"
#include "tests/formats/png_test_support.h"

namespace reader_test {
namespace {

// The outcome of one load. The -1 defaults mark values not reached, since 0 is a real answer for
// both firstPixel and prefix. After a refusal these three fields and pixels keep their defaults.
struct Loaded {
  bool recognised = false;
  LONG recordBytes = 0, rows = 0;
  std::vector<std::string> records;
  int64_t firstPixel = -1;
  LONG prefix = -1;
  LONG result = -1;
  std::string pixels;
};

// Drives either reader through the same sequence: ObjectIdentified first, then the offset and
// prefix, then RetrieveImage into a block sized from the reader's own answers. A refusal returns
// before the pixel calls, because rows and row bytes mean nothing then.
template <typename Reader>
Loaded Load(Reader& reader, const std::string& path, bool withLabel, bool invert) {
  Loaded loaded;
  File file = OpenForReading(path);
  if (!file) {
    ADD_FAILURE() << "cannot open " << path;
    return loaded;
  }
  // The buffer starts as zeros and goes to the reader only when withLabel is set. Without it the
  // reader gets a null pointer and LabelRecords works on the untouched zeros.
  std::vector<char> label(LABEL_BUFFER_SIZE, '\0');
  loaded.recognised = reader.ObjectIdentified(file.get(), withLabel ? label.data() : nullptr, &loaded.recordBytes, &loaded.rows);
  loaded.records = LabelRecords(label.data());
  if (!loaded.recognised) return loaded;
  loaded.firstPixel = reader.FirstPixelOffsetOf();
  loaded.prefix = reader.LinePrefixBytesOf();
  // The block is sized by RowBytesOf, not by recordBytes, as the two can differ when a record has
  // a prefix. Both factors are widened before the multiplication, so the product is not formed in
  // LONG.
  size_t capacity = static_cast<size_t>(loaded.rows) * static_cast<size_t>(reader.RowBytesOf());
  // Bytes that RetrieveImage fails to write keep this filler, and the callers compare the whole
  // block, padding included, so a gap can show up.
  loaded.pixels.assign(capacity, '\x5A');
  LONG count = static_cast<LONG>(capacity);
  loaded.result = reader.RetrieveImage(loaded.pixels.data(), &count, invert);
  return loaded;
}

// A VICAR file: the label text, blank-padded to `labelSize` bytes when it is shorter, then
// `records` pattern records of `length` bytes (the binary label's and the image's).
std::string VicarFile(const std::string& label, size_t labelSize, int records, int length) {
  std::string file = label;
  // labelSize is the real extent of the label area and need not agree with the LBLSIZE in the
  // text, so a case can make them differ: a text claiming 5000 over 64 bytes of label and 16 of
  // records gives an 80-byte file. A longer text is not cut.
  if (file.size() < labelSize) file.resize(labelSize, ' ');
  return file + PatternRecords(records, length);
}

const char kStandard[] = "LBLSIZE=1024 FORMAT='BYTE' TYPE='IMAGE' RECSIZE=800 NL=800 NS=800 NLB=0 NBB=0";

// One file and what the reader should make of it. A refused case gives just the first three
// members, since Check stops before the sizes when recognised is false.
struct VicarCase {
  const char* why;
  std::string file;
  bool recognised;
  LONG recordBytes = 0, rows = 0;
  int64_t firstPixel = 0;
  LONG prefix = 0;
  std::vector<std::string> records = {};  // when given, the label text's records
};

// Writes the case's file, loads it with a fresh reader so that no state carries over from the case
// before, and compares the results. The path is the same for each case and its content is
// replaced.
void Check(const VicarCase& c, const test::TempDir& dir) {
  SCOPED_TRACE(c.why);
  const std::string path = dir.file("image.vic");
  test::WriteFile(path, c.file);
  TelescopeResolutionEnhancerTypeE reader(nullptr);
  Loaded loaded = Load(reader, path, true, false);
  ASSERT_EQ(loaded.recognised, c.recognised);
  // The label records are compared before the return for refused files, so a refused case could
  // list them too. Each expected text goes through Record to take the same form as the loaded
  // ones.
  if (!c.records.empty()) {
    std::vector<std::string> expected;
    for (const std::string& r : c.records) expected.push_back(Record(r));
    EXPECT_EQ(loaded.records, expected);
  }
  if (!c.recognised) return;
  EXPECT_EQ(loaded.recordBytes, c.recordBytes);
  EXPECT_EQ(loaded.rows, c.rows);
  EXPECT_EQ(loaded.firstPixel, c.firstPixel);
  EXPECT_EQ(loaded.prefix, c.prefix);
  ASSERT_EQ(loaded.result, RC_SUCCESS);
  // The pixel records start at the first pixel; each row drops the record's prefix.
  const int length = static_cast<int>(reader.RecordLengthOf());
  // Everything from the first pixel to the end of the file. The division below counts the whole
  // records in it, which can be fewer than the rows: with NL=3 and 8-byte records there are 24
  // bytes, so 3 records for 4 rows.
  const std::string pixels = c.file.substr(static_cast<size_t>(c.firstPixel));
  const Layout layout{length, 0, c.prefix, static_cast<int>(reader.RowBytesOf()), c.rows};
  // Comparing inside EXPECT_TRUE reports a mismatch as a plain false instead of printing the pixel
  // block, which is 640000 bytes for the standard label.
  EXPECT_TRUE(loaded.pixels == ExpectedRows(pixels, static_cast<int>(pixels.size()) / length, layout, false));
}

TEST(TelescopeResolutionEnhancerTypeE, ReadsLabelsAsTheyAreWritten) {
  // Expected record bytes and rows are RECSIZE and NL rounded up to multiples of 4, so RECSIZE=6
  // gives 8 and NL=3 gives 4. The first pixel lies at LBLSIZE + NLB * RECSIZE, as in 1024 + 2 *
  // 800 = 2624. Items placed after a label's end would change the rows if they were read: NL=99
  // would give 100 instead of 4. The text with a NUL needs its explicit length of 61, or the
  // string would stop at the NUL.
  const VicarCase cases[] = {
      {"the standard label: key, blank, value", VicarFile(kStandard, 1024, 800, 800), true, 800, 800, 1024, 0,
       {"LBLSIZE= 1024", "FORMAT= 'BYTE'", "TYPE= 'IMAGE'", "RECSIZE= 800", "NL= 800", "NS= 800", "NLB= 0", "NBB= 0"}},
      {"two binary label records put the first pixel at 2624",
       VicarFile("LBLSIZE=1024 FORMAT='BYTE' TYPE='IMAGE' RECSIZE=800 NL=8 NLB=2", 1024, 10, 800), true, 800, 8, 2624, 0},
      {"NBB=200 makes rows 200 bytes narrower than the records",
       VicarFile("LBLSIZE=100 FORMAT='BYTE' TYPE='IMAGE' RECSIZE=800 NL=4 NBB=200", 100, 4, 800), true, 800, 4, 100, 200,
       {"LBLSIZE= 100", "FORMAT= 'BYTE'", "TYPE= 'IMAGE'", "RECSIZE= 800", "NL= 4", "NBB= 200"}},
      {"a trailing run of blanks adds no record; CR LF ends the label",
       VicarFile("LBLSIZE=80  TYPE='IMAGE'   FORMAT='BYTE' RECSIZE=8 NL=3       \r\nNL=99", 80, 3, 8), true, 8, 4, 80, 0,
       {"LBLSIZE= 80", "TYPE= 'IMAGE'", "FORMAT= 'BYTE'", "RECSIZE= 8", "NL= 3"}},
      {"a NUL ends the label, blanks inside a key are dropped",
       VicarFile(std::string("LBLSIZE=64 N L = 4 RECSIZE=12 TYPE='IMAGE' FORMAT='BYTE'\0NL=9", 61), 64, 4, 12), true, 12, 4,
       64, 0},
      {"a label filling its size ends there: the digits of the first pixel are not its NL",
       "LBLSIZE=52 TYPE='IMAGE' FORMAT='BYTE' RECSIZE=6 NL=2" + std::string("777777xxxxxx"), true, 8, 4, 52, 0},
      {"a label larger than the label area is read as far as the area goes",
       VicarFile("LBLSIZE=20000 TYPE='IMAGE' FORMAT='BYTE' RECSIZE=16 NL=4", 20000, 4, 16), true, 16, 4, 20000, 0},
      {"a later item replaces an earlier one",
       VicarFile("LBLSIZE=80 TYPE='IMAGE' FORMAT='BYTE' RECSIZE=4 NL=9 NL=2", 80, 2, 4), true, 4, 4, 80, 0},
  };
  WithBufferPool([&] {
    test::TempDir dir;
    for (const VicarCase& c : cases) Check(c, dir);
  });
}

// Damaged or foreign labels are not recognised, and nothing the file says is allocated or read
// beyond the file.
TEST(TelescopeResolutionEnhancerTypeE, RefusesDamagedLabels) {
  // Puts a valid size, type and format in front of the items, so a refusal comes from the items
  // alone. With the default records the file is 200 + 4 * 16 = 264 bytes long.
  auto with = [](const std::string& items, int records = 4, int length = 16) {
    return VicarFile("LBLSIZE=200 TYPE='IMAGE' FORMAT='BYTE' " + items, 200, records, length);
  };
  // Several numbers are chosen to look valid once cut to 32 bits. 65536 * 65536 is 2^32 and would
  // wrap to 0, putting the first pixel right after the label, and 4294967312 is 2^32 + 16, which
  // would become the 16 that fits the file. The reader has to judge the full values.
  const VicarCase cases[] = {
      {"shorter than 48 bytes", "LBLSIZE=20 TYPE='IMAGE'", false},
      {"no LBLSIZE= at the start", " " + std::string(kStandard) + std::string(1024 + 800 * 8, ' '), false},
      {"a negative label size", VicarFile("LBLSIZE=-5 TYPE='IMAGE' FORMAT='BYTE' RECSIZE=4 NL=4", 64, 4, 4), false},
      {"a label size without digits", VicarFile("LBLSIZE=x TYPE='IMAGE' FORMAT='BYTE' RECSIZE=4 NL=4", 64, 4, 4), false},
      {"a label larger than the file", VicarFile("LBLSIZE=5000 TYPE='IMAGE' FORMAT='BYTE' RECSIZE=4 NL=4", 64, 4, 4), false},
      {"a label size past 64 bits",
       VicarFile("LBLSIZE=99999999999999999999999 TYPE='IMAGE' FORMAT='BYTE' RECSIZE=4 NL=4", 64, 4, 4), false},
      {"FORMAT='HALF'", VicarFile("LBLSIZE=100 TYPE='IMAGE' FORMAT='HALF' RECSIZE=16 NL=4", 100, 4, 16), false},
      {"no FORMAT item", VicarFile("LBLSIZE=100 TYPE='IMAGE' RECSIZE=16 NL=4", 100, 4, 16), false},
      {"TYPE='TABULAR'", VicarFile("LBLSIZE=100 TYPE='TABULAR' FORMAT='BYTE' RECSIZE=16 NL=4", 100, 4, 16), false},
      {"no NL", with("RECSIZE=16"), false},
      {"NL=0", with("RECSIZE=16 NL=0"), false},
      {"no RECSIZE", with("NL=4"), false},
      {"a negative NL", with("RECSIZE=16 NL=-4"), false},
      {"a prefix as long as the record", with("RECSIZE=16 NL=4 NBB=16"), false},
      {"a negative prefix", with("RECSIZE=16 NL=4 NBB=-1"), false},
      {"negative binary label lines", with("RECSIZE=16 NL=4 NLB=-1"), false},
      {"the first pixel record beyond the file", with("RECSIZE=16 NL=4 NLB=100000"), false},
      {"binary label lines whose product wraps 32 bits", with("RECSIZE=65536 NL=4 NLB=65536"), false},
      {"a record length past 32 bits", with("RECSIZE=4294967312 NL=4"), false},
      {"a record length past 64 bits", with("RECSIZE=999999999999999999999999 NL=4"), false},
      {"more rows than a pixel block holds", with("RECSIZE=16 NL=3000000000"), false},
      {"sizes only after the 99th record", [] {
         std::string items = "LBLSIZE=1000 TYPE='IMAGE' FORMAT='BYTE' ";
         // Three items and 97 fillers make 100 records, so RECSIZE and NL come 101st and 102nd.
         // They start at byte 428 of a 1000-byte label, so the record count is what keeps them
         // out, not the label size.
         for (int i = 0; i < 97; ++i) items += "K=1 ";
         return VicarFile(items + "RECSIZE=16 NL=4", 1000, 4, 16);
       }(), false},
      {"a label of nothing but its size", VicarFile("LBLSIZE=48", 48, 0, 0), false},
  };
  WithBufferPool([&] {
    test::TempDir dir;
    for (const VicarCase& c : cases) Check(c, dir);
  });
}

TEST(TelescopeResolutionEnhancerTypeE, KeepsKeysAndValuesWithinARecord) {
  const std::string longValue(150, 'v');
  const std::string file =
      VicarFile("LBLSIZE=400 TYPE='IMAGE' FORMAT='BYTE' RECSIZE=4 NL=4 COMMENT=" + longValue, 400, 4, 4);
  WithBufferPool([&] {
    test::TempDir dir;
    // The key, its equals sign and the blank take 9 characters of the 99, which leaves 90 for the
    // value. COMMENT stands last, and the sizes before it must still be read correctly.
    Check({"a value of 150 characters is cut to the record's 99", file, true, 4, 4, 400, 0,
           {"LBLSIZE= 400", "TYPE= 'IMAGE'", "FORMAT= 'BYTE'", "RECSIZE= 4", "NL= 4", "COMMENT= " + longValue.substr(0, 90)}},
          dir);
  });
}

TEST(TelescopeResolutionEnhancerTypeE, WithoutALabelTextNothingIsRecognised) {
  WithBufferPool([] {
    TelescopeResolutionEnhancerTypeE reader(nullptr);
    // The third argument makes Load pass a null label buffer, which this reader must answer with a
    // refusal. The PNG reader below is loaded the same way and does recognise its files.
    Loaded loaded = Load(reader, VoyagerFile("c4369805.vic"), false, false);
    EXPECT_FALSE(loaded.recognised);
  });
}

// ---------------------------------------------------------------------------------------------
// PNG.

using png_test::Bytes;

// Loads a PNG and then collects its texts and flags, which are asked for only after the file was
// recognised. A null output is skipped, and after a refusal the outputs keep whatever the caller
// had in them.
Loaded LoadPng(const std::string& path, bool invert, std::string* label = nullptr, std::string* notes = nullptr,
               std::string* boxes = nullptr, bool* signature = nullptr, bool* inverted = nullptr) {
  TelescopeResolutionEnhancerTypeF reader(nullptr, path.c_str(), pTavenoConfiguration->TempWorkFileLocationOf().str());
  Loaded loaded = Load(reader, path, false, invert);
  if (!loaded.recognised) return loaded;
  std::vector<char> labelText(LABEL_BUFFER_SIZE, '\0'), notesText(MAX_TEXT_LENGTH + 1, '\0'), boxText(4096, '\0');
  reader.LoadRetrievedText(labelText.data(), notesText.data(), boxText.data());
  IBase::Boolean flag = false;
  // Two separate answers: the return value says whether the signature was found, and the flag
  // comes back through the pointer.
  const bool located = reader.SignatureLocated(&flag);
  if (label) *label = labelText.data();
  if (notes) *notes = notesText.data();
  if (boxes) *boxes = boxText.data();
  if (signature) *signature = located;
  if (inverted) *inverted = flag;
  return loaded;
}

// Rows of one byte per pixel, each record padded with zeros to a multiple of 4.
TEST(TelescopeResolutionEnhancerTypeF, PadsRowsAndRowCounts) {
  struct Row {
    uint32_t width, height;
    LONG recordBytes, rows;
  };
  // Both dimensions round up to multiples of 4: 801 x 3 becomes 804 x 4 and 1 x 1 becomes 4 x 4,
  // while 8 x 8 stays as it is.
  const Row rows[] = {{801, 3, 804, 4}, {8, 8, 8, 8}, {1, 1, 4, 4}, {5000, 2, 5000, 4}};
  WithBufferPool([&] {
    png_test::WorkDirectory work;
    for (const Row& row : rows) {
      SCOPED_TRACE(row.width);
      Bytes pixels(size_t{row.width} * row.height);
      // Values run from 1 to 251, so a pixel is never mistaken for zero padding. The period of 251
      // does not divide these widths, so neighbouring rows differ: in the 801-wide image row 0
      // starts with 1 and row 1 with 49.
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i % 251 + 1);
      const std::string path = work.File("odd.png");
      png_test::LibpngEncode(path, row.width, row.height, PNG_COLOR_TYPE_GRAY, pixels, false);
      for (bool invert : {false, true}) {
        Loaded loaded = LoadPng(path, invert);
        ASSERT_TRUE(loaded.recognised);
        EXPECT_EQ(loaded.recordBytes, row.recordBytes);
        EXPECT_EQ(loaded.rows, row.rows);
        EXPECT_EQ(loaded.firstPixel, 0);
        ASSERT_EQ(loaded.result, RC_SUCCESS);
        const std::string records(pixels.begin(), pixels.end());
        // The source records are the bare pixels, 801 bytes apart, while the loaded rows are 804
        // apart. The layout therefore takes the unpadded width first and the padded record length
        // later.
        const Layout layout{static_cast<int>(row.width), 0, 0, row.recordBytes, row.rows};
        EXPECT_TRUE(loaded.pixels == ExpectedRows(records, static_cast<int>(row.height), layout, invert));
      }
    }
  });
}

// This system's own file: its texts come back, with the signature; the text file is gone
// after the fourth loader. A file from elsewhere has no signature.
TEST(TelescopeResolutionEnhancerTypeF, BringsBackThisSystemsTexts) {
  WithBufferPool([] {
    png_test::WorkDirectory work;
    Bytes image(16, 40);
    // The label is one full line: 14 characters of text, 85 blanks and the newline make 100. The
    // blanks must survive the round trip, as the loaded label is compared whole.
    std::string label = std::string("IMAGE_ID = 'X'").append(85, ' ') + "\n", notes = "Notation [A] : ", boxes = "@ 0001 0002 0003 0004";
    // The record points into image, label and notes without owning them, so they have to outlive
    // the call that writes the file. Members not set here are zero.
    IMG_INFO info{};
    info.lWidth = 4;
    info.lHeight = 4;
    info.pPixels = image.data();
    info.pszLabelText = label.data();
    info.pszNotesText = notes.data();
    info.chSignature = 'Y';
    std::string path = work.File("own.png");
    ASSERT_EQ(PNGFileProcessor(nullptr, &info).ProcessOutputPNG(path.data()), 0);
    // The box text as the writer stores it, added by hand: no image window here.
    Bytes file = png_test::ReadFileBytes(path);
    const Bytes boxChunk = png_test::BuildPng({png_test::Text("tEXt", "TAVENO_NOTATION_BOX", boxes)}, false);
    // A PNG ends with its IEND chunk, which is 12 bytes: length, type and checksum of 4 each and
    // no data. Inserting before it keeps IEND last, as the format requires.
    file.insert(file.end() - 12, boxChunk.begin(), boxChunk.end());
    png_test::WriteFileBytes(path, file);

    std::string gotLabel, gotNotes, gotBoxes;
    bool signature = false, inverted = false;
    Loaded loaded = LoadPng(path, false, &gotLabel, &gotNotes, &gotBoxes, &signature, &inverted);
    ASSERT_TRUE(loaded.recognised);
    EXPECT_EQ(gotLabel, label);
    EXPECT_EQ(gotNotes, notes);
    EXPECT_EQ(gotBoxes, boxes);
    EXPECT_TRUE(signature);
    // The load was asked for without inversion, so this flag is the reader's finding about the
    // file and not an echo of the argument.
    EXPECT_TRUE(inverted);
    EXPECT_FALSE(std::filesystem::exists(work.File("temptext")));

    png_test::LibpngEncode(work.File("other.png"), 4, 4, PNG_COLOR_TYPE_GRAY, image, false);
    // The same strings are passed again, so the empty label checked below also shows that the
    // first file's text was replaced.
    loaded = LoadPng(work.File("other.png"), false, &gotLabel, &gotNotes, &gotBoxes, &signature, &inverted);
    ASSERT_TRUE(loaded.recognised);
    EXPECT_FALSE(signature);
    EXPECT_EQ(gotLabel, "");
  });
}

TEST(TelescopeResolutionEnhancerTypeF, RefusesWhatItCannotShow) {
  std::string log = WithBufferPool([] {
    png_test::WorkDirectory work;
    const Bytes rgb(4 * 4 * 3, 9);
    png_test::LibpngEncode(work.File("rgb.png"), 4, 4, PNG_COLOR_TYPE_RGB, rgb, false);
    test::WriteFile(work.File("text.png"), "not a PNG file at all");
    EXPECT_FALSE(LoadPng(work.File("rgb.png"), false).recognised);
    EXPECT_FALSE(LoadPng(work.File("text.png"), false).recognised);
    // No decoding record left in the pool.
    std::vector<void*> taken;
    while (void* block = pMemoryManager->AllocateMemoryBlock(ALLOC_PNG_INTERFACE, sizeof(IMG_INFO))) taken.push_back(block);
    png_test::LibpngEncode(work.File("grey.png"), 4, 4, PNG_COLOR_TYPE_GRAY, Bytes(16, 1), false);
    // The same file loads once the blocks are back, so the empty pool is the sole cause of this
    // refusal. The blocks must be returned before the second attempt.
    EXPECT_FALSE(LoadPng(work.File("grey.png"), false).recognised);
    for (void* block : taken) pMemoryManager->DeallocateMemoryBlock(block);
    EXPECT_TRUE(LoadPng(work.File("grey.png"), false).recognised);
  });
  // WithBufferPool returns the log text written during the run, so the message is looked for after
  // the pool's work is done.
  EXPECT_NE(log.find(" Failed to allocate PNG interface buffer"), std::string::npos);
}

}  // namespace
}  // namespace reader_test
