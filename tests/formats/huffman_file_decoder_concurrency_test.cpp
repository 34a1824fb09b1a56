// Decoders keep all their state in themselves: several decodes at once, each to its own work
// file, give the same bytes as one alone.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "formats/archive_test_files.h"
#include "formats/huffman_file_decoder.h"
#include "shell/services/taveno.h"

namespace archive_test {
namespace {

TEST(HuffmanFileDecoderConcurrency, SimultaneousDecodesDoNotMeet) {
  constexpr int kDecoders = 4;
  ScratchDirectory scratch;
  const Bytes reference = ReadFile(VoyagerFile("c4369805.img"));
  ASSERT_EQ(reference.size(), 806u * 836);
  std::vector<LONG> results(kDecoders, -1);
  {
    QuietStderr quiet;
    std::vector<std::thread> threads;
    for (int k = 0; k < kDecoders; ++k)
      threads.emplace_back([&, k] {
        HuffmanFileDecoder decoder;
        results[static_cast<size_t>(k)] = decoder.DecodeToFile(
            VoyagerFile("c4369805.imq").c_str(), scratch.Path("tempimag" + std::to_string(k)).c_str());
      });
    for (std::thread& thread : threads) thread.join();
  }
  for (int k = 0; k < kDecoders; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(results[static_cast<size_t>(k)], RC_SUCCESS);
    Bytes work = ReadFile(scratch.Path("tempimag" + std::to_string(k)));
    ASSERT_EQ(work.size(), reference.size());
    EXPECT_TRUE(std::equal(work.begin() + 2508, work.end(), reference.begin() + 2508));
  }
}

}  // namespace
}  // namespace archive_test
