// The inflate decoder against zlib's inflate on the same streams, and the whole PNG decode to the
// work file of the 800 x 800 frame with 2000 compressed text chunks (each 200 KiB inflated)
// after its header, beside the frame without them. Two grey images, made here from the Voyager
// frame: 800 x 800 as it is, and 4000 x 4000 tiled from it with noise added. Goal: inflate at
// most 0.8 x zlib's time. The PNG decode beside libpng and libspng is pngfiles_bench.
#include <benchmark/benchmark.h>
#include <png.h>
#include <stdlib.h>
#include <unistd.h>
#include <zlib.h>
#ifdef TAVENO_WITH_LIBDEFLATE
#include <libdeflate.h>
#endif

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

#include "formats/inflate.h"
#include "formats/pngproc.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Image {
  std::string path;   // the PNG file
  Bytes zlibStream;   // its IDAT data
  size_t rawBytes = 0;  // filtered rows: what the stream inflates to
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

    std::ifstream pin(img.path, std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(pin)), {});
    for (size_t p = 8; p + 12 <= file.size();) {
      uint32_t len = (uint32_t{file[p]} << 24) | (uint32_t{file[p + 1]} << 16) | (uint32_t{file[p + 2]} << 8) | file[p + 3];
      if (std::memcmp(&file[p + 4], "IDAT", 4) == 0)
        img.zlibStream.insert(img.zlibStream.end(), file.begin() + p + 8, file.begin() + p + 8 + len);
      p += 12 + len;
    }
    return img;
  }

  std::string dir_;
  Image small_, large_, flood_;
};

// Feeds the stream in 8192-byte slices, as the PNG decoder's chunk buffer does; output is dropped.
class BenchHooks : public InflateHooks {
 public:
  BenchHooks(const Bytes& stream, InflateInput& input) : stream_(stream), input_(input) {
    at_ = std::min<size_t>(8192, stream_.size() - 2);
    input_.next = stream_.data() + 2;  // after the zlib header
    input_.count = at_;
    at_ += 2;
  }
  int NextCompressedByte() override {
    if (at_ >= stream_.size()) return -10;
    size_t n = std::min<size_t>(8192, stream_.size() - at_);
    input_.next = stream_.data() + at_ + 1;
    input_.count = n - 1;
    at_ += n;
    return stream_[at_ - n];
  }
  int FlushInflateWindow(size_t count) override {
    flushed += count;
    return 0;
  }
  size_t flushed = 0;

 private:
  const Bytes& stream_;
  InflateInput& input_;
  size_t at_ = 0;
};

template <class Decoder>
void BM_InflateOurs(benchmark::State& state) {
  const Image& img = Fixture::Get().image(static_cast<int>(state.range(0)));
  std::vector<BYTE> window(32768 + INFLATE_WINDOW_SLACK);
  for (auto _ : state) {
    InflateInput input;
    BenchHooks hooks(img.zlibStream, input);
    Decoder decoder(hooks, input);
    if (decoder.InflateStream(window.data(), 32768) != 0 || hooks.flushed != img.rawBytes)
      state.SkipWithError("inflate failed");
    benchmark::DoNotOptimize(window.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * img.rawBytes));
}

void BM_InflateZlib(benchmark::State& state) {
  const Image& img = Fixture::Get().image(static_cast<int>(state.range(0)));
  std::vector<BYTE> out(32768);
  for (auto _ : state) {
    z_stream z{};
    inflateInit(&z);
    z.next_in = const_cast<Bytef*>(img.zlibStream.data());
    z.avail_in = static_cast<uInt>(img.zlibStream.size());
    size_t total = 0;
    int rc;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      rc = inflate(&z, Z_NO_FLUSH);
      total += out.size() - z.avail_out;
    } while (rc == Z_OK);
    inflateEnd(&z);
    if (rc != Z_STREAM_END || total != img.rawBytes) state.SkipWithError("zlib failed");
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * img.rawBytes));
}

// Streams for the inflate comparison: the frame's bytes at zlib levels 1, 6 and 9, the noisy
// 4000 x 4000 image's IDAT data, and 8 MB of text.
struct Stream {
  Bytes z;
  size_t rawBytes = 0;
};

const std::vector<Stream>& InflateStreams() {
  static const std::vector<Stream> streams = [] {
    std::vector<Stream> out;
    std::ifstream in(std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.raw", std::ios::binary);
    Bytes frame((std::istreambuf_iterator<char>(in)), {});
    auto compressed = [](const Bytes& raw, int level) {
      Stream st;
      uLongf size = compressBound(raw.size());
      st.z.resize(size);
      compress2(st.z.data(), &size, raw.data(), raw.size(), level);
      st.z.resize(size);
      st.rawBytes = raw.size();
      return st;
    };
    for (int level : {1, 6, 9}) out.push_back(compressed(frame, level));
    const Image& large = Fixture::Get().image(1);
    out.push_back(Stream{large.zlibStream, large.rawBytes});
    const char* words[] = {"the ", "frame ", "of ", "Saturn ", "was ", "taken ", "at ", "range ", "with ", "filter\n"};
    std::mt19937 rng(8);
    Bytes text;
    while (text.size() < (8u << 20)) {
      const char* w = words[rng() % 10];
      text.insert(text.end(), w, w + std::strlen(w));
    }
    out.push_back(compressed(text, 6));
    return out;
  }();
  return streams;
}

// The program's fast inflate over zlib's without the Adler-32 check (equal work), over zlib's
// as a user calls it, and over libdeflate's zlib decompressor where it is built in: medians of
// interleaved rounds' ratios of the thread's processor time.
double ThreadSeconds();

bool InflateWithZlib(const Stream& st, bool adler, Bytes& out) {
  z_stream z{};
  inflateInit(&z);
  if (!adler) inflateValidate(&z, 0);
  z.next_in = const_cast<Bytef*>(st.z.data());
  z.avail_in = static_cast<uInt>(st.z.size());
  size_t total = 0;
  int rc;
  do {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_NO_FLUSH);
    total += out.size() - z.avail_out;
  } while (rc == Z_OK);
  inflateEnd(&z);
  return rc == Z_STREAM_END && total == st.rawBytes;
}

void BM_InflateOverPeers(benchmark::State& state) {
  const Stream& st = InflateStreams()[size_t(state.range(0))];
  std::vector<BYTE> window(32768 + INFLATE_WINDOW_SLACK);
  Bytes zout(32768);
#ifdef TAVENO_WITH_LIBDEFLATE
  Bytes whole(st.rawBytes);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
#endif
  std::vector<double> overNoAdler, overAdler, overLibdeflate;
  for (auto _ : state) {
    double t0 = ThreadSeconds();
    InflateInput input;
    BenchHooks hooks(st.z, input);
    FastInflateDecoder decoder(hooks, input);
    bool ok = decoder.InflateStream(window.data(), 32768) == 0 && hooks.flushed == st.rawBytes;
    double t1 = ThreadSeconds();
    ok = InflateWithZlib(st, false, zout) && ok;
    double t2 = ThreadSeconds();
    ok = InflateWithZlib(st, true, zout) && ok;
    double t3 = ThreadSeconds();
    overNoAdler.push_back((t1 - t0) / (t2 - t1));
    overAdler.push_back((t1 - t0) / (t3 - t2));
#ifdef TAVENO_WITH_LIBDEFLATE
    size_t got = 0;
    ok = libdeflate_zlib_decompress(d, st.z.data(), st.z.size(), whole.data(), whole.size(), &got) ==
             LIBDEFLATE_SUCCESS && got == st.rawBytes && ok;
    overLibdeflate.push_back((t1 - t0) / (ThreadSeconds() - t3));
#endif
    if (!ok) {
      state.SkipWithError("an inflate failed");
      break;
    }
  }
#ifdef TAVENO_WITH_LIBDEFLATE
  libdeflate_free_decompressor(d);
#endif
  auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
  };
  state.counters["ours/zlib_no_adler"] = median(overNoAdler);
  state.counters["ours/zlib"] = median(overAdler);
  if (!overLibdeflate.empty()) state.counters["ours/libdeflate"] = median(overLibdeflate);
}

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

double ThreadSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

// Argument 0: 800 x 800; 1: 4000 x 4000 with noise.
BENCHMARK(BM_InflateOurs<FastInflateDecoder>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateZlib)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateOurs<InflateDecoder>)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Argument 2: the 800 x 800 frame with the text flood (compare with argument 0).
BENCHMARK(BM_DecodePngOurs)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
// Streams 0-2: the frame at levels 1, 6, 9; 3: the noisy 4000 x 4000; 4: 8 MB of text.
BENCHMARK(BM_InflateOverPeers)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
