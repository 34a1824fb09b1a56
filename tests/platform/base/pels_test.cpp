// Rectangle fills: every pel of the rectangle takes the value and no pel beside it changes, for
// widths on both sides of the point where a row is seeded and then doubled by copies.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/pels.h"

namespace {

template <typename Pel>
void ExpectFilled(size_t width, size_t rows, size_t stride, size_t left) {
  const Pel before = Pel(0x5A), value = Pel(0xA7C3E1u);
  // One guard row below and above, and room left and right of the rectangle in every row.
  std::vector<Pel> buffer((rows + 2) * stride, before);
  Pel* first = buffer.data() + stride + left;
  pl::FillPelRows(first, ptrdiff_t(stride), width, rows, value);
  for (size_t y = 0; y < rows + 2; ++y)
    for (size_t x = 0; x < stride; ++x) {
      const bool inside = y >= 1 && y <= rows && x >= left && x < left + width;
      ASSERT_EQ(buffer[y * stride + x], inside ? value : before) << "pel " << x << " of row " << y;
    }
}

TEST(FillPelRows, EveryPelOfTheRectangleAndNoneBeside) {
  const struct {
    const char* why;
    size_t width, rows;
  } cases[] = {
      {"nothing wide", 0, 3},
      {"no rows", 40, 0},
      {"one pel", 1, 1},
      {"a column", 1, 7},
      {"just under the seed, stored pel by pel", pl::kPelSeed - 1, 3},
      {"the seed exactly", pl::kPelSeed, 3},
      {"one past the seed", pl::kPelSeed + 1, 3},
      {"twice the seed and one", 2 * pl::kPelSeed + 1, 2},
      {"a power of two", 512, 2},
      {"a notebook's width", 896, 5},
      {"a title bar's width, one row", 1016, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    ExpectFilled<uint32_t>(c.width, c.rows, c.width + 9, 5);
    ExpectFilled<uint8_t>(c.width, c.rows, c.width + 9, 5);
  }
}

}  // namespace
