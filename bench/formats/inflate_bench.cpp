// The fast inflate decoder beside its peers on the same streams, with equal work on every side:
// each decoder inflates the whole stream and checks nothing the others skip.
//   ours            FastInflateDecoder, the input in 8192-byte slices as the PNG decoder's chunk
//                   buffer gives it, the output through a 32 KiB window whose flushes are read
//                   in place (as the PNG decoder reads them);
//   libdeflate      libdeflate's raw DEFLATE decompressor into one buffer (no Adler-32);
//   zlib_no_adler   zlib's inflate with inflateValidate(strm, 0), 32 KiB of output at a time;
//   zlib            zlib's inflate as a user calls it (Adler-32 checked).
// Inputs, made here at start: the Voyager frame's pixels at zlib levels 1, 6 and 9; a 4000 x 4000
// image tiled from the frame with noise added; a 1000 x 1000 RGB image of smooth gradients; 8 MB
// of text; the frame in stored blocks (level 0). Each benchmark iteration is one round that runs
// every decoder once, in an order that turns from round to round; the counters are the medians
// of the rounds' ratios of the thread's processor time (ours / peer).
// Goals: ours/libdeflate <= 1.0 on the frame streams and the noisy image, <= 1.2 on text and
// gradients; ours/zlib <= 0.5 everywhere.
#include <benchmark/benchmark.h>
#include <zlib.h>
#ifdef TAVENO_WITH_LIBDEFLATE
#include <libdeflate.h>
#endif

#include <algorithm>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "formats/inflate.h"

namespace {

using Bytes = std::vector<uint8_t>;

struct Stream {
  const char* name;
  Bytes zlib;  // the zlib stream: 2-byte header, DEFLATE data, Adler-32
  size_t rawBytes = 0;
};

Bytes Compress(const Bytes& raw, int level) {
  uLongf size = compressBound(raw.size());
  Bytes z(size);
  if (compress2(z.data(), &size, raw.data(), raw.size(), level) != Z_OK) std::abort();
  z.resize(size);
  return z;
}

Bytes Frame() {
  std::ifstream in(std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.raw", std::ios::binary);
  Bytes frame((std::istreambuf_iterator<char>(in)), {});
  if (frame.size() != 800u * 800u) std::abort();
  return frame;
}

Bytes NoisyTiles(const Bytes& frame) {
  Bytes big(size_t{4000} * 4000);
  std::mt19937 rng(4369805);
  for (size_t y = 0; y < 4000; y++)
    for (size_t x = 0; x < 4000; x++) {
      int v = frame[(y % 800) * 800 + (x % 800)] + static_cast<int>(rng() % 9) - 4;
      big[y * 4000 + x] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
  return big;
}

Bytes Gradients() {
  Bytes rgb(size_t{1000} * 1000 * 3);
  for (size_t y = 0; y < 1000; y++)
    for (size_t x = 0; x < 1000; x++) {
      uint8_t* px = &rgb[(y * 1000 + x) * 3];
      px[0] = static_cast<uint8_t>(x * 255 / 999);
      px[1] = static_cast<uint8_t>(y * 255 / 999);
      px[2] = static_cast<uint8_t>((x + y) * 255 / 1998);
    }
  return rgb;
}

Bytes Text() {
  const char* words[] = {"the ",  "frame ", "of ",   "Saturn ", "was ",     "taken ",  "at ",    "range ",
                         "with ", "filter ", "narrow ", "angle ", "camera ", "exposure ", "rings\n", "moon "};
  std::mt19937 rng(8);
  Bytes text;
  while (text.size() < (8u << 20)) {
    const char* w = words[rng() % 16];
    text.insert(text.end(), w, w + std::strlen(w));
  }
  return text;
}

const std::vector<Stream>& Streams() {
  static const std::vector<Stream> streams = [] {
    const Bytes frame = Frame();
    auto make = [](const char* name, const Bytes& raw, int level) { return Stream{name, Compress(raw, level), raw.size()}; };
    std::vector<Stream> out;
    out.push_back(make("frame level 1", frame, 1));
    out.push_back(make("frame level 6", frame, 6));
    out.push_back(make("frame level 9", frame, 9));
    out.push_back(make("noisy 4000 x 4000", NoisyTiles(frame), 6));
    out.push_back(make("RGB gradients", Gradients(), 6));
    out.push_back(make("8 MB of text", Text(), 6));
    out.push_back(make("frame stored", frame, 0));
    return out;
  }();
  return streams;
}

// Feeds the DEFLATE data in 8192-byte slices, as the PNG decoder's chunk buffer does; the flushed
// window is read in place (one byte of it kept, so that the flushes cannot be dropped).
class SliceHooks : public InflateHooks {
 public:
  SliceHooks(const Bytes& zlib, InflateInput& input) : zlib_(zlib), input_(input) {
    at_ = 2 + std::min<size_t>(8192, zlib_.size() - 2);
    input_.next = zlib_.data() + 2;
    input_.count = at_ - 2;
  }
  int NextCompressedByte() override {
    if (at_ >= zlib_.size()) return -10;
    const size_t n = std::min<size_t>(8192, zlib_.size() - at_);
    input_.next = zlib_.data() + at_ + 1;
    input_.count = n - 1;
    at_ += n;
    return zlib_[at_ - n];
  }
  int FlushInflateWindow(const BYTE* bytes, size_t count) override {
    flushed += count;
    if (count > 0) seen ^= bytes[count - 1];
    return 0;
  }
  size_t flushed = 0;
  BYTE seen = 0;

 private:
  const Bytes& zlib_;
  InflateInput& input_;
  size_t at_ = 0;
};

bool InflateOurs(FastInflateDecoder& decoder, const Stream& st, std::vector<BYTE>& window) {
  InflateInput input;
  SliceHooks hooks(st.zlib, input);
  decoder.Rebind(hooks, input);
  const bool ok = decoder.InflateStream(window.data(), 32768) == 0 && hooks.flushed == st.rawBytes;
  benchmark::DoNotOptimize(hooks.seen);
  return ok;
}

bool InflateZlib(const Stream& st, bool adler, Bytes& out) {
  z_stream z{};
  inflateInit(&z);
  if (!adler) inflateValidate(&z, 0);
  z.next_in = const_cast<Bytef*>(st.zlib.data());
  z.avail_in = static_cast<uInt>(st.zlib.size());
  size_t total = 0;
  int rc;
  do {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_NO_FLUSH);
    total += out.size() - z.avail_out;
  } while (rc == Z_OK);
  inflateEnd(&z);
  benchmark::DoNotOptimize(out.data());
  return rc == Z_STREAM_END && total == st.rawBytes;
}

double ThreadSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

enum Peer { OURS, LIBDEFLATE, ZLIB_NO_ADLER, ZLIB, PEERS };

void BM_InflateOverPeers(benchmark::State& state) {
  const Stream& st = Streams()[static_cast<size_t>(state.range(0))];
  state.SetLabel(st.name);
  std::vector<BYTE> window(32768);
  Bytes zout(32768);
  InflateInput unused;
  SliceHooks none(st.zlib, unused);
  FastInflateDecoder decoder(none, unused);  // made once: its tables are reused from stream to stream
#ifdef TAVENO_WITH_LIBDEFLATE
  Bytes whole(st.rawBytes);
  libdeflate_decompressor* d = libdeflate_alloc_decompressor();
  const bool haveLibdeflate = true;
#else
  const bool haveLibdeflate = false;
#endif
  std::vector<double> ratio[PEERS];
  int round = 0;
  for (auto _ : state) {
    double seconds[PEERS] = {};
    bool ok = true;
    for (int k = 0; k < PEERS; k++) {
      const int peer = (k + round) % PEERS;  // the order turns, so no side always runs first
      const double t0 = ThreadSeconds();
      switch (peer) {
        case OURS: ok = InflateOurs(decoder, st, window) && ok; break;
        case ZLIB_NO_ADLER: ok = InflateZlib(st, false, zout) && ok; break;
        case ZLIB: ok = InflateZlib(st, true, zout) && ok; break;
        case LIBDEFLATE: {
#ifdef TAVENO_WITH_LIBDEFLATE
          size_t got = 0;
          ok = libdeflate_deflate_decompress(d, st.zlib.data() + 2, st.zlib.size() - 6, whole.data(), whole.size(),
                                             &got) == LIBDEFLATE_SUCCESS && got == st.rawBytes && ok;
          benchmark::DoNotOptimize(whole.data());
#endif
          break;
        }
      }
      seconds[peer] = ThreadSeconds() - t0;
    }
    round++;
    if (!ok) {
      state.SkipWithError("an inflate failed");
      break;
    }
    for (int p = LIBDEFLATE; p < PEERS; p++) ratio[p].push_back(seconds[OURS] / seconds[p]);
    ratio[OURS].push_back(seconds[OURS]);
  }
#ifdef TAVENO_WITH_LIBDEFLATE
  libdeflate_free_decompressor(d);
#endif
  state.counters["ours_ms"] = 1e3 * Median(ratio[OURS]);
  if (haveLibdeflate) state.counters["ours/libdeflate"] = Median(ratio[LIBDEFLATE]);
  state.counters["ours/zlib_no_adler"] = Median(ratio[ZLIB_NO_ADLER]);
  state.counters["ours/zlib"] = Median(ratio[ZLIB]);
}

// 0-2: the frame at levels 1, 6, 9; 3: noisy 4000 x 4000; 4: RGB gradients; 5: text; 6: stored.
BENCHMARK(BM_InflateOverPeers)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
