// The PNG writer (the save of the Voyager frame with a full label and notes, to its final close
// and rename) against libpng writing the same image with the same calls to a plain file, and
// the text loaders' four runs over a text file holding this system's texts. Goal: the save at
// most 1.1 x the plain libpng write (the temporary file and its rename are the difference).
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "formats/pngproc.h"
#include "shell/services/taveno_configuration.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Get() makes the one instance on its first call, and the benchmarks here then share it. The first
// caller pays for the set-up before its timed loop begins. The buffers go out as writable
// pointers, so a change made by one benchmark would reach those run after it.
struct Fixture {
  static Fixture& Get() {
    static Fixture f;
    return f;
  }
  std::string dir;
  Bytes frame;
  std::string label, notes;

 private:
  Fixture() {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a string literal.
    char pattern[] = "/tmp/taveno-pngproc-bench-XXXXXX";
    dir = mkdtemp(pattern);
    static char program[] = "/usr/bin/taveno";
    pTavenoConfiguration = new TavenoConfiguration(program);
    pTavenoConfiguration->SetTempWorkFileLocation(dir.c_str());
    std::ifstream in(std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.raw", std::ios::binary);
    frame.assign(std::istreambuf_iterator<char>(in), {});
    // One byte per pel is assumed from here on: the last row pointer of the plain write is at 799
    // * 800 = 639200 and needs 800 bytes behind it.
    if (frame.size() != 800u * 800u) std::abort();
    // 99 lines of 99 letters and a newline give 9900 characters, which with a closing null fit the
    // 9902-byte label buffer of the read benchmark.
    for (int i = 0; i < 99; ++i) label += std::string(99, char('A' + i % 26)) + "\n";
    // 160 lines of 98 letters and CR LF give 16000 characters, below the 16384 bytes kept for
    // reading them back.
    for (int i = 0; i < 160; ++i) notes += std::string(98, char('a' + i % 26)) + "\r\n";
  }
};

// The record only borrows its pointers, so the fixture and the name must outlive its use. Members
// not set here are zero.
IMG_INFO RecordFor(Fixture& f, std::string& name) {
  IMG_INFO info{};
  info.lWidth = 800;
  info.lHeight = 800;
  info.pPixels = f.frame.data();
  info.pszLabelText = f.label.data();
  info.pszNotesText = f.notes.data();
  info.chSignature = 'Y';
  info.pszOutputFileName = name.data();
  return info;
}

void BM_SaveFrame(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  std::string name = f.dir + "/saved.png";
  for (auto _ : state) {
    IMG_INFO info = RecordFor(f, name);
    PNGFileProcessor writer(nullptr, &info);
    if (writer.ProcessOutputPNG(name.data()) != 0) state.SkipWithError("save failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 640000);
}
BENCHMARK(BM_SaveFrame)->Unit(benchmark::kMillisecond);

void BM_LibpngWriteFrame(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  const std::string name = f.dir + "/plain.png";
  std::vector<png_bytep> rows(800);
  // The rows point into the shared frame, so no pels are copied for libpng.
  for (size_t i = 0; i < 800; ++i) rows[i] = f.frame.data() + i * 800;
  for (auto _ : state) {
    FILE* file = std::fopen(name.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by a longjmp back to this test with a nonzero value; the block is
    // then passed over and the clean-up below still runs.
    if (setjmp(png_jmpbuf(png)) == 0) {
      png_init_io(png, file);
      png_set_IHDR(png, info, 800, 800, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
      png_text texts[3] = {};
      char signature[] = "YTVNOv2xx";
      texts[0] = {PNG_TEXT_COMPRESSION_NONE, const_cast<char*>("SIGNATURE"), signature, 9, 0, nullptr, nullptr};
      texts[1] = {PNG_TEXT_COMPRESSION_NONE, const_cast<char*>("USER_NOTES"), f.notes.data(), f.notes.size(), 0, nullptr, nullptr};
      texts[2] = {PNG_TEXT_COMPRESSION_NONE, const_cast<char*>("PROLOG"), f.label.data(), f.label.size(), 0, nullptr, nullptr};
      // The texts must be set before png_write_info, which puts them ahead of the image data;
      // png_write_end does not write them a second time.
      png_set_text(png, info, texts, 3);
      png_write_info(png, info);
      png_write_image(png, rows.data());
      png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 640000);
}
BENCHMARK(BM_LibpngWriteFrame)->Unit(benchmark::kMillisecond);

// Decode of the saved frame (which fills the text file), then the four loaders.
void BM_ReadFrameWithTexts(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  std::string name = f.dir + "/texts.png";
  {
    // The file is written once, ahead of the timed loop, so the loop measures reading alone.
    IMG_INFO info = RecordFor(f, name);
    PNGFileProcessor(nullptr, &info).ProcessOutputPNG(name.data());
  }
  std::vector<char> label(9902), notes(16384), boxes(4096);
  for (auto _ : state) {
    IMG_INFO info{};
    PNGFileProcessor reader(nullptr, &info);
    FILE* file = std::fopen(name.c_str(), "rb");
    if (reader.ProcessInputPNG(file, Fixture::Get().dir) != 0) state.SkipWithError("read failed");
    std::fclose(file);
    // The buffers outlive an iteration, so each is made an empty string again before the loaders
    // run.
    label[0] = notes[0] = boxes[0] = 0;
    reader.LoadPNGFilePrologText(label.data());
    reader.LoadPNGFileNotesText(notes.data());
    reader.LoadPNGFileNotationParameters(boxes.data());
    IBase::Boolean inverted = false;
    reader.TavenoSignatureLocated(&inverted);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 640000);
}
BENCHMARK(BM_ReadFrameWithTexts)->Unit(benchmark::kMillisecond);

}  // namespace
