// The PNG decode beside libpng and libspng, each decoding the same file to memory: the median of
// the ratios (ours / peer) of interleaved rounds in one process. The program's side writes what
// its design writes (the pass files and the work file "tempimag", and their removal), so those
// writes count on its side. Neither peer checks Adler-32 here, as the program does not.
//
// Inputs, made at start: the 800 x 800 Voyager frame (plain and interlaced), a noisy 4000 x 4000
// grey image tiled from it, an RGB image of smooth gradients (plain and interlaced), and the
// PngSuite images of the shared data (the many-small-files case) in total, where libpng also
// runs writing each file's pixels to a file of its own.
//
// Ratios come from the thread's processor time (other load on the machine counts against
// neither side); the wall-clock ratios are reported beside them, and the share of the
// program's time that the kernel spent (creating, writing and removing its files).
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>
#ifdef TAVENO_WITH_LIBSPNG
#include <spng.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "formats/pngproc.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One input: the files decoded in one round (one file, or the whole PngSuite set).
struct Input {
  std::vector<std::string> files;
};

class Inputs {
 public:
  static Inputs& Get() {
    static Inputs inputs;
    return inputs;
  }
  const Input& at(int which) const { return inputs_.at(static_cast<size_t>(which)); }
  const std::string& directory() const { return dir_; }

 private:
  Inputs() {
    char pattern[] = "/tmp/taveno-pngfiles-bench-XXXXXX";
    dir_ = mkdtemp(pattern);
    std::ifstream in(std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.raw", std::ios::binary);
    Bytes frame((std::istreambuf_iterator<char>(in)), {});
    if (frame.size() != 800u * 800u) std::abort();
    Add(Write("frame.png", 800, 800, frame, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE));
    Add(Write("frame-interlaced.png", 800, 800, frame, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_ADAM7));

    Bytes noisy(size_t{4000} * 4000);
    std::mt19937 rng(4369805);
    for (size_t y = 0; y < 4000; y++)
      for (size_t x = 0; x < 4000; x++) {
        const int v = frame[(y % 800) * 800 + (x % 800)] + static_cast<int>(rng() % 9) - 4;
        noisy[y * 4000 + x] = static_cast<uint8_t>(std::clamp(v, 0, 255));
      }
    Add(Write("noisy.png", 4000, 4000, noisy, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE));

    constexpr size_t kSide = 1000;
    Bytes rgb(kSide * kSide * 3);
    for (size_t y = 0; y < kSide; y++)
      for (size_t x = 0; x < kSide; x++) {
        uint8_t* px = &rgb[(y * kSide + x) * 3];
        px[0] = static_cast<uint8_t>(x * 255 / (kSide - 1));
        px[1] = static_cast<uint8_t>(y * 255 / (kSide - 1));
        px[2] = static_cast<uint8_t>((x + y) * 255 / (2 * kSide - 2));
      }
    Add(Write("gradients.png", kSide, kSide, rgb, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE));
    Add(Write("gradients-interlaced.png", kSide, kSide, rgb, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_ADAM7));

    // PngSuite: its basic, background, transparency and interlace sets, and the interlaced
    // low-depth cases beside them.
    Input suite;
    const std::string data = TAVENO_DATA_DIR;
    for (const char* folder : {"/png/suite", "/png/more/pngsuite/interlaced"})
      for (const auto& entry : std::filesystem::directory_iterator(data + folder))
        if (entry.path().extension() == ".png") suite.files.push_back(entry.path().string());
    std::sort(suite.files.begin(), suite.files.end());
    if (suite.files.empty()) std::abort();
    inputs_.push_back(suite);
  }
  ~Inputs() { std::filesystem::remove_all(dir_); }

  void Add(const std::string& file) { inputs_.push_back(Input{{file}}); }

  std::string Write(const char* name, uint32_t width, uint32_t height, const Bytes& pixels, int colorType,
                    int interlace) {
    const std::string path = dir_ + "/" + name;
    const size_t channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; y++)
      rows[y] = const_cast<png_bytep>(pixels.data() + size_t{y} * width * channels);
    FILE* f = std::fopen(path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (!f || setjmp(png_jmpbuf(png))) std::abort();
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, colorType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return path;
  }

  std::string dir_;
  std::vector<Input> inputs_;
};

bool DecodeWithOurs(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  IMG_INFO info{};
  PNGFileProcessor processor(nullptr, &info);
  const bool ok = processor.DecodePNGFile(f, Inputs::Get().directory()) == 0;
  std::fclose(f);
  return ok;
}

// libpng's decode to memory, every row (interlaced files through its own merge). With
// `pixelFile`, the pixels are then written to that file, as a decode to a work file would.
bool DecodeWithLibpng(const std::string& path, const char* pixelFile = nullptr) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  Bytes pixels;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return false;
  }
  png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  const uint32_t height = png_get_image_height(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  pixels.resize(rowBytes * height);
  rows.resize(height);
  for (uint32_t y = 0; y < height; y++) rows[y] = pixels.data() + y * rowBytes;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  benchmark::DoNotOptimize(pixels.data());
  if (!pixelFile) return true;
  // Removed first, as the program removes its work files: a file truncated and written anew is
  // written out at its close by some file systems.
  std::remove(pixelFile);
  FILE* out = std::fopen(pixelFile, "wb");
  if (!out) return false;
  const bool written = std::fwrite(pixels.data(), 1, pixels.size(), out) == pixels.size();
  return std::fclose(out) == 0 && written;
}

#ifdef TAVENO_WITH_LIBSPNG
// libspng's decode to memory in the file's own format (interlaced files merged by it).
bool DecodeWithLibspng(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_IGNORE_ADLER32);
  size_t size = 0;
  Bytes pixels;
  bool ok = ctx && spng_set_png_file(ctx, f) == 0 && spng_decoded_image_size(ctx, SPNG_FMT_PNG, &size) == 0;
  if (ok) {
    pixels.resize(size);
    ok = spng_decode_image(ctx, pixels.data(), size, SPNG_FMT_PNG, 0) == 0;
  }
  spng_ctx_free(ctx);
  std::fclose(f);
  benchmark::DoNotOptimize(pixels.data());
  return ok;
}
#endif

// The thread's processor time, the part of it spent in the kernel (the file system's work on
// the files written, mostly), and the wall clock.
struct Clock {
  double cpu, kernel, wall;
  static Clock Now() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    const auto wall = std::chrono::steady_clock::now().time_since_epoch();
    return {double(t.tv_sec) + 1e-9 * double(t.tv_nsec),
            double(usage.ru_stime.tv_sec) + 1e-6 * double(usage.ru_stime.tv_usec),
            std::chrono::duration<double>(wall).count()};
  }
};

// The seconds one decoder takes over every file of the input.
template <class Decode>
bool Round(const Input& input, Decode decode, Clock& spent) {
  const Clock start = Clock::Now();
  bool ok = true;
  for (const std::string& file : input.files) ok = decode(file) && ok;
  const Clock end = Clock::Now();
  spent = {end.cpu - start.cpu, end.kernel - start.kernel, end.wall - start.wall};
  return ok;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// Argument: 0 frame, 1 frame interlaced, 2 noisy 4000 x 4000, 3 RGB gradients, 4 RGB gradients
// interlaced, 5 the PngSuite set in total.
void BM_PngDecodeOverPeers(benchmark::State& state) {
  const Input& input = Inputs::Get().at(static_cast<int>(state.range(0)));
  const std::string pixelFile = Inputs::Get().directory() + "/libpng-pixels";
  const bool suite = input.files.size() > 1;
  std::vector<double> ours, oursKernel, overLibpng, overLibpngWall, overLibspng, overLibspngWall, overWriting;
  for (auto _ : state) {
    Clock mine{}, libpng{}, writing{};
    bool ok = Round(input, DecodeWithOurs, mine);
    ok = Round(input, [](const std::string& f) { return DecodeWithLibpng(f); }, libpng) && ok;
#ifdef TAVENO_WITH_LIBSPNG
    Clock libspng{};
    ok = Round(input, DecodeWithLibspng, libspng) && ok;
    overLibspng.push_back(mine.cpu / libspng.cpu);
    overLibspngWall.push_back(mine.wall / libspng.wall);
#endif
    if (suite) {
      ok = Round(input, [&](const std::string& f) { return DecodeWithLibpng(f, pixelFile.c_str()); }, writing) && ok;
      overWriting.push_back(mine.cpu / writing.cpu);
    }
    if (!ok) {
      state.SkipWithError("a decode failed");
      return;
    }
    ours.push_back(mine.cpu);
    oursKernel.push_back(mine.kernel);
    overLibpng.push_back(mine.cpu / libpng.cpu);
    overLibpngWall.push_back(mine.wall / libpng.wall);
  }
  state.counters["ours_ms"] = 1e3 * Median(ours);
  // The kernel's time is counted in ticks: only a sum over many rounds tells its share.
  double cpu = 0, kernel = 0;
  for (size_t i = 0; i < ours.size(); i++) cpu += ours[i], kernel += oursKernel[i];
  state.counters["ours_kernel_share"] = cpu > 0 ? kernel / cpu : 0;
  state.counters["ours/libpng"] = Median(overLibpng);
  state.counters["ours/libpng_wall"] = Median(overLibpngWall);
  if (!overLibspng.empty()) {
    state.counters["ours/libspng"] = Median(overLibspng);
    state.counters["ours/libspng_wall"] = Median(overLibspngWall);
  }
  if (suite) state.counters["ours/libpng_to_file"] = Median(overWriting);
}

BENCHMARK(BM_PngDecodeOverPeers)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

}  // namespace
