// Blits between memory surfaces: unscaled and stretched copies, clipping, overhang, and the
// target-only raster operations.
#include <climits>

#include "tests/platform/gpi/gpi_fixture.h"

namespace gpitest {
namespace {

using BlitTest = GpiTest;

// The target is two pels wider and two higher than the source, so an unscaled copy over the whole
// target runs off the source at the right and top.
constexpr int32_t kSourceW = 10, kSourceH = 8, kTargetW = 12, kTargetH = 10;
// Source pels run from 1 to 80, so 200 can't be mistaken for a copied one.
constexpr uint32_t kUntouched = 200;

// Source pel (x, y) holds 1 + x + 10 y, so every pel names its origin.
std::vector<BYTE> SourceRows() {
  // The padding stays 0, a value no source pel has, so a copy that strayed into it would show.
  std::vector<BYTE> rows(12 * kSourceH, 0);  // 10 pels padded to 12 bytes
  for (int y = 0; y < kSourceH; ++y)
    for (int x = 0; x < kSourceW; ++x) rows[size_t(y) * 12 + x] = BYTE(1 + x + 10 * y);
  return rows;
}

// What a blit must leave: pel replication from the lower-left corners, floor(i * S / T);
// target pels outside the target rectangle, or whose source pel is outside the source, stay.
std::vector<uint32_t> Expected(const POINTL* p, int count) {
  // Starts from an untouched target, so each pel skipped below is expected to keep its old value.
  std::vector<uint32_t> out(size_t(kTargetW) * kTargetH, kUntouched);
  // Extents are taken in 64 bits: INT32_MAX - INT32_MIN is 2^32 - 1, which overflows 32. With
  // three points the source takes the target's extent.
  int64_t tw = int64_t(p[1].x) - p[0].x, th = int64_t(p[1].y) - p[0].y;
  int64_t sw = count == 4 ? int64_t(p[3].x) - p[2].x : tw, sh = count == 4 ? int64_t(p[3].y) - p[2].y : th;
  // An empty or inverted rectangle, target or source, changes nothing.
  if (tw <= 0 || th <= 0 || sw <= 0 || sh <= 0) return out;
  // Clamping the loops keeps even the full 32-bit rectangles to 120 steps. The offsets below still
  // count from the unclamped corner, so clipping doesn't shift the picture.
  for (int64_t y = std::max<int64_t>(0, p[0].y); y < std::min<int64_t>(kTargetH, p[1].y); ++y)
    for (int64_t x = std::max<int64_t>(0, p[0].x); x < std::min<int64_t>(kTargetW, p[1].x); ++x) {
      // Both an offset and a source extent can approach 2^32, and their product would then
      // overflow 64 bits.
      __extension__ __int128 i = x - p[0].x, j = y - p[0].y;
      // In "three to seven", offsets 0 to 6 times 3 / 7 give 0, 0, 0, 1, 1, 2, 2, so target
      // columns 1 to 7 read source columns 2, 2, 2, 3, 3, 4, 4. Offsets are never negative here,
      // so the division rounds down.
      int64_t sx = p[2].x + int64_t(count == 4 ? i * sw / tw : i);
      int64_t sy = p[2].y + int64_t(count == 4 ? j * sh / th : j);
      if (sx >= 0 && sx < kSourceW && sy >= 0 && sy < kSourceH) out[size_t(y * kTargetW + x)] = uint32_t(1 + sx + 10 * sy);
    }
  return out;
}

// Runs each row on an 8-bit and a 24-bit target and compares the whole surface with Expected, so a
// stray write outside the rectangle fails too.
TEST_F(BlitTest, CopiesClipToBothSurfaces) {
  std::vector<BYTE> rows = SourceRows();
  BITMAPINFO2 info;
  FillInfo(info, kSourceW, kSourceH, 8);
  MemorySurface source(kSourceW, kSourceH, 8, rows.data(), &info);
  // Rows of 12 pels are 12 bytes at 8 bits and 36 at 24, both multiples of 4, so neither fill
  // needs padding.
  std::vector<BYTE> fill(size_t(kTargetW) * kTargetH, BYTE(kUntouched));
  BITMAPINFO2 targetInfo;
  FillInfo(targetInfo, kTargetW, kTargetH, 8);
  struct Row {
    const char* name;
    int count;
    POINTL p[4];
  };
  // Points are target lower-left and upper-right, then source lower-left and, when stretching,
  // upper-right; upper-right corners are exclusive. In "huge stretch" the whole visible target
  // falls on source pel (5, 4), so each pel becomes 46. In "huge source" no sampled pel lies
  // inside the source, so nothing changes.
  const Row rows3[] = {
      {"inside", 3, {{1, 1}, {5, 4}, {2, 2}}},
      {"target past the right and top edges", 3, {{8, 7}, {20, 20}, {0, 0}}},
      {"target from below and left of the surface", 3, {{-3, -2}, {4, 4}, {0, 0}}},
      {"source overhang leaves the last columns (a 12-pel-wider copy)", 3, {{0, 0}, {12, 8}, {0, 0}}},
      {"source from below and left of the source", 3, {{0, 0}, {6, 6}, {-2, -1}}},
      {"empty target", 3, {{3, 3}, {3, 6}, {0, 0}}},
      {"inverted target", 3, {{5, 5}, {2, 2}, {0, 0}}},
      {"far outside", 3, {{INT32_MAX - 5, 0}, {INT32_MAX, 5}, {0, 0}}},
      {"every coordinate", 3, {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {0, 0}}},
      {"double", 4, {{0, 0}, {8, 8}, {0, 0}, {4, 4}}},
      {"halve", 4, {{0, 0}, {5, 4}, {0, 0}, {10, 8}}},
      {"three to seven", 4, {{1, 2}, {8, 9}, {2, 1}, {5, 4}}},
      {"stretch with source overhang", 4, {{0, 0}, {12, 10}, {5, 4}, {11, 9}}},
      {"inverted source", 4, {{0, 0}, {4, 4}, {4, 4}, {0, 0}}},
      {"huge stretch", 4, {{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {0, 0}, {10, 8}}},
      {"huge source", 4, {{0, 0}, {12, 10}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}}},
  };
  // The same copies onto a 24-bit surface go through the source's table (here the grey ramp), a
  // row at a time when unscaled.
  std::vector<BYTE> rgbFill(size_t(kTargetW) * kTargetH * 3, BYTE(kUntouched));
  BITMAPINFO2 rgbInfo;
  FillInfo(rgbInfo, kTargetW, kTargetH, 24);
  for (const Row& r : rows3) {
    SCOPED_TRACE(r.name);
    // A fresh target per row keeps one copy's pels from hiding what the next fails to write.
    MemorySurface target(kTargetW, kTargetH, 8, fill.data(), &targetInfo);
    // Clipped, empty and inverted rectangles still count as success.
    EXPECT_EQ(GpiBitBlt(target.hps, source.hps, r.count, r.p, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    EXPECT_EQ(target.pels(), Expected(r.p, r.count));
    MemorySurface rgbTarget(kTargetW, kTargetH, 24, rgbFill.data(), &rgbInfo);
    EXPECT_EQ(GpiBitBlt(rgbTarget.hps, source.hps, r.count, r.p, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
    std::vector<uint32_t> grey = Expected(r.p, r.count);
    // Grey entry v is v in all three bytes. This holds for untouched pels too: 200 becomes
    // 0xC8C8C8, just what the fill bytes make.
    for (uint32_t& v : grey) v *= 0x010101u;
    EXPECT_EQ(rgbTarget.pels(), grey);
  }
}

// The answer is written out by hand, independent of Expected: offsets 0 to 3 times 2 / 4 give 0,
// 0, 1, 1 on both axes.
TEST_F(BlitTest, StretchReplicatesPels) {
  const BYTE rows[8] = {1, 2, 0, 0, 3, 4, 0, 0};  // 2 x 2, rows padded to 4 bytes
  BITMAPINFO2 info;
  FillInfo(info, 2, 2, 8);
  MemorySurface source(2, 2, 8, rows, &info);
  MemorySurface target(4, 4);
  const POINTL p[4] = {{0, 0}, {4, 4}, {0, 0}, {2, 2}};
  ASSERT_EQ(GpiBitBlt(target.hps, source.hps, 4, p, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  EXPECT_EQ(target.pels(), (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));
}

// Copying in place from left to right would smear the first pel into 1, 1, 1, 1.
TEST_F(BlitTest, CopyWithinOneSurfaceReadsTheOldPels) {
  const BYTE rows[4] = {1, 2, 3, 4};
  BITMAPINFO2 info;
  FillInfo(info, 4, 1, 8);
  MemorySurface s(4, 1, 8, rows, &info);
  const POINTL p[3] = {{1, 0}, {4, 1}, {0, 0}};  // shift right by one, overlapping
  ASSERT_EQ(GpiBitBlt(s.hps, s.hps, 3, p, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  EXPECT_EQ(s.pels(), (std::vector<uint32_t>{1, 1, 2, 3}));
}

// The source handle is 0 and two points suffice, as neither operation reads a source.
TEST_F(BlitTest, PatternCopyAndInvertNeedOnlyTheTarget) {
  MemorySurface s(4, 2);
  GpiSetColor(s.hps, 9);
  const POINTL fill[2] = {{1, 0}, {3, 2}};
  EXPECT_EQ(GpiBitBlt(s.hps, 0, 2, fill, ROP_PATCOPY, BBO_IGNORE), GPI_OK);
  EXPECT_EQ(s.pels(), (std::vector<uint32_t>{0, 9, 9, 0, 0, 9, 9, 0}));
  const POINTL invert[2] = {{0, 0}, {2, 1}};
  EXPECT_EQ(GpiBitBlt(s.hps, 0, 2, invert, ROP_DSTINVERT, BBO_IGNORE), GPI_OK);
  // The inversion covers the two leftmost pels of the bottom row and flips all 8 index bits: 0
  // becomes 255 and 9 becomes 246.
  EXPECT_EQ(s.pels(), (std::vector<uint32_t>{255, 246, 9, 0, 0, 9, 9, 0}));
}

TEST_F(BlitTest, RefusedCalls) {
  MemorySurface a(2, 2), b(2, 2);
  const POINTL p[4] = {{0, 0}, {2, 2}, {0, 0}, {2, 2}};
  struct Row {
    const char* name;
    HPS target, source;
    LONG count, rop;
    const POINTL* points;
  };
  // The array holds four points, so a call that accepted a count of five would read past its end.
  const Row rows[] = {
      {"two points for a copy", a.hps, b.hps, 2, ROP_SRCCOPY, p},
      {"five points", a.hps, b.hps, 5, ROP_SRCCOPY, p},
      {"no points", a.hps, b.hps, 3, ROP_SRCCOPY, nullptr},
      {"unknown raster operation", a.hps, b.hps, 3, 0x0066, p},
      {"no source", a.hps, 0, 3, ROP_SRCCOPY, p},
      {"no target", 0, b.hps, 3, ROP_SRCCOPY, p},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(GpiBitBlt(r.target, r.source, r.count, r.points, r.rop, BBO_IGNORE), GPI_ERROR);
  }
}

TEST_F(BlitTest, WorldCoordinateBlitOfAnUnselectedBitmap) {
  const BYTE rows[8] = {1, 2, 0, 0, 3, 4, 0, 0};
  BITMAPINFO2 info;
  FillInfo(info, 2, 2, 8);
  MemorySurface holder(2, 2, 8, rows, &info);
  MemorySurface target(4, 4);
  const POINTL p[4] = {{0, 0}, {4, 4}, {0, 0}, {2, 2}};
  EXPECT_EQ(GpiWCBitBlt(target.hps, holder.hbm, 4, p, ROP_SRCCOPY, BBO_IGNORE), GPI_ERROR) << "still selected";
  // The bitmap has to be out of its presentation space before the call accepts it by handle.
  GpiSetBitmap(holder.hps, 0);
  EXPECT_EQ(GpiWCBitBlt(target.hps, holder.hbm, 4, p, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  EXPECT_EQ(target.pels(), (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4}));

  // On a twips PS the target is in twips: 15 twips per pel.
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
  HPS twips = GpiCreatePS(0, hdc, nullptr, PU_TWIPS | GPIA_ASSOC);
  BITMAPINFOHEADER2 h = Header(4, 4, 8);
  HBITMAP page = GpiCreateBitmap(twips, &h, 0, nullptr, nullptr);
  GpiSetBitmap(twips, page);
  // Only the target is scaled by the page unit: 30 / 15 = 2 and 60 / 15 = 4. The source stays in
  // bitmap pels, so this is a 2 x 2 copy without stretching.
  const POINTL q[4] = {{30, 30}, {60, 60}, {0, 0}, {2, 2}};  // pels (2, 2) to (4, 4)
  EXPECT_EQ(GpiWCBitBlt(twips, holder.hbm, 4, q, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  EXPECT_EQ(pl::gpi::testing::ReadBitmap(page)->pels,
            (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 0, 0, 3, 4}));
  // A selected bitmap can't be deleted, so it is deselected first.
  GpiSetBitmap(twips, 0);
  GpiDeleteBitmap(page);
  GpiDestroyPS(twips);
  DevCloseDC(hdc);
  // Puts the holder back as it was built before it goes out of scope.
  GpiSetBitmap(holder.hps, holder.hbm);
}

}  // namespace
}  // namespace gpitest
