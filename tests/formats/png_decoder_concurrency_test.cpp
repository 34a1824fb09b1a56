// PNG decodes on several threads at once, each with its own work directory, give the same work
// file as one alone: the inflate decoder that decodes hand on to one another is taken and given
// back by one thread at a time.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "formats/pngproc.h"
#include "tests/formats/png_test_support.h"

namespace png_test {
namespace {

TEST(PngDecoderConcurrency, SimultaneousDecodesDoNotMeet) {
  constexpr int kThreads = 4, kDecodesEach = 8;
  WorkDirectory scratch;
  Bytes pixels(size_t{61} * 47 * 3);
  for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint8_t>(i * 11 + i / 7);
  const std::string plain = scratch.File("plain.png"), interlaced = scratch.File("interlaced.png");
  LibpngEncode(plain, 61, 47, PNG_COLOR_TYPE_RGB, pixels, false);
  LibpngEncode(interlaced, 61, 47, PNG_COLOR_TYPE_RGB, pixels, true);
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int k = 0; k < kThreads; ++k)
    threads.emplace_back([&, k] {
      const std::string dir = scratch.File("work" + std::to_string(k));
      std::filesystem::create_directory(dir);
      for (int n = 0; n < kDecodesEach; n++) {
        FILE* f = std::fopen((n % 2 ? interlaced : plain).c_str(), "rb");
        IMG_INFO info{};
        PNGFileProcessor processor(nullptr, &info);
        const bool decoded = processor.DecodePNGFile(f, dir) == 0;
        std::fclose(f);
        if (!decoded || ReadFileBytes(dir + "/tempimag") != pixels) mismatches[static_cast<size_t>(k)]++;
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int k = 0; k < kThreads; ++k) EXPECT_EQ(mismatches[static_cast<size_t>(k)], 0) << "thread " << k;
}

}  // namespace
}  // namespace png_test
