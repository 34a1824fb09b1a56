// The PNG front end: the writer's chunks, header and rows (read back with libpng), the reading
// front end's refusals, and the four text loaders over text files made chunk by chunk.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "formats/pngproc.h"
#include "formats/teleres.h"
#include "shell/services/taveno.h"
#include "tests/formats/png_test_support.h"

namespace {

using namespace png_test;
namespace fs = std::filesystem;

// The tEXt keywords of a PNG file in order, and their values.
struct Texts {
  // Repeated keywords stay in this list while the map keeps only the last value, so a chunk
  // written twice shows up when the order is compared.
  std::vector<std::string> order;
  std::map<std::string, std::string> values;
};
// Walks the chunks by their length fields without checking a CRC. It expects a complete PNG: the
// data length is used as it stands in the file.
Texts TextsOf(const Bytes& png) {
  Texts t;
  // p stands at a chunk's length field, first just past the 8 signature bytes. The 12 bytes asked
  // for are the length, type and CRC that even a chunk without data has.
  for (size_t p = 8; p + 12 <= png.size();) {
    // PNG lengths are big-endian: the bytes 0, 0, 1, 2 give 258. The casts keep a first byte of
    // 128 or more from being shifted into the sign bit of an int.
    const uint32_t length = (uint32_t{png[p]} << 24) | (uint32_t{png[p + 1]} << 16) | (uint32_t{png[p + 2]} << 8) | png[p + 3];
    const std::string type(png.begin() + long(p) + 4, png.begin() + long(p) + 8);
    if (type == "tEXt") {
      const std::string data(png.begin() + long(p) + 8, png.begin() + long(p) + 8 + length);
      const std::string key = data.substr(0, data.find('\0'));
      t.order.push_back(key);
      // The value starts behind the keyword's zero byte: with PROLOG, 6 characters long, it starts
      // at 7. Without a zero byte the key takes all the data and substr throws.
      t.values[key] = data.substr(key.size() + 1);
    }
    p += 12 + length;
  }
  return t;
}

class PngFrontEnd : public testing::Test {
 protected:
  WorkDirectory dir;
  // Writes a 5 x 3 grey image with the texts given.
  LONG Write(const std::string& path, char signature, const char* notes, const char* label, Bytes* pixels = nullptr) {
    Bytes image(15);
    // The values run from 0 to 14 * 17 = 238, so none wraps and all 15 differ; a swapped row or
    // column cannot go unnoticed.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 17);
    // Copied before the writer gets the image, so the later comparison does not depend on the
    // writer leaving its input alone.
    if (pixels) *pixels = image;
    // The record and the writer take pointers into these strings, so they are writable copies that
    // live until the function returns.
    std::string notesText = notes, labelText = label, name = path;
    IMG_INFO info{};
    // A width of 5 with 15 bytes in all means rows without padding; a writer that rounded rows up
    // to 8 bytes would read past the buffer.
    info.lWidth = 5;
    info.lHeight = 3;
    info.pPixels = image.data();
    info.pszNotesText = notesText.data();
    info.pszLabelText = labelText.data();
    info.chSignature = signature;
    PNGFileProcessor writer(nullptr, &info);
    return writer.ProcessOutputPNG(name.data());
  }
};

TEST_F(PngFrontEnd, WritesTheTextsThatHoldSomething) {
  struct Row {
    const char* why;
    char signature;
    const char* notes;
    const char* label;
    std::vector<std::string> keywords;
    const char* signatureValue;
  };
  const Row rows[] = {
      {"nothing but the image", 'N', "", "", {"SIGNATURE"}, "NTVNOv2xx"},
      {"inverted rows", 'Y', "", "", {"SIGNATURE"}, "YTVNOv2xx"},
      {"a record cleared to 0 says N", '\0', "", "", {"SIGNATURE"}, "NTVNOv2xx"},
      {"notes and label, in the file's order", 'N', "my notes", "LABEL\n", {"SIGNATURE", "USER_NOTES", "PROLOG"}, "NTVNOv2xx"},
      {"label only", 'Y', "", "A= 1\n", {"SIGNATURE", "PROLOG"}, "YTVNOv2xx"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // The name is the same for each row, so from the second row on the save replaces an existing
    // file.
    const std::string path = dir.File("out.png");
    Bytes pixels;
    ASSERT_EQ(Write(path, row.signature, row.notes, row.label, &pixels), 0);
    const Bytes file = ReadFileBytes(path);
    const Texts texts = TextsOf(file);
    EXPECT_EQ(texts.order, row.keywords);
    // at() throws when the keyword is missing, where operator[] would quietly add an empty value.
    EXPECT_EQ(texts.values.at("SIGNATURE"), row.signatureValue);
    if (*row.notes) {
      EXPECT_EQ(texts.values.at("USER_NOTES"), row.notes);
    }
    if (*row.label) {
      EXPECT_EQ(texts.values.at("PROLOG"), row.label);
    }
    // IHDR: 5 x 3, depth 8, grey, not interlaced; row 0 of the buffer is the file's first row.
    const Reference ref = LibpngDecode(path);
    ASSERT_TRUE(ref.ok);
    EXPECT_EQ(ref.width, 5u);
    EXPECT_EQ(ref.height, 3u);
    EXPECT_EQ(ref.depth, 8);
    EXPECT_EQ(ref.colorType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(ref.interlace, PNG_INTERLACE_NONE);
    EXPECT_EQ(ref.pixels, pixels);
  }
}

TEST_F(PngFrontEnd, AFileThatCannotBeCreatedGives115) {
  // The directory "missing" is not created, so the output file has nowhere to go.
  EXPECT_EQ(Write(dir.File("missing/out.png"), 'N', "", ""), RC_OUTPUT_FILE_OPEN_ERROR);
}

// What the reading front end takes: grey and palette images of 8 bits or less. A file without
// PNG's signature never reaches the decoder, which would have removed an old text file.
TEST_F(PngFrontEnd, ReadsOnlyImagesOfOneBytePerPixel) {
  struct Row {
    const char* why;
    Bytes file;
    LONG result;
  };
  const SimpleImage grey = GreyImage(7, 5);
  // Swaps only the header in a copy of the chunks; the image data stays that of the 8-bit grey
  // image, and grey itself is unchanged for the other rows.
  auto withHeader = [&](int depth, int colorType) {
    std::vector<Chunk> chunks = grey.chunks;
    chunks[0] = IHDR(7, 5, depth, colorType);
    return BuildPng(chunks);
  };
  Bytes notPng = BuildPng(grey.chunks);
  // Byte 1 is the P of the signature. The chunks stay intact, so the signature alone is the reason
  // for the refusal.
  notPng[1] = 'Q';
  const Row rows[] = {
      {"grey 8", BuildPng(grey.chunks), 0},
      {"not the PNG signature", notPng, RC_INVALID_FORMAT},
      {"grey and alpha: two bytes a pixel", withHeader(8, 4), RC_INVALID_FORMAT},
      {"RGB", withHeader(8, 2), RC_INVALID_FORMAT},
      {"grey 16: two bytes a sample", withHeader(16, 0), RC_INVALID_FORMAT},
      {"a decoder failure: IEND only", BuildPng({IHDR(7, 5, 8, 0), IEND()}), RC_INVALID_FORMAT},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // Written anew for each row because a decode removes it. It is expected to survive only the
    // wrong signature; the refused headers and the failed decode cost the old file too.
    WriteFileBytes(dir.File("temptext"), {1, 2, 3});
    WriteFileBytes(dir.File("in.png"), row.file);
    IMG_INFO info{};
    PNGFileProcessor reader(nullptr, &info);
    FILE* f = std::fopen(dir.File("in.png").c_str(), "rb");
    // Keeps the decoder's messages out of the test output. The capture must be ended before the
    // next row, since only one can be active at a time.
    testing::internal::CaptureStderr();
    EXPECT_EQ(reader.ProcessInputPNG(f, dir.path()), row.result);
    testing::internal::GetCapturedStderr();
    // The stream still belongs to the caller after ProcessInputPNG, whether the image was taken or
    // refused.
    std::fclose(f);
    EXPECT_EQ(reader.StatusOf(), row.result == 0 ? 1 : 0);
    if (row.result == 0) {
      EXPECT_EQ(ReadFileBytes(dir.File("tempimag")), grey.pixels);
    }
    // Only a decode removes the text file of an earlier load.
    EXPECT_EQ(fs::exists(dir.File("temptext")), row.file == notPng);
  }
}

// ---------------------------------------------------------------------------------------------
// Text loaders.

std::string Lines(int count, int length) {
  std::string text;
  // The line feed counts towards the length, so Lines(99, 100) is exactly 9900 characters. The
  // letter changes from line to line and repeats after 26 lines.
  for (int i = 0; i < count; ++i) text += std::string(size_t(length - 1), char('a' + i % 26)) + "\n";
  return text;
}

class TextLoaders : public testing::Test {
 protected:
  // Must stay declared before textFile, whose initialiser calls it; members are initialised in the
  // order of declaration.
  WorkDirectory dir;
  std::string textFile = dir.File("temptext");
  void WriteTextFile(const std::vector<Chunk>& chunks, size_t cutAt = std::string::npos) {
    Bytes b = BuildPng(chunks, false);
    // The default, npos, is never below the size, so the file is then written whole.
    if (cutAt < b.size()) b.resize(cutAt);
    WriteFileBytes(textFile, b);
  }
  // A processor whose record names the text file, as after a decode.
  std::unique_ptr<PNGFileProcessor> Loader() {
    // The processors of a test share this one record; clearing it drops whatever an earlier one
    // left there.
    info = {};
    info.pszTextFileName = textFile.data();
    return std::make_unique<PNGFileProcessor>(nullptr, &info);
  }
  // Lives in the fixture so that it outlasts the processors, which are locals of the tests and
  // hold its address.
  IMG_INFO info{};
};

TEST_F(TextLoaders, TakeTheirTextsWithinTheirRoom) {
  enum Kind { PROLOG, NOTES, BOXES };
  struct Row {
    const char* why;
    Kind loader;
    std::vector<Chunk> chunks;
    std::string before;    // the destination's text before
    std::string expected;  // after
  };
  const std::string records99 = Lines(99, 100);  // 9900 characters: the whole label buffer
  const std::string records101 = Lines(101, 100);
  // 163 lines make 16300 characters and a 164th would need 16400, more than 16370.
  const std::string longNotes = Lines(200, 100);  // 20000 characters
  // It has no line end, which shows that box text is cut at a character, where the other two
  // loaders cut at a line.
  const std::string boxes = std::string(5000, 'b');
  // In the row that shares the room, 2 characters and 9900 make 9902, one more than fits. The
  // whole last line goes, leaving 98 lines or 9800 characters behind the X line.
  const Row rows[] = {
      {"99 label records come back whole", PROLOG, {Text("tEXt", "PROLOG", records99)}, "", records99},
      {"a longer label is cut after its last whole line within 9901", PROLOG, {Text("tEXt", "PROLOG", records101)}, "",
       records101.substr(0, 9900)},
      {"the label is appended", PROLOG, {Text("tEXt", "PROLOG", "B= 2\n")}, "A= 1\n", "A= 1\nB= 2\n"},
      {"an appended label shares the room", PROLOG, {Text("tEXt", "PROLOG", records99)}, "X\n", "X\n" + records99.substr(0, 9800)},
      {"notes without a line end come back exactly", NOTES, {Text("tEXt", "USER_NOTES", "one\r\ntwo")}, "", "one\r\ntwo"},
      {"long notes keep the lines that fit 16370", NOTES, {Text("tEXt", "USER_NOTES", longNotes)}, "", longNotes.substr(0, 16300)},
      {"notes of one line too long for the room add nothing", NOTES, {Text("tEXt", "USER_NOTES", std::string(17000, 'n'))},
       "kept", "kept"},
      {"box text replaces, at most 4095 characters", BOXES, {Text("tEXt", "TAVENO_NOTATION_BOX", boxes)}, "old",
       boxes.substr(0, 4095)},
      {"the first chunk of the keyword wins", PROLOG,
       {Text("tEXt", "Comment", "x"), Text("tEXt", "PROLOG", "first\n"), Text("tEXt", "PROLOG", "second\n")}, "", "first\n"},
      {"a keyword must end at its zero byte", PROLOG, {Text("tEXt", "PROLOGUE", "no\n")}, "kept", "kept"},
      {"only tEXt chunks count", PROLOG, {Text("zTXt", "PROLOG", "compressed\n")}, "kept", "kept"},
      {"other chunks are walked over", NOTES,
       {Chunk{"sBIT", {8}}, Chunk{"juNk", Bytes(9000, 7)}, Text("tEXt", "USER_NOTES", "after")}, "", "after"},
      {"no chunk of the keyword leaves the buffer", BOXES, {Text("tEXt", "PROLOG", "x\n")}, "old", "old"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteTextFile(row.chunks);
    // The zero fill ends the text copied in below, which comes without its terminator. 20000 bytes
    // hold the longest expected result, 16300 characters.
    std::vector<char> buffer(20000, '\0');
    std::memcpy(buffer.data(), row.before.data(), row.before.size());
    // A new processor for each row starts its count of runs afresh, so no row gets to the fourth
    // run, which deletes the file.
    auto loader = Loader();
    if (row.loader == PROLOG) loader->LoadPNGFilePrologText(buffer.data());
    if (row.loader == NOTES) loader->LoadPNGFileNotesText(buffer.data());
    if (row.loader == BOXES) loader->LoadPNGFileNotationParameters(buffer.data());
    // Compared as a boolean so that a failure prints the length found and not thousands of
    // characters.
    EXPECT_TRUE(std::string(buffer.data()) == row.expected) << std::string(buffer.data()).size();
  }
}

TEST_F(TextLoaders, TheSignatureTellsItsFirstCharacter) {
  struct Row {
    const char* why;
    std::vector<Chunk> chunks;
    bool flagBefore;
    // The two results are independent: located says that the chunk exists, while the flag is only
    // ever set, by a leading Y. An N or an empty value leaves it as it was.
    bool located, flagAfter;
  };
  const Row rows[] = {
      {"inverted", {Text("tEXt", "SIGNATURE", "YTVNOv2xx")}, false, true, true},
      {"not inverted: the flag is left alone", {Text("tEXt", "SIGNATURE", "NTVNOv2xx")}, true, true, true},
      {"not inverted, flag clear", {Text("tEXt", "SIGNATURE", "NTVNOv2xx")}, false, true, false},
      {"a file from elsewhere", {Text("tEXt", "Software", "x")}, false, false, false},
      {"an empty value is still a signature", {Text("tEXt", "SIGNATURE", "")}, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    WriteTextFile(row.chunks);
    IBase::Boolean flag = row.flagBefore;
    EXPECT_EQ(Loader()->TavenoSignatureLocated(&flag), row.located);
    EXPECT_EQ(flag, row.flagAfter);
  }
}

// A crash may leave the text file cut: a chunk that runs past its end ends the walk.
TEST_F(TextLoaders, ACutFileEndsTheWalk) {
  const std::vector<Chunk> chunks = {Text("tEXt", "PROLOG", "whole\n"), Text("tEXt", "USER_NOTES", "cut notes")};
  // Six bytes short, the USER_NOTES chunk no longer fits in the file, while the PROLOG chunk
  // before it is whole.
  const size_t cut = BuildPng(chunks, false).size() - 6;
  WriteTextFile(chunks, cut);
  auto loader = Loader();
  char label[32] = "", notes[32] = "kept";
  loader->LoadPNGFilePrologText(label);
  loader->LoadPNGFileNotesText(notes);
  EXPECT_STREQ(label, "whole\n");
  // No part of the cut value gets into the buffer, not even the characters that are still in the
  // file.
  EXPECT_STREQ(notes, "kept");
}

// The fourth loader that opens the file deletes it, whichever loader it is; one that finds no
// file, or an empty one, does not count.
TEST_F(TextLoaders, TheFourthRunDeletesTheTextFile) {
  // Holds no box, label or notes chunk, so three of the four loaders below find nothing; opening
  // the file is enough to count as a run.
  WriteTextFile({Text("tEXt", "SIGNATURE", "Y")});
  auto loader = Loader();
  char buffer[64] = "";
  IBase::Boolean flag = false;
  loader->LoadPNGFileNotationParameters(buffer);
  loader->TavenoSignatureLocated(&flag);
  loader->LoadPNGFilePrologText(buffer);
  EXPECT_TRUE(fs::exists(textFile));  // three runs leave it
  loader->LoadPNGFileNotesText(buffer);
  EXPECT_FALSE(fs::exists(textFile));

  // An empty file is not a run: four loaders then one more file.
  auto other = Loader();
  WriteFileBytes(textFile, {});
  other->LoadPNGFilePrologText(buffer);
  WriteTextFile({Text("tEXt", "SIGNATURE", "Y")});
  // Had the empty file counted, the last of these three would be the fourth run and the file would
  // be gone at the next check.
  for (int i = 0; i < 3; ++i) other->LoadPNGFilePrologText(buffer);
  EXPECT_TRUE(fs::exists(textFile));
  // The fourth run still finds the signature, so the file is deleted only after it has been read.
  EXPECT_TRUE(other->TavenoSignatureLocated(&flag));
  EXPECT_FALSE(fs::exists(textFile));
}

// What this writer stores, this front end reads back: the texts and the signature.
TEST_F(PngFrontEnd, WrittenTextsComeBack) {
  const std::string label = Lines(3, 100), notes = "Notation [A] :\r\nbright";
  ASSERT_EQ(Write(dir.File("saved.png"), 'Y', notes.c_str(), label.c_str()), 0);
  // The test names no text file here; the decode has to leave that name for the loaders.
  IMG_INFO info{};
  PNGFileProcessor reader(nullptr, &info);
  FILE* f = std::fopen(dir.File("saved.png").c_str(), "rb");
  ASSERT_EQ(reader.ProcessInputPNG(f, dir.path()), 0);
  // The loaders work from the text file the decode left, so the PNG can be closed before they run.
  std::fclose(f);
  std::vector<char> labelText(LABEL_BUFFER_SIZE, '\0'), notesText(MAX_TEXT_LENGTH + 1, '\0'), boxText(4096, '\0');
  reader.LoadPNGFilePrologText(labelText.data());
  reader.LoadPNGFileNotesText(notesText.data());
  reader.LoadPNGFileNotationParameters(boxText.data());
  // Starts false, so that a true can only come from the Y saved above.
  IBase::Boolean inverted = false;
  EXPECT_TRUE(reader.TavenoSignatureLocated(&inverted));
  EXPECT_TRUE(inverted);
  EXPECT_EQ(std::string(labelText.data()), label);
  EXPECT_EQ(std::string(notesText.data()), notes);
  // No box text was saved, so the buffer stays empty, yet this call still counts as a run.
  EXPECT_STREQ(boxText.data(), "");
  // Three text loaders and the signature check make four runs, so a full load cleans up after
  // itself.
  EXPECT_FALSE(fs::exists(dir.File("temptext")));
}

}  // namespace
