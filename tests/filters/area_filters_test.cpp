// The filter algorithms: the pinned cases of their definition in one table, and a randomised
// differential test against the slow, direct reference beside this file.
#include "filters/area_filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "area_filters_reference.h"
#include "shell/services/taveno.h"

namespace {

// One filter run's inputs.
struct Job {
  ULONG width = 0, height = 0;
  // One byte per pixel, width x height of them, row 0 first. The runners work on a copy, so the
  // job still holds the untouched picture for the checks and for a second run.
  std::vector<BYTE> source;
  BYTE operation = OPERATION_NONE;
  ULONG x = 0, y = 0, regionWidth = 0, regionHeight = 0;  // 0 x 0: the whole image
  // Weights lie column by column: the one for column i and row j is at i * kernelHeight + j. A
  // kernel that is not symmetric gives other results if it is filled row by row.
  std::vector<LONG> kernel;
  ULONG kernelWidth = 0, kernelHeight = 0, shift = 0, absolute = 0;
  ULONG threshold = 0, keepSource = 0, contrast = 0;
  // Use either this or haltedBeforeRun, not both. With a row count set, the program's side counts
  // rows and does not look at the request's state, while the reference looks at the state first
  // and stops after one row.
  int haltAfterRows = -1;  // the halt is seen after this many rows; -1: never
  bool haltedBeforeRun = false;  // the request's own state says halt from the start
};

struct Filtered {
  std::vector<BYTE> target;
  LONG result = 0;
  ULONG regionWidth = 0, regionHeight = 0;
};

// The request ends up with raw pointers into the three vectors, so the caller must keep them alive
// and must not resize them until the filter has finished. Each vector gets its final size here
// before its data() is taken.
void FillRequest(const Job& j, IMAGE_FILTER_REQUEST& r, std::vector<BYTE>& source, std::vector<BYTE>& target,
                 std::vector<LONG>& kernel) {
  source = j.source;
  // A pixel that the filter neither initialises nor writes shows up as 165 in the comparison.
  target.assign(source.size(), 0xA5);  // what the pool's buffer held before
  kernel = j.kernel;
  r.ulWidth = j.width;
  r.ulHeight = j.height;
  r.pbSource = source.data();
  r.pbTarget = target.data();
  r.bOperation = j.operation;
  r.ulRegionX = j.x;
  r.ulRegionY = j.y;
  r.ulRegionWidth = j.regionWidth;
  r.ulRegionHeight = j.regionHeight;
  r.plKernel = kernel.data();
  r.ulKernelWidth = j.kernelWidth;
  r.ulKernelHeight = j.kernelHeight;
  r.ulShift = j.shift;
  r.fAbsolute = j.absolute;
  r.ulThreshold = j.threshold;
  r.fKeepSource = j.keepSource;
  r.ulContrast = j.contrast;
  r.bState = j.haltedBeforeRun ? REQUEST_HALT : REQUEST_ARMED;
}

// The program's filters, with the halt seen after a given number of rows.
class RowCountedFilters : public AreaFilters {
 public:
  RowCountedFilters(IMAGE_FILTER_REQUEST* r, int haltAfterRows) : AreaFilters(r), haltAfter_(haltAfterRows) {}

 protected:
  // Counting relies on the filter asking once per finished row. With haltAfter_ = 2 the first call
  // compares 1 >= 2 and goes on, the second compares 2 >= 2 and stops, so two rows are written. A
  // negative count leaves the decision to the request's own state.
  bool HaltRequested() const override {
    if (haltAfter_ < 0) return AreaFilters::HaltRequested();
    return ++rows_ >= haltAfter_;
  }

 private:
  int haltAfter_;
  // Mutable because the overridden method is const, yet each call has to advance the count.
  mutable int rows_ = 0;
};

// Calls the filter method directly on this thread, with no service thread or messages involved.
// The request and its buffers are locals that outlive the filters object using them.
Filtered RunProgram(const Job& j) {
  IMAGE_FILTER_REQUEST r;
  std::vector<BYTE> source, target;
  std::vector<LONG> kernel;
  FillRequest(j, r, source, target, kernel);
  RowCountedFilters filters(&r, j.haltAfterRows);
  Filtered f;
  switch (j.operation) {
    case OPERATION_CONTRAST: f.result = filters.AdjustImageContrast(); break;
    case OPERATION_CONVOLUTION: f.result = filters.Convolution(); break;
    case OPERATION_SOBEL: f.result = filters.SobelEdgeDetect(); break;
    default: ADD_FAILURE() << "no filter";
  }
  // The filter writes through r.pbTarget into this local vector, so the picture is taken from here
  // and not from the filters object.
  f.target = target;
  f.regionWidth = filters.RegionWidth();
  f.regionHeight = filters.RegionHeight();
  EXPECT_EQ(source, j.source) << "the source is only read";
  return f;
}

// Builds the request just as RunProgram does, so both sides start from equal input. The target
// vector is filled but left alone: the reference keeps a target of its own, which is what gets
// returned.
Filtered RunReference(const Job& j) {
  IMAGE_FILTER_REQUEST r;
  std::vector<BYTE> source, target;
  std::vector<LONG> kernel;
  FillRequest(j, r, source, target, kernel);
  int rows = 0;
  // Mirrors RowCountedFilters: the count moves only when a row limit is set, and the reference
  // also asks after each row, so both sides stop at the same row.
  reference::HaltCheck halted = [&] {
    if (j.haltedBeforeRun) return true;
    return j.haltAfterRows >= 0 && ++rows >= j.haltAfterRows;
  };
  reference::Run run(r, source);
  reference::Outcome o;
  switch (j.operation) {
    case OPERATION_CONTRAST: o = run.Contrast(); break;
    case OPERATION_CONVOLUTION: o = run.Convolution(halted); break;
    // Any other operation lands here too. The tests call RunProgram first, which reports a job
    // without a filter as a failure.
    default: o = run.Sobel(halted); break;
  }
  return {o.target, o.result, o.regionWidth, o.regionHeight};
}

// Pictures written as text: one string per row, row 0 (the bottom row of the picture) first,
// each character a grey level through a legend.
using Legend = std::map<char, BYTE>;

// A character missing from the legend makes at() throw, so a typing slip in a picture ends the
// test. Row lengths are not checked; they have to match the job's width.
std::vector<BYTE> Picture(const Legend& legend, const std::vector<std::string>& rows) {
  std::vector<BYTE> pixels;
  for (const std::string& row : rows)
    for (char c : row) pixels.push_back(legend.at(c));
  return pixels;
}

// Turns pixels into lines of numbers, one line per row from row 0, so that a failed comparison
// shows where pictures differ. The width must not be 0, as it is the divisor that finds the row
// ends.
std::string Describe(const std::vector<BYTE>& pixels, ULONG width) {
  std::string text;
  for (size_t i = 0; i < pixels.size(); ++i) {
    text += std::to_string(pixels[i]);
    text += (i + 1) % width ? " " : "\n";
  }
  return text;
}

// The region covers the whole image from the origin, so a convolution starts from a target of 255
// and an edge detection from a copy of the picture. Cases that need the picture kept around a
// convolution change the region afterwards. No operation or kernel is set yet.
Job Uniform(ULONG width, ULONG height, BYTE level) {
  Job j;
  j.width = width;
  j.height = height;
  j.source.assign(size_t{width} * height, level);
  j.regionWidth = width;
  j.regionHeight = height;
  return j;
}

// Keeps the job's picture and region and adds the kernel. The weights add up to 1 (for size 3: 9 -
// 8), so a flat area keeps its grey without a shift. The size must be odd: 25 / 2 = 12 is column
// 2, row 2 of a 5 x 5 kernel, but 16 / 2 = 8 is not the middle of a 4 x 4 one.
Job MexicanHat(Job j, ULONG size) {
  j.operation = OPERATION_CONVOLUTION;
  j.kernelWidth = j.kernelHeight = size;
  j.kernel.assign(size_t{size} * size, -1);
  j.kernel[j.kernel.size() / 2] = static_cast<LONG>(size * size);
  return j;
}

// A contrast job on a 100 x 100 region (contrast 5: T = 150) holding the given levels with the
// given counts; the other pixels spread over levels 10 to 99 (less the listed ones), none of
// which then holds more than T.
Job StretchOf(const std::vector<std::pair<BYTE, int>>& counts) {
  // T = 100 x 100 x 0.003 x 5 = 150. The listed counts may not add up to more than the 10000
  // pixels, since the fill below writes them without a bounds check.
  Job j = Uniform(100, 100, 0);
  j.operation = OPERATION_CONTRAST;
  j.contrast = 5;
  size_t at = 0;
  std::vector<BYTE> spread;
  for (int level = 10; level < 100; ++level) spread.push_back(static_cast<BYTE>(level));
  for (auto [level, count] : counts) {
    for (int k = 0; k < count; ++k) j.source[at++] = level;
    // A listed level leaves the spread so that it ends up with exactly its given count; one more
    // pixel would push a level of 150 over T.
    spread.erase(std::remove(spread.begin(), spread.end(), level), spread.end());
  }
  // Deals the remaining pixels out in turn. With 151 + 150 listed, 9699 pixels over 90 levels make
  // 107 or 108 each, below T.
  for (size_t k = 0; at < j.source.size(); ++at, ++k) j.source[at] = spread[k % spread.size()];
  return j;
}

// The stretch's table, read back through the filtered picture: the level each source level
// became.
std::map<int, int> TableSeen(const Job& j, const std::vector<BYTE>& target) {
  // One entry per level is enough because the table maps equal levels alike and the region is the
  // whole image. Ask only for levels the picture holds: [] on a missing one adds it as 0, which
  // looks like a level cut to black.
  std::map<int, int> seen;
  for (size_t i = 0; i < target.size(); ++i) seen[j.source[i]] = target[i];
  return seen;
}

// The job is a function, so each picture is built when its case runs. The check receives the job
// as well, for cases that compare the target with the source.
struct PinnedCase {
  const char* name;
  std::function<Job()> job;
  LONG result;
  std::function<void(const Job&, const Filtered&)> check;
};

const Legend kLevels = {{'.', 100}, {'#', 255}, {'o', 0}, {'s', 90}, {'x', 10}, {'9', 90}, {'7', 70}};

void ExpectPicture(const Filtered& f, ULONG width, const std::vector<std::string>& rows) {
  EXPECT_EQ(Describe(f.target, width), Describe(Picture(kLevels, rows), width));
}

const PinnedCase kPinned[] = {
    {"stretch of n = 12 levels (100 to 111) from the running sum",
     [] {
       // 12 levels of 400 pixels exceed T = 150, while 50 and 200 hold exactly 150 and do not
       // count. So low = 100 and high = 111, and the step is 256 / 12 = 21.33.
       std::vector<std::pair<BYTE, int>> counts;
       for (int level = 100; level <= 111; ++level) counts.push_back({static_cast<BYTE>(level), 400});
       counts.push_back({50, 150});
       counts.push_back({200, 150});
       return StretchOf(counts);
     },
     0,
     [](const Job& j, const Filtered& f) {
       auto seen = TableSeen(j, f.target);
       // The 127 is intended: six steps make 128 on paper, but the running sum in double precision
       // ends just below it and is cut to 127. Computing each entry as a product or in another
       // precision can change this table.
       const int expected[12] = {0, 21, 42, 64, 85, 106, 127, 149, 170, 192, 213, 234};
       for (int i = 0; i < 12; ++i) EXPECT_EQ(seen[100 + i], expected[i]) << "level " << 100 + i;
       // Levels below low become 0 and levels above high become 255, although these two hold 150
       // pixels each.
       EXPECT_EQ(seen[50], 0);
       EXPECT_EQ(seen[10], 0);
       EXPECT_EQ(seen[200], 255);
     }},
    {"threshold 150: a level of 151 pixels counts",
     [] { return StretchOf({{7, 150}, {9, 151}}); }, 0,
     [](const Job& j, const Filtered& f) {
       // low = 9 and nothing above counts, so high = 255: a step of 256 / 247.
       auto seen = TableSeen(j, f.target);
       EXPECT_EQ(seen[7], 0);
       EXPECT_EQ(seen[9], 0);
       EXPECT_EQ(seen[10], 1);
       EXPECT_EQ(seen[99], 93);  // trunc(90 x 256 / 247), summed
     }},
    {"threshold 150: a level of exactly 150 pixels does not count (identity)",
     [] { return StretchOf({{7, 150}, {9, 150}}); }, 0,
     [](const Job& j, const Filtered& f) { EXPECT_EQ(f.target, j.source); }},
    {"stretch with only level 255 above T: the region becomes 0",
     [] { return StretchOf({{255, 500}}); }, 0,
     [](const Job&, const Filtered& f) { EXPECT_EQ(f.target, std::vector<BYTE>(f.target.size(), 0)); }},
    {"stretch of a flat region: low = g, high = 255, the region becomes 0",
     [] {
       // The region has 100 pixels, so T = 100 x 0.003 x 9 = 2.7, cut to 2. Level 200 is low, no
       // level above it counts, so high stays 255 and the first table entry, for 200 itself, is 0.
       Job j = Uniform(20, 20, 200);
       j.operation = OPERATION_CONTRAST;
       j.contrast = 9;
       j.x = j.y = 5;
       j.regionWidth = j.regionHeight = 10;
       return j;
     },
     0,
     [](const Job& j, const Filtered& f) {
       // A region smaller than the image starts from a copy of the picture, which is why the
       // pixels around it are still 200.
       for (ULONG y = 0; y < 20; ++y)
         for (ULONG x = 0; x < 20; ++x)
           EXPECT_EQ(f.target[y * 20 + x], x >= 5 && x < 15 && y >= 5 && y < 15 ? 0 : 200) << x << "," << y;
     }},
    {"stretch ignores a halt", [] {
       // Same picture as the case with only level 255 above T, where low = high = 255 and
       // everything becomes 0. The full result must appear because the stretch does not ask for a
       // halt.
       Job j = StretchOf({{255, 500}});
       j.haltedBeforeRun = true;
       return j;
     },
     0, [](const Job&, const Filtered& f) { EXPECT_EQ(f.target, std::vector<BYTE>(f.target.size(), 0)); }},
    {"3 x 3 Mexican Hat of a uniform image: same grey inside, 255 in the unprocessed border",
     [] { return MexicanHat(Uniform(8, 6, 100), 3); }, 0,
     [](const Job&, const Filtered& f) {
       // The first processed column is 3 / 2 = 1 and the count is (8 - 3 + 1) - 1 = 5, so columns
       // 1 to 5 are done and two stay white on the right. Rows work alike: (6 - 3 + 1) - 1 = 3.
       // The offset is taken off twice, hence the lopsided border.
       ExpectPicture(f, 8, {"########",  // row 0: bottom
                            "#.....##",
                            "#.....##",
                            "#.....##",
                            "########",
                            "########"});
     }},
    {"5 x 5 Mexican Hat of a uniform image: two columns and rows left and bottom, four right and top",
     [] { return MexicanHat(Uniform(9, 9, 100), 5); }, 0,
     [](const Job&, const Filtered& f) {
       // Here the first column is 5 / 2 = 2 and the count is (9 - 5 + 1) - 2 = 3, so columns and
       // rows 2 to 4 are processed.
       ExpectPicture(f, 9, {"#########", "#########", "##...####", "##...####", "##...####", "#########",
                            "#########", "#########", "#########"});
     }},
    {"convolution: 100 among 90s gives 180; 10 among 90s clamps to 0",
     [] {
       Job j = MexicanHat(Uniform(7, 4, 90), 3);
       j.source = Picture(kLevels, {"9999999", "9.99x99", "9999999", "9999999"});
       j.regionWidth = 6;  // not the whole image: the picture is copied first
       return j;
     },
     0,
     [](const Job&, const Filtered& f) {
       // 9 x 100 - 8 x 90 = 180 for the bright pixel; 9 x 10 - 8 x 90 = -630 for the dark one,
       // which is clamped to 0.
       EXPECT_EQ(f.target[1 * 7 + 1], 180);
       EXPECT_EQ(f.target[1 * 7 + 4], 0);
     }},
    {"a 4-pixel-wide image with a 5 x 5 kernel: 500, nothing written",
     [] {
       Job j = MexicanHat(Uniform(4, 9, 100), 5);
       // Makes the region differ from the image, so the target starts as a copy of the picture and
       // "nothing written" can be checked against the source. A whole-image region would leave 255
       // everywhere.
       j.regionHeight = 3;
       return j;
     },
     500, [](const Job& j, const Filtered& f) { EXPECT_EQ(f.target, j.source); }},
    {"a shift of 40 acts as 31, not as 40 modulo 32",
     [] {
       Job j = Uniform(5, 5, 255);
       j.operation = OPERATION_CONVOLUTION;
       j.kernelWidth = j.kernelHeight = 3;
       j.kernel.assign(9, 1);  // 2295 everywhere inside: 8 after a shift of 8
       // 40 modulo 32 is 8, and 2295 >> 8 = 8 would be visible, whereas 2295 >> 31 = 0. Pixel (2,
       // 2) is inside the processed area, so its 0 is a result and not the initial 255.
       j.shift = 40;
       return j;
     },
     0, [](const Job&, const Filtered& f) { EXPECT_EQ(f.target[2 * 5 + 2], 0); }},
    {"edge detection with threshold 0: 255 at every processed pixel, the picture elsewhere",
     [] {
       // The threshold stays 0, and a flat area has strength 0. The comparison is "at least", so 0
       // reaches it and every processed pixel turns white.
       Job j = Uniform(5, 4, 100);
       j.operation = OPERATION_SOBEL;
       return j;
     },
     0,
     [](const Job&, const Filtered& f) { ExpectPicture(f, 5, {".....", ".###.", ".###.", "....."}); }},
    {"vertical step 0 | 90 90: strength 90 reaches threshold 90",
     [] {
       Job j = Uniform(3, 3, 0);
       j.operation = OPERATION_SOBEL;
       // At the centre the left column averages 0 and the right one 90, so the strongest of the
       // four differences is exactly 90.
       j.source = Picture(kLevels, {"o99", "o99", "o99"});
       j.threshold = 90;
       return j;
     },
     0, [](const Job&, const Filtered& f) { ExpectPicture(f, 3, {"o99", "o#9", "o99"}); }},
    {"vertical step 0 | 90 90: threshold 91 keeps the picture (a whole-image run)",
     [] {
       Job j = Uniform(3, 3, 0);
       j.operation = OPERATION_SOBEL;
       j.source = Picture(kLevels, {"o99", "o99", "o99"});
       // One above the strength of 90, so nothing is written. keepSource is 0 as well: the picture
       // survives because a whole-image edge detection starts from a copy of it.
       j.threshold = 91;
       return j;
     },
     0, [](const Job&, const Filtered& f) { ExpectPicture(f, 3, {"o99", "o99", "o99"}); }},
    {"edge detection of a region reaching the right edge reads 0 beyond it",
     [] {
       Job j = Uniform(6, 5, 90);
       j.operation = OPERATION_SOBEL;
       j.threshold = 18;
       j.x = 2;
       j.y = 0;
       // The count is cut to 6 - 2 = 4 columns, starting at x + 1 = 3, so columns 3 to 6 are
       // visited. At column 5 the right neighbours read 0 against 90 on the left, which passes 18;
       // columns 3 and 4 are flat, and column 6 is outside.
       j.regionWidth = 10;  // past the edge; the writes beyond it are dropped
       j.regionHeight = 3;
       return j;
     },
     0, [](const Job&, const Filtered& f) { ExpectPicture(f, 6, {"999999", "99999#", "99999#", "99999#", "999999"}); }},
    {"a region of the image's size away from the origin is not whitened outside it",
     [] {
       Job j = MexicanHat(Uniform(6, 5, 100), 3);
       // Only the origin differs from a whole-image run. Pixels inside the processed part come out
       // as 100 anyway, so a single 255 would mean that the target had been whitened.
       j.x = 2;
       return j;
     },
     0, [](const Job&, const Filtered& f) { ExpectPicture(f, 6, {"......", "......", "......", "......", "......"}); }},
    {"a halt after row 2 of a convolution: two rows written, the rest as the constructor left them",
     [] {
       Job j = MexicanHat(Uniform(6, 7, 100), 3);
       j.haltAfterRows = 2;
       return j;
     },
     501,
     [](const Job&, const Filtered& f) {
       // Without the halt, rows 1 to 4 would be processed. Rows 3 and 4 still being 255 shows that
       // the run stopped after the second one.
       ExpectPicture(f, 6, {"######", "#...##", "#...##", "######", "######", "######", "######"});
     }},
    {"a halt after row 1 of an edge detection",
     [] {
       Job j = Uniform(5, 5, 100);
       j.operation = OPERATION_SOBEL;
       j.haltAfterRows = 1;
       return j;
     },
     501, [](const Job&, const Filtered& f) { ExpectPicture(f, 5, {".....", ".###.", ".....", ".....", "....."}); }},
    {"a request halted before its run stops after the first row",
     [] {
       Job j = MexicanHat(Uniform(5, 5, 100), 3);
       // The halt is looked at after a row, not before the first, so row 1 is still written and
       // the result is 501.
       j.haltedBeforeRun = true;
       return j;
     },
     501, [](const Job&, const Filtered& f) { ExpectPicture(f, 5, {"#####", "#..##", "#####", "#####", "#####"}); }},
};

TEST(AreaFilters, PinnedCases) {
  for (const PinnedCase& c : kPinned) {
    SCOPED_TRACE(c.name);
    const Job j = c.job();
    const Filtered program = RunProgram(j);
    EXPECT_EQ(program.result, c.result);
    c.check(j, program);
    // The reference agrees with every pinned case, so the differential test below stands on it.
    const Filtered slow = RunReference(j);
    EXPECT_EQ(slow.result, c.result);
    EXPECT_EQ(slow.target, program.target);
  }
}

// ---------------------------------------------------------------------------------------------
// Random jobs against the reference.

ULONG Coordinate(std::mt19937& rng, ULONG size) {
  // Half of the draws fall in or just past the image; the rest aim at the edges of the arithmetic.
  // For example, a start of 0xFFFFFFFC with 6 columns covers four outside the image, then columns
  // 0 and 1.
  switch (rng() % 6) {
    case 0: return 0;
    case 1: return 0xFFFFFFFFu - rng() % 8;  // wraps round to the first columns or rows
    case 2: return size + rng() % 8;         // past the image
    default: return rng() % (size + 2);
  }
}

// Goes at most 11 past the image size. The reference walks every pixel of a contrast region, so
// extents near 2^32 would never finish there; HugeRegionsTouchOnlyTheImage covers those without
// it.
ULONG Extent(std::mt19937& rng, ULONG size) {
  switch (rng() % 5) {
    case 0: return size;
    case 1: return 0;
    default: return rng() % (size + 12);
  }
}

Job RandomJob(std::mt19937& rng, BYTE operation) {
  Job j;
  j.operation = operation;
  // Mostly small images, some narrower or lower than a kernel; some wide enough for the long
  // inner loops.
  j.width = rng() % 4 == 0 ? 40 + rng() % 100 : 1 + rng() % 12;
  j.height = 1 + rng() % 14;
  j.source.resize(size_t{j.width} * j.height);
  const int levels = rng() % 3 == 0 ? 4 : 256;  // few levels make stretches with counts above T
  for (BYTE& p : j.source) p = static_cast<BYTE>(levels == 256 ? rng() % 256 : 60 * (rng() % levels));
  if (rng() % 4 == 0) {
    j.x = j.y = 0;
    j.regionWidth = j.width;
    j.regionHeight = j.height;
  } else {
    j.x = Coordinate(rng, j.width);
    j.y = Coordinate(rng, j.height);
    j.regionWidth = Extent(rng, j.width);
    j.regionHeight = Extent(rng, j.height);
  }
  j.kernelWidth = 1 + rng() % 5;
  j.kernelHeight = 1 + rng() % 5;
  j.kernel.resize(size_t{j.kernelWidth} * j.kernelHeight);
  const int scale = rng() % 4;  // weights for 16-bit, 32-bit and 64-bit sums
  for (LONG& w : j.kernel) {
    // The cast comes before the subtraction: in unsigned arithmetic the negative weights would
    // wrap to huge values.
    const LONG small = static_cast<LONG>(rng() % 21) - 10;
    // 10 x 100000000 still fits a 32-bit LONG, but one such weight on a pixel of 255 already gives
    // 255000000000, which needs the 64-bit sum.
    w = scale == 0 ? small * 1000 : scale == 1 ? small * 100000000 : small;
  }
  if (rng() % 3 == 0) {
    // One weight but for the centre, as the Mexican Hats have.
    const LONG w = static_cast<LONG>(rng() % 7) - 3;
    for (LONG& k : j.kernel) k = w;
    // The centre in column-by-column order: for a kernel 3 wide and 5 high it is 1 * 5 + 2 = 7.
    // Half the total size would miss it when a side is even.
    j.kernel[size_t{j.kernelWidth / 2} * j.kernelHeight + j.kernelHeight / 2] = static_cast<LONG>(rng() % 61) - 20;
  }
  // A third of the jobs draw from 0 to 39, so shifts of 32 and more, which act as 31, occur too.
  j.shift = rng() % 3 == 0 ? rng() % 40 : rng() % 4;
  j.absolute = rng() % 2;
  // Mostly low values, which small differences reach; some go up to 299, and above 255 no strength
  // can reach them.
  j.threshold = rng() % 5 == 0 ? rng() % 300 : rng() % 19;
  j.keepSource = rng() % 3 == 0;
  j.contrast = 1 + rng() % 9;
  j.haltedBeforeRun = rng() % 8 == 0;
  return j;
}

TEST(AreaFilters, EqualsTheReferenceOnRandomJobs) {
  // The seed is fixed and mt19937 gives the same numbers everywhere, so a failing round comes back
  // on the next run. All rounds share one generator: adding or moving a draw in RandomJob changes
  // every later job.
  std::mt19937 rng(16);
  for (BYTE operation : {OPERATION_CONTRAST, OPERATION_CONVOLUTION, OPERATION_SOBEL})
    for (int round = 0; round < 4000; ++round) {
      const Job j = RandomJob(rng, operation);
      const Filtered program = RunProgram(j);
      const Filtered slow = RunReference(j);
      // The cut region is compared too, since two different cuts can leave the same picture when
      // the extra pixels lie outside the image.
      const bool same = program.result == slow.result && program.target == slow.target &&
                        program.regionWidth == slow.regionWidth && program.regionHeight == slow.regionHeight;
      if (!same) {
        ADD_FAILURE() << "operation " << int{operation} << " round " << round << ": image " << j.width << " x "
                      << j.height << ", region (" << j.x << ", " << j.y << ") " << j.regionWidth << " x "
                      << j.regionHeight << ", kernel " << j.kernelWidth << " x " << j.kernelHeight << ", shift "
                      << j.shift << ", threshold " << j.threshold << ", halt after " << j.haltAfterRows
                      << "\nresult " << program.result << " / " << slow.result << "\nprogram:\n"
                      << Describe(program.target, j.width) << "reference:\n"
                      << Describe(slow.target, j.width);
        // Stops at the first difference, so the log holds one job with both pictures.
        return;
      }
    }
}

// A region of any size costs only what it covers in the image: the loops never walk the 2^32
// columns a wrapped region names, and every pixel outside reads as level 0.
TEST(AreaFilters, HugeRegionsTouchOnlyTheImage) {
  Job j = Uniform(10, 10, 40);
  j.operation = OPERATION_CONTRAST;
  j.contrast = 1;
  j.x = 0xFFFFFFF0u;
  j.y = 3;
  j.regionWidth = 0xFFFFFFFFu;
  j.regionHeight = 0xFFFFFFFFu;
  IMAGE_FILTER_REQUEST r;
  std::vector<BYTE> source, target;
  std::vector<LONG> kernel;
  FillRequest(j, r, source, target, kernel);
  // Used directly and not through RunProgram, because the histogram has to be read from the object
  // afterwards.
  AreaFilters filters(&r);
  EXPECT_EQ(filters.AdjustImageContrast(), 0);
  // The rows from 3 wrap round to 1, so every row but 2 and every column lie in the region:
  // 90 pixels of 40; the rest of its (2^32 - 1)^2 pixels count as 0.
  EXPECT_EQ(filters.Histogram()[40], 90u);
  // (2^32 - 1)^2 is just under 2^64, so the count fits only in a 64-bit counter.
  EXPECT_EQ(filters.Histogram()[0], 0xFFFFFFFFull * 0xFFFFFFFFull - 90);
  j.operation = OPERATION_SOBEL;
  EXPECT_EQ(RunProgram(j).result, 0);
  j.operation = OPERATION_CONVOLUTION;
  // The first column is 0xFFFFFFF0 + 1, and 8 minus that wraps to 23, so 23 columns are walked: 15
  // outside the image, then columns 0 to 7.
  j = MexicanHat(j, 3);
  EXPECT_EQ(RunProgram(j).result, 0);
}

}  // namespace
