// Region union: whatever is added, the region holds exactly the pels of every rectangle added,
// as disjoint rectangles, whether the new one lies inside one rectangle, across several or
// partly outside.
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/region.h"

namespace {

constexpr int32_t kSide = 24;

bool Disjoint(const pl::Region& r) {
  const auto& rects = r.rects();
  for (size_t i = 0; i < rects.size(); ++i)
    for (size_t j = i + 1; j < rects.size(); ++j)
      if (!pl::Intersect(rects[i], rects[j]).empty()) return false;
  return true;
}

TEST(RegionAdd, HoldsExactlyThePelsAdded) {
  const struct {
    const char* why;
    std::vector<pl::Rect> added;
  } cases[] = {
      {"inside the one rectangle", {{2, 2, 10, 10}, {4, 4, 3, 3}}},
      {"the same rectangle again", {{2, 2, 10, 10}, {2, 2, 10, 10}}},
      {"over the one rectangle", {{4, 4, 3, 3}, {2, 2, 10, 10}}},
      {"across two rectangles that cover it together", {{0, 0, 8, 8}, {8, 0, 8, 8}, {4, 2, 8, 4}}},
      {"partly outside", {{0, 0, 8, 8}, {6, 6, 8, 8}}},
      {"beside, touching", {{0, 0, 8, 8}, {8, 0, 4, 8}}},
      {"inside the second of several", {{0, 0, 4, 4}, {10, 10, 8, 8}, {20, 0, 2, 2}, {12, 12, 2, 3}}},
      {"an empty one", {{0, 0, 8, 8}, {3, 3, 0, 5}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    pl::Region region;
    for (const pl::Rect& r : c.added) region.add(r);
    EXPECT_TRUE(Disjoint(region));
    for (int32_t y = 0; y < kSide; ++y)
      for (int32_t x = 0; x < kSide; ++x) {
        bool expected = false;
        for (const pl::Rect& r : c.added) expected = expected || r.contains(x, y);
        ASSERT_EQ(region.contains(x, y), expected) << x << "," << y;
      }
  }
}

}  // namespace
