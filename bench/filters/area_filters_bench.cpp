// The three filters on the Voyager frame (800 x 800) and on a 4000 x 4000 image tiled from it
// with noise, each beside OpenCV doing the same work, single-threaded on both sides:
//  - convolution: cv::filter2D with the same Mexican Hat kernel, zero border, shift 0 and
//    saturation to 8 bits;
//  - contrast stretch: cv::calcHist, the same table from it, cv::LUT;
//  - edge detection: the eight three-pixel sums (cv::filter2D, cut to their means), the four
//    absolute differences, their maximum, the threshold and the white pixels over a copy.
// The fixture checks once that both sides give the same pixels where the program's filter
// writes. Besides the plain timings, the "Ratio" rows run both sides in interleaved rounds in
// this one process and report the median of program time / OpenCV time (thread processor time).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "filters/area_filters.h"

#ifdef TAVENO_WITH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace {

using Bytes = std::vector<BYTE>;

struct Image {
  ULONG width, height;
  Bytes pixels;
};

const Image& ImageOf(int which) {
  static const std::vector<Image> images = [] {
    std::ifstream in(std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.raw", std::ios::binary);
    Bytes frame((std::istreambuf_iterator<char>(in)), {});
    if (frame.size() != 800u * 800u) std::abort();
    Image large{4000, 4000, Bytes(size_t{4000} * 4000)};
    std::mt19937 rng(4369805);
    for (size_t y = 0; y < 4000; y++)
      for (size_t x = 0; x < 4000; x++) {
        const int v = frame[(y % 800) * 800 + (x % 800)] + static_cast<int>(rng() % 9) - 4;
        large.pixels[y * 4000 + x] = static_cast<BYTE>(std::clamp(v, 0, 255));
      }
    return std::vector<Image>{{800, 800, frame}, large};
  }();
  return images[which];
}

enum Filter { kMexicanHat3, kMexicanHat5, kContrast, kEdges };

std::vector<LONG> MexicanHat(ULONG size) {
  std::vector<LONG> k(size_t{size} * size, -1);
  k[k.size() / 2] = static_cast<LONG>(size * size);
  return k;
}

// One run of the program's filter over the whole image, as a filter thread makes it.
struct ProgramRun {
  const Image& image;
  Filter filter;
  Bytes target;
  std::vector<LONG> kernel;
  ProgramRun(const Image& i, Filter f) : image(i), filter(f), target(i.pixels.size()) {
    kernel = MexicanHat(filter == kMexicanHat3 ? 3 : 5);
  }
  void operator()() {
    IMAGE_FILTER_REQUEST r;
    r.bState = REQUEST_ARMED;
    r.pbSource = const_cast<BYTE*>(image.pixels.data());
    r.pbTarget = target.data();
    r.ulWidth = r.ulRegionWidth = image.width;
    r.ulHeight = r.ulRegionHeight = image.height;
    r.plKernel = kernel.data();
    r.ulKernelWidth = r.ulKernelHeight = filter == kMexicanHat3 ? 3 : 5;
    r.ulContrast = 5;
    r.ulThreshold = 10;
    AreaFilters filters(&r);
    switch (filter) {
      case kContrast: filters.AdjustImageContrast(); break;
      case kEdges: filters.SobelEdgeDetect(); break;
      default: filters.Convolution(); break;
    }
    benchmark::DoNotOptimize(target.data());
  }
};

void BM_Program(benchmark::State& state) {
  ProgramRun run(ImageOf(static_cast<int>(state.range(1))), static_cast<Filter>(state.range(0)));
  for (auto _ : state) run();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * run.image.pixels.size()));
}

#ifdef TAVENO_WITH_OPENCV

// The same work through OpenCV.
struct OpenCvRun {
  const Image& image;
  Filter filter;
  cv::Mat source, target;
  cv::Mat kernel;
  cv::Mat sums[8], differences[4], strength, mask;
  cv::Mat meanKernels[8];
  OpenCvRun(const Image& i, Filter f) : image(i), filter(f) {
    source = cv::Mat(static_cast<int>(i.height), static_cast<int>(i.width), CV_8U, const_cast<BYTE*>(i.pixels.data()));
    target.create(source.size(), CV_8U);
    const int size = filter == kMexicanHat3 ? 3 : 5;
    kernel = cv::Mat(size, size, CV_32F, cv::Scalar(-1));
    kernel.at<float>(size / 2, size / 2) = static_cast<float>(size * size);
    // Each mean of three pixels, as a 3 x 3 kernel of three weights; the row index is the
    // picture's row from the bottom (y - 1 first), as the buffers hold it. The weight is a
    // little above 1/3 and the delta -1/2, so rounding to the nearest integer gives the
    // truncated mean for every sum up to 765.
    const int points[8][3][2] = {
        {{-1, 1}, {0, 1}, {-1, 0}},  {{1, -1}, {1, 0}, {0, -1}},  {{-1, 0}, {-1, 1}, {-1, -1}},
        {{1, 0}, {1, 1}, {1, -1}},   {{0, 1}, {1, 1}, {1, 0}},    {{0, -1}, {-1, 0}, {-1, -1}},
        {{0, 1}, {1, 1}, {-1, 1}},   {{0, -1}, {1, -1}, {-1, -1}},
    };
    for (int m = 0; m < 8; ++m) {
      meanKernels[m] = cv::Mat::zeros(3, 3, CV_32F);
      for (const auto& p : points[m]) meanKernels[m].at<float>(1 + p[1], 1 + p[0]) = 1.0f / 3 + 1e-5f;
    }
  }
  void operator()() {
    const cv::Point anchor(-1, -1);
    switch (filter) {
      case kContrast: {
        cv::Mat histogram;
        const int channels[] = {0}, bins[] = {256};
        const float range[] = {0, 256};
        const float* ranges[] = {range};
        cv::calcHist(&source, 1, channels, cv::Mat(), histogram, 1, bins, ranges);
        cv::Mat table(1, 256, CV_8U);
        StretchTable(histogram, table.ptr<BYTE>());
        cv::LUT(source, table, target);
        break;
      }
      case kEdges: {
        for (int m = 0; m < 8; ++m)
          cv::filter2D(source, sums[m], CV_16S, meanKernels[m], anchor, -0.5, cv::BORDER_CONSTANT);
        for (int d = 0; d < 4; ++d) cv::absdiff(sums[2 * d], sums[2 * d + 1], differences[d]);
        cv::max(differences[0], differences[1], strength);
        cv::max(strength, differences[2], strength);
        cv::max(strength, differences[3], strength);
        cv::compare(strength, 10, mask, cv::CMP_GE);
        source.copyTo(target);
        target.setTo(255, mask);
        break;
      }
      default: cv::filter2D(source, target, CV_8U, kernel, anchor, 0, cv::BORDER_CONSTANT); break;
    }
    benchmark::DoNotOptimize(target.data);
  }
  // The stretch's table from the histogram, as the program makes it (contrast 5).
  void StretchTable(const cv::Mat& histogram, BYTE* table) const {
    const double area = static_cast<double>(image.pixels.size());
    const double threshold = static_cast<double>(static_cast<uint64_t>(area * 0.003 * 5));
    int low = 0;
    while (low < 256 && histogram.at<float>(low) <= threshold) ++low;
    if (low == 256) low = 0;
    int high = 255;
    while (high > low && histogram.at<float>(high) <= threshold) --high;
    if (high == low) high = 255;
    const double step = 256.0 / (high - low + 1);
    for (int v = 0; v < low; ++v) table[v] = 0;
    for (int v = high + 1; v < 256; ++v) table[v] = 255;
    double running = 0.0;
    for (int v = low; v <= high; ++v, running += step) table[v] = static_cast<BYTE>(static_cast<int>(running));
  }
};

// Both sides' pixels agree where the program's filter writes: the convolution's output
// rectangle, the edge detection's inner rows and columns, the whole stretched image.
void CheckSamePixels(const ProgramRun& program, const OpenCvRun& opencv) {
  const ULONG w = program.image.width, h = program.image.height;
  const ULONG size = program.filter == kMexicanHat3 ? 3 : 5;
  ULONG x0 = 0, y0 = 0, x1 = w, y1 = h;
  if (program.filter == kMexicanHat3 || program.filter == kMexicanHat5) {
    x0 = y0 = size / 2;
    x1 = w - size + 1;
    y1 = h - size + 1;
  } else if (program.filter == kEdges) {
    x0 = y0 = 1;
    x1 = w - 1;
    y1 = h - 1;
  }
  for (ULONG y = y0; y < y1; ++y)
    for (ULONG x = x0; x < x1; ++x)
      if (program.target[size_t{y} * w + x] != opencv.target.at<BYTE>(static_cast<int>(y), static_cast<int>(x))) {
        std::fprintf(stderr, "filter %d, %u x %u: the two sides differ at (%u, %u)\n", program.filter, w, h, x, y);
        std::abort();
      }
}

void BM_OpenCV(benchmark::State& state) {
  cv::setNumThreads(0);
  OpenCvRun run(ImageOf(static_cast<int>(state.range(1))), static_cast<Filter>(state.range(0)));
  for (auto _ : state) run();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * run.image.pixels.size()));
}

// The calling thread's processor time: both sides run on this one thread, and a busy machine's
// preemptions do not count against either.
double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double Seconds(const std::function<void()>& f) {
  const double start = ThreadSeconds();
  f();
  return ThreadSeconds() - start;
}

// Rounds of program, OpenCV, program, OpenCV..., each side timed over a few runs; the median of
// the per-round ratios.
void BM_Ratio(benchmark::State& state) {
  cv::setNumThreads(0);
  const Image& image = ImageOf(static_cast<int>(state.range(1)));
  const Filter filter = static_cast<Filter>(state.range(0));
  ProgramRun program(image, filter);
  OpenCvRun opencv(image, filter);
  program();
  opencv();
  CheckSamePixels(program, opencv);
  const int runs = image.width > 1000 ? 2 : 20;
  std::vector<double> ratios;
  for (auto _ : state) {
    for (int round = 0; round < 15; ++round) {
      const double ours = Seconds([&] { for (int i = 0; i < runs; ++i) program(); });
      const double theirs = Seconds([&] { for (int i = 0; i < runs; ++i) opencv(); });
      ratios.push_back(ours / theirs);
    }
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["program/opencv"] = ratios[ratios.size() / 2];
}

#endif

// Arguments: the filter (0: Mexican Hat 3 x 3, 1: 5 x 5, 2: contrast, 3: edges), then the
// image (0: 800 x 800, 1: 4000 x 4000).
void Arguments(benchmark::internal::Benchmark* b) {
  for (int filter = 0; filter < 4; ++filter)
    for (int image = 0; image < 2; ++image) b->Args({filter, image});
}

BENCHMARK(BM_Program)->Apply(Arguments)->Unit(benchmark::kMillisecond);
#ifdef TAVENO_WITH_OPENCV
BENCHMARK(BM_OpenCV)->Apply(Arguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ratio)->Apply(Arguments)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
