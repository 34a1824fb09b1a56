// The whole PNG decode to the work file of the 800 x 800 frame with 2000 compressed text chunks
// (each 200 KiB inflated) after its header, beside the frame without them, and of two grey
// images made here from the Voyager frame: 800 x 800 as it is, and 4000 x 4000 tiled from it with
// noise added. The inflate beside zlib and libdeflate is inflate_bench; the PNG decode beside
// libpng and libspng is pngfiles_bench.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "formats/pngproc.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Image {
  std::string path;   // the PNG file
  size_t rawBytes = 0;  // filtered rows: what the image data inflates to
};

class Fixture {
 public:
  static Fixture& Get() {
    static Fixture f;
    return f;
  }
  const Image& image(int which) const {
    const Image* images[] = {&small_, &large_, &flood_};
    return *images[which];
  }
  const std::string& directory() const { return dir_; }

 private:
  Fixture() {
    char pattern[] = "/tmp/taveno-png-bench-XXXXXX";
    dir_ = mkdtemp(pattern);

    std::ifstream in(std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.raw", std::ios::binary);
    Bytes frame((std::istreambuf_iterator<char>(in)), {});
    if (frame.size() != 800u * 800u) std::abort();
    small_ = Make("small.png", 800, 800, frame);

    Bytes big(size_t{4000} * 4000);
    std::mt19937 rng(4369805);
    for (size_t y = 0; y < 4000; y++)
      for (size_t x = 0; x < 4000; x++) {
        int v = frame[(y % 800) * 800 + (x % 800)] + static_cast<int>(rng() % 9) - 4;
        big[y * 4000 + x] = static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    large_ = Make("large.png", 4000, 4000, big);
    flood_ = WithTextFlood(small_, "flood.png");
  }

  // `img` with 2000 zTXt chunks after IHDR, the five keywords of the record and "Comment" in turn.
  Image WithTextFlood(const Image& img, const char* name) {
    std::ifstream in(img.path, std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), {});
    const std::string text(200 << 10, 'z');
    uLongf size = compressBound(text.size());
    Bytes z(size);
    compress(z.data(), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
    z.resize(size);
    Bytes chunks;
    const char* keywords[] = {"Author", "Copyright", "Software", "Source", "Title", "Comment"};
    for (int n = 0; n < 2000; n++) {
      std::string head = std::string("zTXt") + keywords[n % 6];
      head.append(2, '\0');  // the keyword's end and the compression method
      Bytes body(head.begin(), head.end());
      body.insert(body.end(), z.begin(), z.end());
      const uint32_t length = static_cast<uint32_t>(body.size() - 4);
      const uint32_t crc = static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
      for (int s = 24; s >= 0; s -= 8) chunks.push_back(static_cast<uint8_t>(length >> s));
      chunks.insert(chunks.end(), body.begin(), body.end());
      for (int s = 24; s >= 0; s -= 8) chunks.push_back(static_cast<uint8_t>(crc >> s));
    }
    file.insert(file.begin() + 8 + 25, chunks.begin(), chunks.end());  // after the signature and IHDR
    Image flood = img;
    flood.path = dir_ + "/" + name;
    std::ofstream(flood.path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return flood;
  }
  ~Fixture() { std::filesystem::remove_all(dir_); }

  Image Make(const char* name, uint32_t width, uint32_t height, const Bytes& pixels, int colorType = PNG_COLOR_TYPE_GRAY,
             int interlace = PNG_INTERLACE_NONE) {
    Image img;
    img.path = dir_ + "/" + name;
    const size_t channels = colorType == PNG_COLOR_TYPE_RGB ? 3 : 1;
    img.rawBytes = size_t{height} * (width * channels + 1);  // the pixels' bytes for interlaced ones
    std::vector<png_bytep> rows(height);
    for (uint32_t y = 0; y < height; y++)
      rows[y] = const_cast<png_bytep>(pixels.data() + size_t{y} * width * channels);
    FILE* f = std::fopen(img.path.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::abort();
    png_init_io(png, f);
    png_set_IHDR(png, info, width, height, 8, colorType, interlace, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return img;
  }

  std::string dir_;
  Image small_, large_, flood_;
};

void BM_DecodePngOurs(benchmark::State& state) {
  const Image& img = Fixture::Get().image(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    FILE* f = std::fopen(img.path.c_str(), "rb");
    IMG_INFO info{};
    PNGFileProcessor processor(nullptr, &info);
    if (processor.DecodePNGFile(f, Fixture::Get().directory()) != 0) state.SkipWithError("decode failed");
    std::fclose(f);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * img.rawBytes));
}

// Argument 0: 800 x 800; 1: 4000 x 4000 with noise; 2: the 800 x 800 frame with the text flood
// (compare with argument 0).
BENCHMARK(BM_DecodePngOurs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
