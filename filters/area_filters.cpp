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
        const ULONG n = columns.count[c];
        ULONG i = 0;
        for (; i + 4 <= n; i += 4) {
          ++part[0][p[i]];
          ++part[1][p[i + 1]];
          ++part[2][p[i + 2]];
          ++part[3][p[i + 3]];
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
        for (ULONG i = 0; i < columns.count[c]; ++i) to[i] = table[from[i]];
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

// The interior of one output row: every tap of every pixel of [x0, x1) lies in the image.
// rows[j] points at source row y - hy + j; tap i of pixel x reads column x - hx + i. Sums of width Acc, taps
// in the kernel's storage order; KW and KH fix the kernel's size at compile time when non-zero.
template <typename Acc, int KW, int KH>
void ConvolveInterior(const BYTE* const* rows, const Acc* weights, int kernelWidth, int kernelHeight, ULONG hx,
                      ULONG x0, ULONG x1, unsigned shift, bool absolute, BYTE* __restrict out) {
  constexpr int kBlock = 32;
  const int kw = KW ? KW : kernelWidth;
  const int kh = KH ? KH : kernelHeight;
  // A shift of the type's width or more leaves only the sign, as 31 does for a 64-bit sum
  // that fits in Acc.
  const unsigned s = std::min<unsigned>(shift, sizeof(Acc) * 8 - 1);
  for (ULONG x = x0; x < x1; x += kBlock) {
    const int n = static_cast<int>(std::min<ULONG>(kBlock, x1 - x));
    Acc acc[kBlock] = {};
    if (n == kBlock) {
      for (int i = 0; i < kw; ++i)
        for (int j = 0; j < kh; ++j) {
          const Acc w = weights[i * kh + j];
          const BYTE* p = rows[j] + (x - hx) + i;
          for (int k = 0; k < kBlock; ++k) acc[k] = static_cast<Acc>(acc[k] + w * p[k]);
        }
    } else {
      for (int i = 0; i < kw; ++i)
        for (int j = 0; j < kh; ++j) {
          const Acc w = weights[i * kh + j];
          const BYTE* p = rows[j] + (x - hx) + i;
          for (int k = 0; k < n; ++k) acc[k] = static_cast<Acc>(acc[k] + w * p[k]);
        }
    }
    BYTE* o = out + x;
    if (absolute)
      for (int k = 0; k < n; ++k) {
        Acc v = acc[k] < 0 ? static_cast<Acc>(-acc[k]) : acc[k];
        v = static_cast<Acc>(v >> s);
        o[k] = static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    else
      for (int k = 0; k < n; ++k) {
        const Acc v = static_cast<Acc>(acc[k] >> s);
        o[k] = static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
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
  if (bound <= INT16_MAX) pass.weights16.assign(r.plKernel, r.plKernel + taps);
  else if (bound <= INT32_MAX) pass.weights32.assign(r.plKernel, r.plKernel + taps);

  pass_ = &pass;
  const LONG result = RunRows(RowPlan(y0, regionHeight_, height_), &AreaFilters::ConvolveRow);
  pass_ = nullptr;
  return result;
}

void AreaFilters::ConvolveRow(ULONG y) {
  const Pass& p = *pass_;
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
  const BYTE* rows[64];
  const bool rowsFit = p.kernelHeight <= 64;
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
    if (!p.weights16.empty()) {
      const int16_t* w = p.weights16.data();
      if (kw == 3 && kh == 3) ConvolveInterior<int16_t, 3, 3>(rows, w, kw, kh, p.hx, lo, hi, p.shift, p.absolute, out);
      else if (kw == 5 && kh == 5) ConvolveInterior<int16_t, 5, 5>(rows, w, kw, kh, p.hx, lo, hi, p.shift, p.absolute, out);
      else ConvolveInterior<int16_t, 0, 0>(rows, w, kw, kh, p.hx, lo, hi, p.shift, p.absolute, out);
    } else {
      ConvolveInterior<int32_t, 0, 0>(rows, p.weights32.data(), kw, kh, p.hx, lo, hi, p.shift, p.absolute, out);
    }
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

// Columns [x0, x1) of a row whose eight neighbours all lie in the image.
void EdgesInterior(const BYTE* up, const BYTE* mid, const BYTE* down, ULONG x0, ULONG x1, unsigned threshold,
                   bool keepSource, BYTE* __restrict out) {
  const int16_t t = static_cast<int16_t>(threshold);
  for (ULONG x = x0; x < x1; ++x) {
    const int16_t strength =
        EdgeStrength<int16_t>(up[x - 1], up[x], up[x + 1], mid[x - 1], mid[x + 1], down[x - 1], down[x], down[x + 1]);
    out[x] = strength >= t ? 255 : keepSource ? mid[x] : out[x];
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
