// The mosaic's arithmetic: the default grid by screen height, the cells of a client region, the
// copy of a frame into its cell with the wrap back to cell 0, and the area the pool can hold.
#include <gtest/gtest.h>

#include "mosaic/mosaic_geometry.h"

namespace {

TEST(MosaicGeometry, DefaultLayoutByScreenHeight) {
  struct Row {
    LONG height;
    MOSAIC_LAYOUT expected;
  };
  const Row rows[] = {
      {480, {2, 1, 14}},     // trunc(240 - 140) - 86
      {481, {2, 2, 20}},     // trunc(240.5 - 140) = 100, less 80
      {600, {2, 2, 80}},
      {768, {2, 2, 164}},
      {769, {4, 3, 244}},    // trunc(384.5 - 140)
      {1024, {4, 3, 372}},
      {201, {2, 1, -125}},   // trunc(-39.5) = -39 toward zero, not -40
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.height);
    MOSAIC_LAYOUT l = DefaultLayoutFor(r.height);
    EXPECT_EQ(l.lFramesWide, r.expected.lFramesWide);
    EXPECT_EQ(l.lFramesHigh, r.expected.lFramesHigh);
    EXPECT_EQ(l.lDialogBottom, r.expected.lDialogBottom);
  }
}

TEST(MosaicGeometry, CellsOfTheClientRegion) {
  struct Row {
    LONG width, height, wide, high;
    MOSAIC_CELLS expected;
  };
  const Row rows[] = {
      {800, 560, 4, 3, {12, 200, 178}},  // 560 / 3 = 186, less 8
      {800, 560, 1, 1, {1, 800, 552}},
      {800, 560, 9, 9, {81, 88, 54}},    // 800 / 9 = 88, 560 / 9 = 62, less 8
      {1016, 637, 3, 2, {6, 338, 310}},
      {40, 60, 9, 9, {81, 4, -2}},       // a tiny desktop: cells too small to hold a frame
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.width << "x" << r.height << " " << r.wide << "x" << r.high);
    MOSAIC_CELLS c = PartitionCells(r.width, r.height, r.wide, r.high);
    EXPECT_EQ(c.lCellCount, r.expected.lCellCount);
    EXPECT_EQ(c.lCellWidth, r.expected.lCellWidth);
    EXPECT_EQ(c.lCellHeight, r.expected.lCellHeight);
  }
}

TEST(MosaicGeometry, AFrameLandsInItsCellLeftToRightThenUp) {
  struct Row {
    ULONG cell;
    ULONG wide;
    POINTL lowerLeft;
  };
  // 200 x 178 cells of a client region whose lower-left is (4, 52).
  const Row rows[] = {
      {0, 4, {2, 26}},       // (0 + 4 - 2, 0 + 52 - 26)
      {3, 4, {602, 26}},     // the last of the bottom row
      {4, 4, {2, 204}},      // the first of the next row up
      {11, 4, {602, 382}},   // the top right cell of a 4 x 3 grid
      {0, 1, {2, 26}},       // 1 x 1: every frame into the one cell
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.cell);
    auto p = PlaceCell(r.cell, r.wide, 200, 178, 4, 52);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->aptl[0].x, r.lowerLeft.x);
    EXPECT_EQ(p->aptl[0].y, r.lowerLeft.y);
    EXPECT_EQ(p->aptl[1].x, r.lowerLeft.x + 197);  // no stretching: (cx - 3) x (cy - 3) pels
    EXPECT_EQ(p->aptl[1].y, r.lowerLeft.y + 175);
    EXPECT_EQ(p->aptl[2].x, 0);
    EXPECT_EQ(p->aptl[2].y, 0);
  }
  // A cell of 3 pels or fewer holds nothing and is skipped, never a copy with inverted corners.
  EXPECT_FALSE(PlaceCell(0, 9, 3, 50, 4, 52));
  EXPECT_FALSE(PlaceCell(0, 9, 50, -2, 4, 52));
}

TEST(MosaicGeometry, TheMosaicAreaFitsTheLargestBlock) {
  constexpr size_t kBlock = 2048000;
  EXPECT_EQ(MosaicAreaHeightFor(1028, 637, kBlock), 637);     // 1016 x 637 fits
  EXPECT_EQ(MosaicAreaHeightFor(2568, 1300, kBlock), 801);    // 2556 x 1300 would not: 2048000 / 2556
  EXPECT_LE(int64_t(2568 - 12) * MosaicAreaHeightFor(2568, 1300, kBlock), int64_t(kBlock));
  EXPECT_EQ(MosaicAreaHeightFor(10, 300, kBlock), 300);       // no bitmap at all: nothing to cut
}

}  // namespace
