// The three filters. Each walks its region as the count loops of its definition do (rows outer,
// columns inner, coordinates modulo 2^32), but only over the in-image part: the rest reads 0 and
// writes nothing, so skipping it changes no byte, and a region of any size costs only the pixels
// it covers in the image. Rows are cut into an interior, where every neighbour lies in the image
// and plain loops over whole rows run, and a border, where each pixel goes through GetPixel.
//
// Overflow: convolution sums are formed in 64 bits, or in 16 or 32 bits when the kernel's
// weights bound every partial sum below that width's limit, so no kernel can overflow them;
// histogram counters are 64-bit; the stretch's threshold takes the region's area exactly.
#include "filters/area_filters.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "shell/services/taveno.h"

namespace {

constexpr uint64_t kCoordinateRange = uint64_t{1} << 32;

// The in-image part of a count loop over start, start + 1, ... (count coordinates, modulo
// 2^32) against [0, limit): at most two runs, in the order the loop visits them. The second run
// is the wrapped one, from 0; the loop has passed outside coordinates before it.
struct Runs {
  ULONG start = 0;  // the loop's first coordinate
  ULONG first[2] = {};
  ULONG count[2] = {};
  int n = 0;
  bool trailingOutside = false;  // the loop's last coordinate lies outside

  Runs(ULONG from, ULONG loopCount, ULONG limit) : start(from) {
    if (loopCount == 0) return;
    const uint64_t end = uint64_t{start} + loopCount;
    if (start < limit) Add(start, std::min<uint64_t>(end, limit) - start);
    if (end > kCoordinateRange) Add(0, std::min<uint64_t>(end - kCoordinateRange, limit));
    trailingOutside = static_cast<ULONG>(end - 1) >= limit;
  }
  uint64_t Total() const { return uint64_t{count[0]} + count[1]; }

 private:
  void Add(ULONG f, uint64_t c) {
    if (c == 0) return;
    first[n] = f;
    count[n] = static_cast<ULONG>(c);
    ++n;
  }
};

// Clamps a finished convolution value to a grey level.
inline BYTE Saturate(int64_t v) { return static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v); }

// The absolute value (when asked), the arithmetic right shift (32 or more shifts by 31) and the
// clamp of one convolution sum.
inline BYTE FinishSum(int64_t sum, bool absolute, unsigned shift) {
  if (absolute && sum < 0) sum = -sum;
  return Saturate(sum >> std::min(shift, 31u));
}

}  // namespace

// What a convolution or an edge detection needs in its rows, set up once per run.
struct AreaFilters::Pass {
  Runs columns{0, 0, 0};
  // Convolution.
  ULONG kernelWidth = 0, kernelHeight = 0, hx = 0, hy = 0;
  const LONG* kernel = nullptr;  // column-major, as the request holds it
  std::vector<int16_t> weights16;  // the same weights, when 16-bit sums cannot overflow
  std::vector<int32_t> weights32;  // likewise for 32-bit sums
  std::vector<int32_t> sums32;     // one row's 32-bit sums
  bool box = false;                // one weight but for the centre: boxWeight, boxWeight + boxExtra
  int16_t boxWeight = 0, boxExtra = 0;
  std::vector<uint16_t> columnSums;
  unsigned shift = 0;
  bool absolute = false;
  // Edge detection.
  unsigned threshold = 0;  // cut to 256: no strength (at most 255) reaches more
  bool keepSource = false;
};

struct AreaFilters::RowPlan : Runs {
  using Runs::Runs;
};

AreaFilters::AreaFilters(IMAGE_FILTER_REQUEST* request)
    : request_(request),
      source_(request->pbSource),
      target_(request->pbTarget),
      width_(request->ulWidth),
      height_(request->ulHeight) {
  if (!source_ || !target_) width_ = height_ = 0;  // no pixels: nothing is read or written
  // Only a region at the image's origin covers the whole image; one of that size elsewhere must
  // not whiten the pixels outside it.
  prefilled_ = request->ulRegionWidth == request->ulWidth && request->ulRegionHeight == request->ulHeight &&
               request->ulRegionX == 0 && request->ulRegionY == 0;
  const size_t bytes = size_t{width_} * height_;
  if (bytes == 0) return;
  if (prefilled_) std::memset(target_, 255, bytes);
  else if (source_ != target_) std::memcpy(target_, source_, bytes);
}

AreaFilters::~AreaFilters() = default;

bool AreaFilters::HaltRequested() const { return request_->bState.load(std::memory_order_relaxed) == REQUEST_HALT; }

BYTE AreaFilters::GetPixel(ULONG x, ULONG y) const {
  return x < width_ && y < height_ ? source_[size_t{y} * width_ + x] : 0;
}

void AreaFilters::SetPixel(ULONG x, ULONG y, BYTE value) {
  if (x < width_ && y < height_) target_[size_t{y} * width_ + x] = value;
}

void AreaFilters::InitializeLUT(BYTE* table) {
  for (int i = 0; i < 256; ++i) table[i] = static_cast<BYTE>(i);
}

BOOL AreaFilters::ParameterChecksOK(unsigned int, unsigned int, unsigned int, unsigned int, const char*) { return TRUE; }

// Rows run in the loop's order; the halt is looked at after each of them. Outside rows write
// nothing, so a stretch of them is one look, taken where the loop would have met them.
LONG AreaFilters::RunRows(const RowPlan& rows, void (AreaFilters::*row)(ULONG y)) {
  for (int r = 0; r < rows.n; ++r) {
    // A run the loop reaches only after outside rows: the look it took after them.
    if (rows.first[r] != rows.start && HaltRequested()) return RC_FILTER_HALTED;
    const ULONG first = rows.first[r];
    for (ULONG y = first; y - first < rows.count[r]; ++y) {
      (this->*row)(y);
      if (HaltRequested()) return RC_FILTER_HALTED;
    }
  }
  if (rows.trailingOutside && HaltRequested()) return RC_FILTER_HALTED;
  return RC_SUCCESS;
}

// ---------------------------------------------------------------------------------------------
// Contrast stretch.

void AreaFilters::GenerateHistogram(BYTE*, unsigned int x, unsigned int y, unsigned int width, unsigned int height) {
  std::fill(std::begin(histogram_), std::end(histogram_), 0);
  const Runs rows(y, height, height_), columns(x, width, width_);
  // Four interleaved tables keep equal neighbours from waiting on one counter; they are emptied
  // into the 64-bit counters before any can reach 2^32.
  uint32_t part[4][256] = {};
  const uint64_t rowsPerFlush = std::max<uint64_t>(1, (uint64_t{1} << 31) / std::max<ULONG>(width_, 1));
  uint64_t rowsSinceFlush = 0;
  auto flush = [&] {
    for (int v = 0; v < 256; ++v) {
      histogram_[v] += uint64_t{part[0][v]} + part[1][v] + part[2][v] + part[3][v];
      part[0][v] = part[1][v] = part[2][v] = part[3][v] = 0;
    }
    rowsSinceFlush = 0;
  };
  for (int r = 0; r < rows.n; ++r)
    for (ULONG row = rows.first[r]; row - rows.first[r] < rows.count[r]; ++row) {
      const BYTE* line = source_ + size_t{row} * width_;
      for (int c = 0; c < columns.n; ++c) {
        const BYTE* p = line + columns.first[c];
        const size_t n = columns.count[c];
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
          uint64_t eight;
          std::memcpy(&eight, p + i, sizeof eight);
          ++part[0][eight & 0xFF];
          ++part[1][(eight >> 8) & 0xFF];
          ++part[2][(eight >> 16) & 0xFF];
          ++part[3][(eight >> 24) & 0xFF];
          ++part[0][(eight >> 32) & 0xFF];
          ++part[1][(eight >> 40) & 0xFF];
          ++part[2][(eight >> 48) & 0xFF];
          ++part[3][eight >> 56];
        }
        for (; i < n; ++i) ++part[0][p[i]];
      }
      if (++rowsSinceFlush == rowsPerFlush) flush();
    }
  flush();
  // Every pixel of the rectangle outside the image reads as level 0.
  histogram_[0] += uint64_t{width} * height - rows.Total() * columns.Total();
}

void AreaFilters::ApplyLUT(const BYTE* table, unsigned int x, unsigned int y, unsigned int width, unsigned int height) {
  const Runs rows(y, height, height_), columns(x, width, width_);
  for (int r = 0; r < rows.n; ++r)
    for (ULONG row = rows.first[r]; row - rows.first[r] < rows.count[r]; ++row)
      for (int c = 0; c < columns.n; ++c) {
        const size_t at = size_t{row} * width_ + columns.first[c];
        const BYTE* from = source_ + at;
        BYTE* to = target_ + at;
        for (size_t i = 0; i < columns.count[c]; ++i) to[i] = table[from[i]];
      }
}

LONG AreaFilters::AdjustImageContrast() {
  const IMAGE_FILTER_REQUEST& r = *request_;
  regionWidth_ = r.ulRegionWidth;
  regionHeight_ = r.ulRegionHeight;
  // A level counts when it holds more than 0.3 % per unit of contrast of the region's pixels:
  // the area times 0.003, times the contrast, in double precision, cut toward zero.
  const double area = static_cast<double>(uint64_t{regionWidth_} * regionHeight_);
  const double limit = area * 0.003 * static_cast<double>(r.ulContrast);
  const uint64_t threshold = limit >= 18446744073709551616.0 ? UINT64_MAX : static_cast<uint64_t>(limit);

  BYTE table[256];
  InitializeLUT(table);
  GenerateHistogram(nullptr, r.ulRegionX, r.ulRegionY, regionWidth_, regionHeight_);
  int low = 0;
  while (low < 256 && histogram_[low] <= threshold) ++low;
  if (low == 256) low = 0;
  int high = 255;
  while (high > low && histogram_[high] <= threshold) --high;
  if (high == low) high = 255;  // no level above low counts (or low is 255 itself)

  // Levels low to high spread over 0 to 255 by a running sum of the step: the sum, not the
  // product, gives each entry (level 6 of 12 comes out 127, not 128).
  const double step = 256.0 / (high - low + 1);
  for (int v = 0; v < low; ++v) table[v] = 0;
  for (int v = high + 1; v < 256; ++v) table[v] = 255;
  double running = 0.0;
  for (int v = low; v <= high; ++v) {
    table[v] = static_cast<BYTE>(static_cast<int>(running));
    running += step;
  }
  ApplyLUT(table, r.ulRegionX, r.ulRegionY, regionWidth_, regionHeight_);
  return RC_SUCCESS;  // a halt never stops a stretch
}

// ---------------------------------------------------------------------------------------------
// Convolution.

namespace {

// Built for the plain instruction set and for AVX2, chosen when the program starts by what the
// processor has: the interior loops are where the filters spend their time. Not under the
// sanitizers, whose instrumented choosers would run before their runtimes are ready.
#if defined(__x86_64__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__) && !defined(__SANITIZE_ADDRESS__)
#define TAVENO_HOT_LOOP __attribute__((target_clones("avx2", "default")))
#else
#define TAVENO_HOT_LOOP
#endif

// The fast loops keep a pointer per tap; larger kernels take the pixel-by-pixel path.
constexpr int kMaxFastTaps = 128;
constexpr ULONG kMaxFastRows = 64;

// Sixteen lanes at a time through the compiler's vector types: AVX2 registers in the AVX2 build,
// pairs of SSE2 registers in the plain one.
using Bytes16 = uint8_t __attribute__((vector_size(16)));
using Words16 = int16_t __attribute__((vector_size(32)));
using UnsignedWords16 = uint16_t __attribute__((vector_size(32)));

// The interior of one output row, [x0, x1): every tap of every pixel lies in the image. rows[j]
// is source row y - hy + j; tap (i, j) of pixel x reads column x - hx + i. Sums in 16 bits (the
// kernel's weights bound every partial sum below 2^15), sixteen pixels at a time, the last few
// one by one.
TAVENO_HOT_LOOP
void ConvolveInterior16(const BYTE* const* rows, const int16_t* weights, int kernelWidth, int kernelHeight, ULONG hx,
                        ULONG x0, ULONG x1, unsigned shift, bool absolute, BYTE* out) {
  // A shift of 15 or more leaves only the sign, as 31 does for a wider sum.
  const int s = static_cast<int>(std::min(shift, 15u));
  const int taps = kernelWidth * kernelHeight;
  const BYTE* tapStart[kMaxFastTaps];
  for (int i = 0; i < kernelWidth; ++i)
    for (int j = 0; j < kernelHeight; ++j) tapStart[i * kernelHeight + j] = rows[j] + (x0 - hx) + i;
  const size_t n = x1 - x0;
  BYTE* o = out + x0;
  size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    Words16 sum = {};
    for (int t = 0; t < taps; ++t) {
      Bytes16 pixels;
      std::memcpy(&pixels, tapStart[t] + k, sizeof pixels);
      sum += weights[t] * __builtin_convertvector(pixels, Words16);
    }
    if (absolute) sum = sum < 0 ? -sum : sum;
    sum >>= s;
    sum = sum < 0 ? 0 : sum;
    sum = sum > 255 ? 255 : sum;
    const Bytes16 result = __builtin_convertvector(sum, Bytes16);
    std::memcpy(o + k, &result, sizeof result);
  }
  for (; k < n; ++k) {
    int sum = 0;
    for (int t = 0; t < taps; ++t) sum += weights[t] * tapStart[t][k];
    if (absolute && sum < 0) sum = -sum;
    sum >>= s;
    o[k] = static_cast<BYTE>(sum < 0 ? 0 : sum > 255 ? 255 : sum);
  }
}

// The same for a kernel of one weight w but for its centre tap (hx, hy), whose weight is w +
// extra, as the Mexican Hats are: each sum is w times the pixels' box sum plus extra times the
// centre. The box sums come from column sums of the kernel's rows, then sums of kernelWidth
// neighbouring columns. 16 bits hold every partial sum (the caller's bound); columns holds
// 2 (x1 - x0) + kernelWidth - 1 counters: the columns' sums, then the boxes'.
TAVENO_HOT_LOOP
void ConvolveBox16(const BYTE* const* rows, int kernelWidth, int kernelHeight, ULONG hx, ULONG hy, int16_t w,
                   int16_t extra, ULONG x0, ULONG x1, unsigned shift, bool absolute, uint16_t* __restrict columns,
                   BYTE* __restrict out) {
  const size_t n = x1 - x0, spread = n + kernelWidth - 1;
  const size_t first = x0 - hx;
  {
    const BYTE* __restrict row = rows[0] + first;
    for (size_t k = 0; k < spread; ++k) columns[k] = row[k];
  }
  for (int j = 1; j < kernelHeight; ++j) {
    const BYTE* __restrict row = rows[j] + first;
    for (size_t k = 0; k < spread; ++k) columns[k] = static_cast<uint16_t>(columns[k] + row[k]);
  }
  uint16_t* __restrict boxes = columns + spread;
  for (size_t k = 0; k < n; ++k) boxes[k] = columns[k];
  for (int i = 1; i < kernelWidth; ++i) {
    const uint16_t* __restrict shifted = columns + i;
    for (size_t k = 0; k < n; ++k) boxes[k] = static_cast<uint16_t>(boxes[k] + shifted[k]);
  }
  const BYTE* __restrict centre = rows[hy] + x0;
  const int s = static_cast<int>(std::min(shift, 15u));
  BYTE* __restrict o = out + x0;
  for (size_t k = 0; k < n; ++k) {
    int16_t v = static_cast<int16_t>(w * static_cast<int16_t>(boxes[k]) + extra * centre[k]);
    if (absolute) v = static_cast<int16_t>(v < 0 ? -v : v);
    v = static_cast<int16_t>(v >> s);
    o[k] = static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

// The same in 32 bits, for kernels whose sums need them.
TAVENO_HOT_LOOP
void ConvolveInterior32(const BYTE* const* rows, const int32_t* weights, int kernelWidth, int kernelHeight, ULONG hx,
                        ULONG x0, ULONG x1, unsigned shift, bool absolute, int32_t* __restrict acc,
                        BYTE* __restrict out) {
  const size_t n = x1 - x0;
  for (size_t k = 0; k < n; ++k) acc[k] = 0;
  for (int i = 0; i < kernelWidth; ++i)
    for (int j = 0; j < kernelHeight; ++j) {
      const int32_t w = weights[i * kernelHeight + j];
      const BYTE* __restrict p = rows[j] + (x0 - hx) + i;
      for (size_t k = 0; k < n; ++k) acc[k] += w * p[k];
    }
  const int s = static_cast<int>(std::min(shift, 31u));
  BYTE* __restrict o = out + x0;
  for (size_t k = 0; k < n; ++k) {
    int32_t v = acc[k];
    if (absolute && v < 0) v = -v;  // |v| fits: the bound keeps every sum above -2^31
    v >>= s;
    o[k] = static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
  }
}

}  // namespace

LONG AreaFilters::Convolution() {
  const IMAGE_FILTER_REQUEST& r = *request_;
  const ULONG x = r.ulRegionX, y = r.ulRegionY;
  regionWidth_ = r.ulRegionWidth;
  regionHeight_ = r.ulRegionHeight;
  const ULONG kw = r.ulKernelWidth, kh = r.ulKernelHeight;
  ParameterChecksOK(x, y, x + regionWidth_, y + regionHeight_, "CONV");
  if (width_ < kw || height_ < kh) return RC_KERNEL_TOO_LARGE;
  if (!r.plKernel && kw && kh) return RC_KERNEL_TOO_LARGE;  // no weights to read: not a kernel that fits

  Pass pass;
  pass.kernelWidth = kw;
  pass.kernelHeight = kh;
  pass.hx = kw / 2;
  pass.hy = kh / 2;
  pass.kernel = r.plKernel;
  pass.shift = r.ulShift;
  pass.absolute = r.fAbsolute != 0;
  // Output starts (hx, hy) from the region's corner. The count is cut to the columns before the
  // limit W - KW + 1, that difference taken in 32-bit unsigned arithmetic: from beyond the limit
  // it wraps, and the region's own width stays.
  const ULONG x0 = x + pass.hx, y0 = y + pass.hy;
  regionWidth_ = std::min<ULONG>(regionWidth_, (width_ - kw + 1) - x0);
  regionHeight_ = std::min<ULONG>(regionHeight_, (height_ - kh + 1) - y0);
  pass.columns = Runs(x0, regionWidth_, width_);

  // The narrowest sum that no partial sum of this kernel can overflow.
  const size_t taps = size_t{kw} * kh;
  int64_t bound = 0;
  for (size_t t = 0; t < taps; ++t) bound += std::abs(int64_t{r.plKernel[t]}) * 255;
  // A kernel of one weight but for its centre, within 16 bits: the box-sum road.
  const size_t centre = size_t{pass.hx} * kh + pass.hy;
  if (taps > 1 && taps <= 257) {
    const int64_t w = r.plKernel[centre == 0 ? 1 : 0], extra = int64_t{r.plKernel[centre]} - w;
    bool oneWeight = true;
    for (size_t t = 0; t < taps && oneWeight; ++t) oneWeight = t == centre || r.plKernel[t] == w;
    if (oneWeight && (std::abs(w) * int64_t(taps) + std::abs(extra)) * 255 <= INT16_MAX) {
      pass.box = true;
      pass.boxWeight = static_cast<int16_t>(w);
      pass.boxExtra = static_cast<int16_t>(extra);
      pass.columnSums.resize(2 * size_t{width_} + kw);
    }
  }
  if (bound <= INT16_MAX) {
    pass.weights16.assign(r.plKernel, r.plKernel + taps);
  } else if (bound <= INT32_MAX) {
    pass.weights32.assign(r.plKernel, r.plKernel + taps);
    pass.sums32.resize(width_);
  }

  pass_ = &pass;
  const LONG result = RunRows(RowPlan(y0, regionHeight_, height_), &AreaFilters::ConvolveRow);
  pass_ = nullptr;
  return result;
}

void AreaFilters::ConvolveRow(ULONG y) {
  Pass& p = *pass_;
  BYTE* out = target_ + size_t{y} * width_;
  auto borderPixel = [&](ULONG x) {
    int64_t sum = 0;
    for (ULONG i = 0; i < p.kernelWidth; ++i)
      for (ULONG j = 0; j < p.kernelHeight; ++j)
        sum += int64_t{p.kernel[size_t{i} * p.kernelHeight + j]} * GetPixel(x - p.hx + i, y - p.hy + j);
    out[x] = FinishSum(sum, p.absolute, p.shift);
  };
  // Interior columns: x - hx >= 0 and x - hx + KW - 1 < W; interior rows likewise.
  const bool interiorRow = y >= p.hy && uint64_t{y} - p.hy + p.kernelHeight <= height_;
  const ULONG interiorFirst = p.hx, interiorEnd = width_ - p.kernelWidth + p.hx + 1;
  const bool fast = interiorRow && (!p.weights16.empty() || !p.weights32.empty());
  const BYTE* rows[kMaxFastRows];
  const bool rowsFit = p.kernelHeight <= kMaxFastRows && uint64_t{p.kernelWidth} * p.kernelHeight <= kMaxFastTaps;
  if (fast && rowsFit)
    for (ULONG j = 0; j < p.kernelHeight; ++j) rows[j] = source_ + size_t{y - p.hy + j} * width_;
  for (int c = 0; c < p.columns.n; ++c) {
    const ULONG first = p.columns.first[c], end = first + p.columns.count[c];
    if (!fast || !rowsFit) {
      for (ULONG x = first; x < end; ++x) borderPixel(x);
      continue;
    }
    const ULONG lo = std::clamp(interiorFirst, first, end), hi = std::clamp(interiorEnd, lo, end);
    for (ULONG x = first; x < lo; ++x) borderPixel(x);
    const int kw = static_cast<int>(p.kernelWidth), kh = static_cast<int>(p.kernelHeight);
    if (hi > lo && p.box)
      ConvolveBox16(rows, kw, kh, p.hx, p.hy, p.boxWeight, p.boxExtra, lo, hi, p.shift, p.absolute, p.columnSums.data(),
                    out);
    else if (hi > lo && !p.weights16.empty())
      ConvolveInterior16(rows, p.weights16.data(), kw, kh, p.hx, lo, hi, p.shift, p.absolute, out);
    else if (hi > lo)
      ConvolveInterior32(rows, p.weights32.data(), kw, kh, p.hx, lo, hi, p.shift, p.absolute,
                         p.sums32.data(), out);
    for (ULONG x = hi; x < end; ++x) borderPixel(x);
  }
}

// ---------------------------------------------------------------------------------------------
// Edge detection.

namespace {

// The four pairs of opposite three-pixel means around the centre, each mean cut toward zero;
// the strength is the largest absolute difference. Neighbours are named by compass point, up
// being the row above (y + 1).
template <typename T>
inline T EdgeStrength(T nw, T n, T ne, T w, T e, T sw, T s, T se) {
  const T d1 = static_cast<T>((nw + n + w) / 3 - (se + e + s) / 3);
  const T d2 = static_cast<T>((w + nw + sw) / 3 - (e + ne + se) / 3);
  const T d3 = static_cast<T>((n + ne + e) / 3 - (s + w + sw) / 3);
  const T d4 = static_cast<T>((n + ne + nw) / 3 - (s + se + sw) / 3);
  auto magnitude = [](T v) { return static_cast<T>(v < 0 ? -v : v); };
  return std::max(std::max(magnitude(d1), magnitude(d2)), std::max(magnitude(d3), magnitude(d4)));
}

// Columns [x0, x1) of a row whose eight neighbours all lie in the image. The same sums as
// EdgeStrength, in 16-bit lanes: a sum of three levels is at most 765, and its third is taken
// unsigned, which is the truncation of the definition.
TAVENO_HOT_LOOP
void EdgesInterior(const BYTE* up, const BYTE* mid, const BYTE* down, ULONG x0, ULONG x1, unsigned threshold,
                   bool keepSource, BYTE* out) {
  // Column k of these is x0 - 1 + k: the left neighbours at k, the centres at k + 1.
  const BYTE* u = up + x0 - 1;
  const BYTE* m = mid + x0 - 1;
  const BYTE* d = down + x0 - 1;
  BYTE* o = out + x0;
  const size_t count = x1 - x0;
  const BYTE* kept = keepSource ? m + 1 : o;  // what a pixel below the threshold keeps
  const int16_t t = static_cast<int16_t>(threshold);
  size_t k = 0;
  for (; k + 16 <= count; k += 16) {
    auto at = [&](const BYTE* row, size_t offset) {
      Bytes16 b;
      std::memcpy(&b, row + k + offset, sizeof b);
      return __builtin_convertvector(b, UnsignedWords16);
    };
    const UnsignedWords16 nw = at(u, 0), n = at(u, 1), ne = at(u, 2), w = at(m, 0), e = at(m, 2);
    const UnsignedWords16 sw = at(d, 0), s = at(d, 1), se = at(d, 2);
    auto third = [](UnsignedWords16 sum) { return reinterpret_cast<Words16>(sum / 3); };
    auto magnitude = [](Words16 a, Words16 b) {
      const Words16 high = a > b ? a : b, low = a > b ? b : a;
      return high - low;
    };
    const Words16 d1 = magnitude(third(nw + n + w), third(se + e + s));
    const Words16 d2 = magnitude(third(w + nw + sw), third(e + ne + se));
    const Words16 d3 = magnitude(third(n + ne + e), third(s + w + sw));
    const Words16 d4 = magnitude(third(n + ne + nw), third(s + se + sw));
    const Words16 d12 = d1 > d2 ? d1 : d2, d34 = d3 > d4 ? d3 : d4;
    const Words16 strength = d12 > d34 ? d12 : d34;
    Bytes16 keep;
    std::memcpy(&keep, kept + k, sizeof keep);
    const Words16 result = strength >= t ? Words16{} + 255 : __builtin_convertvector(keep, Words16);
    const Bytes16 bytes = __builtin_convertvector(result, Bytes16);
    std::memcpy(o + k, &bytes, sizeof bytes);
  }
  for (; k < count; ++k) {
    const int strength = EdgeStrength<int>(u[k], u[k + 1], u[k + 2], m[k], m[k + 2], d[k], d[k + 1], d[k + 2]);
    o[k] = strength >= t ? 255 : kept[k];
  }
}

}  // namespace

LONG AreaFilters::SobelEdgeDetect() {
  const IMAGE_FILTER_REQUEST& r = *request_;
  regionWidth_ = r.ulRegionWidth;
  regionHeight_ = r.ulRegionHeight;
  const ULONG x0 = r.ulRegionX + 1, y0 = r.ulRegionY + 1;
  // The counts are cut to the image's size less two, whatever the origin.
  const ULONG columns = std::min<ULONG>(regionWidth_, width_ - 2);
  const ULONG rows = std::min<ULONG>(regionHeight_, height_ - 2);
  ParameterChecksOK(x0, y0, x0 + regionWidth_, y0 + regionHeight_, "SOBEL");
  // A whole-image run draws its edges over the picture, as a region run does: its destination
  // starts as a copy, not as white.
  if (prefilled_ && source_ != target_ && width_ && height_) std::memcpy(target_, source_, size_t{width_} * height_);

  Pass pass;
  pass.columns = Runs(x0, columns, width_);
  pass.threshold = std::min<ULONG>(r.ulThreshold, 256);
  pass.keepSource = r.fKeepSource != 0;
  pass_ = &pass;
  const LONG result = RunRows(RowPlan(y0, rows, height_), &AreaFilters::EdgeRow);
  pass_ = nullptr;
  return result;
}

void AreaFilters::EdgeRow(ULONG y) {
  const Pass& p = *pass_;
  BYTE* out = target_ + size_t{y} * width_;
  auto borderPixel = [&](ULONG x) {
    auto at = [&](int dx, int dy) { return static_cast<int>(GetPixel(x + dx, y + dy)); };
    const int strength = EdgeStrength<int>(at(-1, 1), at(0, 1), at(1, 1), at(-1, 0), at(1, 0), at(-1, -1), at(0, -1), at(1, -1));
    if (static_cast<unsigned>(strength) >= p.threshold) out[x] = 255;
    else if (p.keepSource) out[x] = GetPixel(x, y);
  };
  const bool interiorRow = y >= 1 && uint64_t{y} + 1 < height_;
  for (int c = 0; c < p.columns.n; ++c) {
    const ULONG first = p.columns.first[c], end = first + p.columns.count[c];
    if (!interiorRow || width_ < 3) {
      for (ULONG x = first; x < end; ++x) borderPixel(x);
      continue;
    }
    const ULONG lo = std::clamp<ULONG>(1, first, end), hi = std::clamp<ULONG>(width_ - 1, lo, end);
    for (ULONG x = first; x < lo; ++x) borderPixel(x);
    const BYTE* mid = source_ + size_t{y} * width_;
    EdgesInterior(mid + width_, mid, mid - width_, lo, hi, p.threshold, p.keepSource, out);
    for (ULONG x = hi; x < end; ++x) borderPixel(x);
  }
}
