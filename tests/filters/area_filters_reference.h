// A slow, direct statement of the three filters, step by step as they are defined: every loop
// counts over the whole region in 32-bit unsigned coordinates and every pixel goes through the
// bounds-checked read and write. Written for clarity, not speed; the program's filters must
// equal it byte for byte.
//
// Two choices of this program are part of it: sums and counters are 64-bit (so no kernel or
// region overflows them), a region of the image's size fills the destination with 255 only at
// the origin (0, 0), and a whole-image edge detection starts from a copy of the picture.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "filters/filter_request.h"

namespace reference {

struct Outcome {
  std::vector<BYTE> target;
  LONG result = 0;
  ULONG regionWidth = 0, regionHeight = 0;  // the region as the filter last cut it
};

// Looked at after every row of a convolution or an edge detection; true stops the run.
using HaltCheck = std::function<bool()>;

class Run {
 public:
  Run(const IMAGE_FILTER_REQUEST& r, const std::vector<BYTE>& source) : r_(r), source_(source) {
    const bool wholeImage = r.ulRegionWidth == r.ulWidth && r.ulRegionHeight == r.ulHeight && r.ulRegionX == 0 &&
                            r.ulRegionY == 0;
    out_.target = wholeImage ? std::vector<BYTE>(source.size(), 255) : source;
    wholeImage_ = wholeImage;
  }

  BYTE Get(ULONG x, ULONG y) const { return x < r_.ulWidth && y < r_.ulHeight ? source_[size_t{y} * r_.ulWidth + x] : 0; }
  void Set(ULONG x, ULONG y, BYTE v) {
    if (x < r_.ulWidth && y < r_.ulHeight) out_.target[size_t{y} * r_.ulWidth + x] = v;
  }

  Outcome Contrast() {
    const ULONG X = r_.ulRegionX, Y = r_.ulRegionY, RW = r_.ulRegionWidth, RH = r_.ulRegionHeight;
    out_.regionWidth = RW;
    out_.regionHeight = RH;
    // 1. T = RW x RH x 0.003 x c, in double precision, cut toward zero.
    const uint64_t T = static_cast<uint64_t>(static_cast<double>(uint64_t{RW} * RH) * 0.003 * r_.ulContrast);
    // 2. Identity table.
    BYTE lut[256];
    for (int i = 0; i < 256; i++) lut[i] = static_cast<BYTE>(i);
    // 3. Histogram of the region.
    uint64_t hist[256] = {};
    for (ULONG n = 0; n < RH; n++)
      for (ULONG m = 0; m < RW; m++) hist[Get(X + m, Y + n)]++;
    // 4. low: the first level from 0 whose count is greater than T; 0 if none.
    int low = 0;
    for (int level = 0; level <= 255; level++)
      if (hist[level] > T) {
        low = level;
        break;
      }
    // 5. high: the first level from 255 down, while above low, whose count is greater than T.
    int high = 255;
    for (int level = 255; level > low; level--)
      if (hist[level] > T) {
        high = level;
        break;
      }
    // 6.-8.
    const double step = 256.0 / (high - low + 1);
    for (int level = 0; level < low; level++) lut[level] = 0;
    for (int level = high + 1; level <= 255; level++) lut[level] = 255;
    double running = 0.0;
    for (int level = low; level <= high; level++) {
      lut[level] = static_cast<BYTE>(static_cast<int>(running));
      running = running + step;
    }
    // 9. Applied to the region.
    for (ULONG n = 0; n < RH; n++)
      for (ULONG m = 0; m < RW; m++) Set(X + m, Y + n, lut[Get(X + m, Y + n)]);
    out_.result = 0;
    return out_;
  }

  Outcome Convolution(const HaltCheck& halted) {
    const ULONG W = r_.ulWidth, H = r_.ulHeight, KW = r_.ulKernelWidth, KH = r_.ulKernelHeight;
    out_.regionWidth = r_.ulRegionWidth;
    out_.regionHeight = r_.ulRegionHeight;
    if (W < KW || H < KH) {
      out_.result = 500;
      return out_;
    }
    const ULONG hx = KW / 2, hy = KH / 2;
    const ULONG X0 = r_.ulRegionX + hx, Y0 = r_.ulRegionY + hy;
    const ULONG D = (W - KW + 1) - X0, E = (H - KH + 1) - Y0;  // wrap when past the limit
    const ULONG columns = r_.ulRegionWidth < D ? r_.ulRegionWidth : D;
    const ULONG rows = r_.ulRegionHeight < E ? r_.ulRegionHeight : E;
    out_.regionWidth = columns;
    out_.regionHeight = rows;
    for (ULONG n = 0; n < rows; n++) {
      const ULONG y = Y0 + n;
      for (ULONG m = 0; m < columns; m++) {
        const ULONG x = X0 + m;
        int64_t sum = 0;
        for (ULONG i = 0; i < KW; i++)
          for (ULONG j = 0; j < KH; j++) sum += int64_t{r_.plKernel[i * KH + j]} * Get(x - hx + i, y - hy + j);
        if (r_.fAbsolute) sum = sum < 0 ? -sum : sum;
        sum >>= (r_.ulShift >= 32 ? 31 : r_.ulShift);
        if (sum < 0) sum = 0;
        if (sum > 255) sum = 255;
        Set(x, y, static_cast<BYTE>(sum));
      }
      if (halted()) {
        out_.result = 501;
        return out_;
      }
    }
    out_.result = 0;
    return out_;
  }

  Outcome Sobel(const HaltCheck& halted) {
    const ULONG W = r_.ulWidth, H = r_.ulHeight;
    out_.regionWidth = r_.ulRegionWidth;
    out_.regionHeight = r_.ulRegionHeight;
    if (wholeImage_) out_.target = source_;  // edges over the picture
    const ULONG columns = r_.ulRegionWidth < W - 2 ? r_.ulRegionWidth : W - 2;
    const ULONG rows = r_.ulRegionHeight < H - 2 ? r_.ulRegionHeight : H - 2;
    for (ULONG n = 0; n < rows; n++) {
      const ULONG y = r_.ulRegionY + 1 + n;
      for (ULONG m = 0; m < columns; m++) {
        const ULONG x = r_.ulRegionX + 1 + m;
        auto p = [&](int dx, int dy) { return int{Get(x + dx, y + dy)}; };
        const int pairs[4][2] = {
            {(p(-1, 1) + p(0, 1) + p(-1, 0)) / 3, (p(1, -1) + p(1, 0) + p(0, -1)) / 3},
            {(p(-1, 0) + p(-1, 1) + p(-1, -1)) / 3, (p(1, 0) + p(1, 1) + p(1, -1)) / 3},
            {(p(0, 1) + p(1, 1) + p(1, 0)) / 3, (p(0, -1) + p(-1, 0) + p(-1, -1)) / 3},
            {(p(0, 1) + p(1, 1) + p(-1, 1)) / 3, (p(0, -1) + p(1, -1) + p(-1, -1)) / 3},
        };
        int strength = 0;
        for (const auto& pair : pairs) {
          const int d = pair[0] - pair[1];
          strength = std::max(strength, d < 0 ? -d : d);
        }
        if (static_cast<int64_t>(strength) >= int64_t{r_.ulThreshold}) Set(x, y, 255);
        else if (r_.fKeepSource) Set(x, y, p(0, 0));
      }
      if (halted()) {
        out_.result = 501;
        return out_;
      }
    }
    out_.result = 0;
    return out_;
  }

 private:
  const IMAGE_FILTER_REQUEST& r_;
  const std::vector<BYTE>& source_;
  Outcome out_;
  bool wholeImage_ = false;
};

}  // namespace reference
