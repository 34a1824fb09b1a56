// Drawing primitives on index surfaces: lines, dots, boxes, pels and filled rectangles, at the
// edges and with coordinates of any size.
#include <climits>
#include <string>

#include "tests/platform/gpi/gpi_fixture.h"

namespace gpitest {
namespace {

using DrawTest = GpiTest;

// The pictures below are written for this size: six strings of eight characters.
constexpr LONG kW = 8, kH = 6;
// This is a raw table index, stored in the pel as it is, and it differs from the value of pels
// that were not drawn.
constexpr LONG kInk = 9;

// The surface as text, top row first: '#' for ink, '.' for anything else.
std::string Picture(const MemorySurface& s, LONG w = kW, LONG h = kH) {
  // The pels come bottom row first, so the loop below runs y downwards to put the top row first.
  // The width must be the surface's own, since y * w + x finds the pel.
  std::vector<uint32_t> pels = s.pels();
  std::string out;
  for (LONG y = h - 1; y >= 0; --y) {
    for (LONG x = 0; x < w; ++x) out += pels[size_t(y * w + x)] == uint32_t(kInk) ? '#' : '.';
    out += '\n';
  }
  return out;
}

// Each row gets a closing newline, as in Picture, so the two strings can be compared directly.
std::string Rows(std::initializer_list<const char*> rows) {
  std::string out;
  for (const char* r : rows) out += std::string(r) + "\n";
  return out;
}

TEST_F(DrawTest, LinesDrawBothEndsAndClip) {
  struct Row {
    const char* name;
    POINTL from, to;
    LONG type;
    std::string picture;
  };
  // The steep line has x = y / 4: y = 1 gives 0.25 and stays at 0, y = 2 gives 0.5 and goes up to
  // 1. Dots fall on every second pel counted from the start, even off the surface: from -3 they
  // are at -3, -1, 1, 3 and 5. The extreme rows span 2^32 - 1 pels, more than 32 bits can hold as
  // a signed difference, so the arithmetic must be wider and clipping must not walk the line pel
  // by pel.
  const Row rows[] = {
      {"horizontal", {1, 1}, {5, 1}, LINETYPE_SOLID,
       Rows({"........", "........", "........", "........", ".#####..", "........"})},
      {"one pel", {3, 3}, {3, 3}, LINETYPE_SOLID,
       Rows({"........", "........", "...#....", "........", "........", "........"})},
      {"steep, rounded half up", {0, 0}, {1, 4}, LINETYPE_SOLID,
       Rows({"........", ".#......", ".#......", ".#......", "#.......", "#......."})},
      {"diagonal", {0, 0}, {5, 5}, LINETYPE_SOLID,
       Rows({".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."})},
      {"dotted from its start", {0, 0}, {6, 0}, LINETYPE_DOT,
       Rows({"........", "........", "........", "........", "........", "#.#.#.#."})},
      {"dotted, odd length, leftwards", {7, 2}, {2, 2}, LINETYPE_DOT,
       Rows({"........", "........", "........", "...#.#.#", "........", "........"})},
      {"dotted from outside keeps its phase", {-3, 0}, {5, 0}, LINETYPE_DOT,
       Rows({"........", "........", "........", "........", "........", ".#.#.#.."})},
      {"other types are dotted", {0, 5}, {7, 5}, LINETYPE_DASHDOT,
       Rows({"#.#.#.#.", "........", "........", "........", "........", "........"})},
      {"invisible draws nothing", {0, 5}, {7, 5}, LINETYPE_INVISIBLE,
       Rows({"........", "........", "........", "........", "........", "........"})},
      {"across the whole range", {INT32_MIN, 2}, {INT32_MAX, 2}, LINETYPE_SOLID,
       Rows({"........", "........", "........", "########", "........", "........"})},
      {"dotted across the whole range", {INT32_MIN, 2}, {INT32_MAX, 2}, LINETYPE_DOT,
       Rows({"........", "........", "........", "#.#.#.#.", "........", "........"})},
      {"corner to corner of the range", {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, LINETYPE_SOLID,
       Rows({".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."})},
      {"vertical far right", {INT32_MAX, INT32_MIN}, {INT32_MAX, INT32_MAX}, LINETYPE_SOLID,
       Rows({"........", "........", "........", "........", "........", "........"})},
      {"steep from far below", {2, INT32_MIN}, {3, 5}, LINETYPE_SOLID,
       Rows({"...#....", "...#....", "...#....", "...#....", "...#....", "...#...."})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // A new surface for each row keeps the ink of one case out of the next picture.
    MemorySurface s(kW, kH);
    GpiSetColor(s.hps, kInk);
    GpiSetLineType(s.hps, r.type);
    GpiMove(s.hps, &r.from);
    // A line that is clipped away or invisible still counts as drawn, so the result is GPI_OK in
    // every row.
    EXPECT_EQ(GpiLine(s.hps, &r.to), GPI_OK);
    EXPECT_EQ(Picture(s), r.picture);
    POINTL now{};
    GpiQueryCurrentPosition(s.hps, &now);
    // The current position moves to the unclipped end point, even when that lies far off the
    // surface.
    EXPECT_EQ(now.x, r.to.x);
    EXPECT_EQ(now.y, r.to.y);
  }
}

TEST_F(DrawTest, BoxesIncludeTheirCorners) {
  struct Row {
    const char* name;
    POINTL from, corner;
    LONG control, type;
    std::string picture;
  };
  // Dotted sides keep their own phase: from (0, 0) to (6, 4) the bottom has dots at x = 0, 2, 4
  // and 6, and the left side at y = 0, 2 and 4. Over the whole range a fill covers the surface,
  // while an outline leaves it blank because all four sides lie outside. The crossing box shows
  // only its bottom side, at y = 2.
  const Row rows[] = {
      {"outline", {1, 1}, {4, 3}, DRO_OUTLINE, LINETYPE_SOLID,
       Rows({"........", "........", ".####...", ".#..#...", ".####...", "........"})},
      {"fill, corners swapped", {4, 3}, {1, 1}, DRO_FILL, LINETYPE_SOLID,
       Rows({"........", "........", ".####...", ".####...", ".####...", "........"})},
      {"outline and fill", {0, 0}, {1, 1}, DRO_OUTLINEFILL, LINETYPE_SOLID,
       Rows({"........", "........", "........", "........", "##......", "##......"})},
      {"the surface's own edges", {0, 0}, {7, 5}, DRO_OUTLINE, LINETYPE_SOLID,
       Rows({"########", "#......#", "#......#", "#......#", "#......#", "########"})},
      {"dotted sides, each from its first corner", {0, 0}, {6, 4}, DRO_OUTLINE, LINETYPE_DOT,
       Rows({"........", "#.#.#.#.", "........", "#.....#.", "........", "#.#.#.#."})},
      {"filled over the whole range", {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, DRO_FILL, LINETYPE_SOLID,
       Rows({"########", "########", "########", "########", "########", "########"})},
      {"outlined over the whole range", {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, DRO_OUTLINE,
       LINETYPE_SOLID, Rows({"........", "........", "........", "........", "........", "........"})},
      {"outline crossing the surface", {-5, 2}, {INT32_MAX, INT32_MAX}, DRO_OUTLINE, LINETYPE_SOLID,
       Rows({"........", "........", "........", "########", "........", "........"})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MemorySurface s(kW, kH);
    GpiSetColor(s.hps, kInk);
    GpiSetLineType(s.hps, r.type);
    GpiMove(s.hps, &r.from);
    EXPECT_EQ(GpiBox(s.hps, r.control, &r.corner, 0, 0), GPI_OK);
    EXPECT_EQ(Picture(s), r.picture);
    POINTL now{};
    GpiQueryCurrentPosition(s.hps, &now);
    // This differs from GpiLine, which moves to its end point. Code that draws several boxes from
    // one corner needs no GpiMove between them.
    EXPECT_EQ(now.x, r.from.x) << "a box leaves the current position";
  }
  MemorySurface s(kW, kH);
  POINTL corner{1, 1};
  // Only the three DRO_ values used above are accepted, so 0 and 4 are errors and not boxes
  // without sides.
  EXPECT_EQ(GpiBox(s.hps, 0, &corner, 0, 0), GPI_ERROR);
  EXPECT_EQ(GpiBox(s.hps, 4, &corner, 0, 0), GPI_ERROR);
}

TEST_F(DrawTest, PelsInsideAndOutside) {
  MemorySurface s(kW, kH);
  GpiSetColor(s.hps, kInk);
  struct Row {
    POINTL at;
    bool inside;
  };
  // The valid range is 0 to 7 across and 0 to 5 up, and (8, 0) and (0, 6) are the first points
  // beyond it.
  const Row rows[] = {{{0, 0}, true},          {{7, 5}, true},         {{8, 0}, false},
                      {{-1, 0}, false},        {{0, 6}, false},        {{0, -1}, false},
                      {{INT32_MAX, 0}, false}, {{INT32_MIN, INT32_MIN}, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.at.x << "," << r.at.y);
    EXPECT_EQ(GpiSetPel(s.hps, &r.at), GPI_OK);
    // Setting a pel outside is quietly accepted, but reading one has no value to give and returns
    // GPI_ALTERROR.
    EXPECT_EQ(GpiQueryPel(s.hps, &r.at), r.inside ? kInk : GPI_ALTERROR);
  }
  auto pels = s.pels();
  // Exactly the two inside points may hold ink. Without a check on x, (8, 0) would land on element
  // 8, which is the pel (0, 1).
  EXPECT_EQ(std::count(pels.begin(), pels.end(), uint32_t(kInk)), 2);
}

TEST_F(DrawTest, FilledRectanglesExcludeRightAndTop) {
  struct Row {
    const char* name;
    RECTL r;
    std::string picture;
  };
  // The order is left, bottom, right, top: {1, 1, 4, 3} fills x from 1 to 3 and y from 1 to 2, six
  // pels. An inverted rectangle is empty and its corners are not swapped, unlike those of GpiBox.
  const Row rows[] = {
      {"inside", {1, 1, 4, 3}, Rows({"........", "........", "........", ".###....", ".###....", "........"})},
      {"empty", {2, 2, 2, 5}, Rows({"........", "........", "........", "........", "........", "........"})},
      {"inverted", {5, 5, 1, 1}, Rows({"........", "........", "........", "........", "........", "........"})},
      {"the whole range", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
       Rows({"########", "########", "########", "########", "########", "########"})},
      {"from far left", {INT32_MIN, 5, 2, 6}, Rows({"##......", "........", "........", "........", "........", "........"})},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    MemorySurface s(kW, kH);
    // The colour comes from the argument, so the PS needs no GpiSetColor first. An empty rectangle
    // also counts as success.
    EXPECT_TRUE(WinFillRect(s.hps, &r.r, kInk));
    EXPECT_EQ(Picture(s), r.picture);
  }
}

TEST_F(DrawTest, AttributesThatSuppressOrRefuseDrawing) {
  MemorySurface s(kW, kH);
  GpiSetColor(s.hps, kInk);
  // With this mix, lines, boxes and single pels must all leave the surface as it was.
  EXPECT_TRUE(GpiSetMix(s.hps, FM_LEAVEALONE));
  POINTL a{0, 0}, b{7, 5};
  GpiMove(s.hps, &a);
  GpiLine(s.hps, &b);
  GpiBox(s.hps, DRO_FILL, &a, 0, 0);
  GpiSetPel(s.hps, &a);
  EXPECT_EQ(Picture(s), Rows({"........", "........", "........", "........", "........", "........"}));
  // A value outside the defined ones is refused by each setter with FALSE.
  EXPECT_FALSE(GpiSetMix(s.hps, 99));
  EXPECT_FALSE(GpiSetBackMix(s.hps, 99));
  EXPECT_FALSE(GpiSetLineType(s.hps, 10));
  EXPECT_FALSE(GpiSetLineType(s.hps, -1));
  // Drawing calls report a missing point or PS as GPI_ERROR, while GpiMove returns FALSE.
  EXPECT_EQ(GpiLine(s.hps, nullptr), GPI_ERROR);
  EXPECT_EQ(GpiLine(0, &b), GPI_ERROR);
  EXPECT_FALSE(GpiMove(0, &b));
}

TEST_F(DrawTest, SurfacesWithoutPelsDrawNothingSafely) {
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
  HPS hps = GpiCreatePS(0, hdc, nullptr, PU_PELS | GPIA_ASSOC);  // no bitmap selected
  POINTL a{0, 0}, b{100, 100};
  GpiMove(hps, &a);
  // Without a bitmap there is nothing to draw on, and the calls behave as if everything were
  // clipped away. Only the query fails, since there is no pel to read.
  EXPECT_EQ(GpiLine(hps, &b), GPI_OK);
  EXPECT_EQ(GpiBox(hps, DRO_FILL, &a, 0, 0), GPI_OK);
  EXPECT_EQ(GpiQueryPel(hps, &a), GPI_ALTERROR);
  EXPECT_EQ(GpiCharString(hps, 3, "abc"), GPI_OK);
  GpiDestroyPS(hps);
  DevCloseDC(hdc);
}

TEST_F(DrawTest, OneBitBitmapsHoldTheNearestOfTwo) {
  MemorySurface s(8, 1, 1);
  struct Row {
    LONG colour;
    uint32_t bit;
  };
  // Red is 255^2 from black but 2 * 255^2 from white, so it becomes 0. Raw indices are not matched
  // by colour: 1, 3 and 2 give 1, 1 and 0, the low bit of each.
  const Row rows[] = {{CLR_WHITE, 1}, {CLR_BLACK, 0}, {CLR_RED, 0}, {CLR_PALEGRAY, 1}, {1, 1}, {3, 1}, {2, 0}};
  LONG x = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.colour);
    GpiSetColor(s.hps, r.colour);
    // Each row takes the next pel. The surface is eight wide, so a table of more than eight rows
    // would need a wider one.
    POINTL p{x++, 0};
    GpiSetPel(s.hps, &p);
    EXPECT_EQ(uint32_t(GpiQueryPel(s.hps, &p)), r.bit);
  }
}

}  // namespace
}  // namespace gpitest
