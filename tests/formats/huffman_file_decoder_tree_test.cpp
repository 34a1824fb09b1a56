// The decoding tree and the line walk: codes from histograms (ties, wrapped sums, frequencies
// that count as negative), histograms that give no usable tree, and allocation failures.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "formats/archive_test_files.h"
#include "formats/huffman_file_decoder.h"
#include "shell/services/taveno.h"

namespace archive_test {
namespace {

using ValueFrequencies = std::vector<std::pair<int, uint32_t>>;  // {leaf value, frequency}

// The 2048-byte histogram buffer: entry value - 1, little-endian.
Bytes HistogramBuffer(const ValueFrequencies& frequencies) {
  Bytes buffer(2048, 0);
  for (auto [value, frequency] : frequencies)
    for (int k = 0; k < 4; ++k)
      buffer[static_cast<size_t>(4 * (value - 1) + k)] = static_cast<uint8_t>(frequency >> (8 * k));
  return buffer;
}

constexpr uint8_t kFill = 0xEE;  // what the decoded line held before

TEST(HuffmanFileDecoderTree, CodesFollowTheEncodersOrder) {
  struct Case {
    const char* name;
    ValueFrequencies frequencies;
    Bytes line;
    LONG outputLength;
    Bytes samples;  // the rest of the decoded line keeps kFill
  };
  const Case kCases[] = {
      // Codes 0 for 20, 10 for 30, 11 for 10: equal leaves join with the lower value on the 0
      // bit. Bits 0 10 11, then padding that would decode more 20s past the output length.
      {"equal leaves keep value order", {{10, 5}, {20, 5}, {30, 3}}, {100, 0x58}, 4, {100, 80, 50, 40}},
      // Codes 1 for 256 (no change), 00 for 255 (+1), 01 for 257 (-1); bits 1 00 01 01 1.
      {"no change, up, down", {{256, 10}, {255, 3}, {257, 3}}, {100, 139}, 836, {100, 100, 101, 100, 99, 99}},
      {"the 512th entry is taken as 0", {{512, 1000}, {256, 10}, {255, 3}, {257, 3}}, {100, 139}, 836,
       {100, 100, 101, 100, 99, 99}},
      // 1 and 2 join into a node of frequency 2 that stays before the leaf 3 of frequency 2:
      // codes 00 for 1, 01 for 2, 1 for 3 (after it, 3 would be 0). Bits 1 00 01.
      {"a joined node stays before an equal leaf", {{1, 1}, {2, 1}, {3, 2}}, {10, 0x88}, 4, {10, 7, 6, 4}},
      // 0x7FFFFFFF + 0x7FFFFFFF wraps to -2, which sorts before the third leaf: the same codes.
      {"sums wrap at 32 bits", {{1, 0x7FFFFFFF}, {2, 0x7FFFFFFF}, {3, 0x7FFFFFFF}}, {10, 0x88}, 4, {10, 7, 6, 4}},
      // 0xFFFFFFFF counts as -1 and sorts first, so the zero frequencies are not leading and
      // join too: each join takes the running node and the next zero leaf, so the last leaf,
      // value 512, gets code 1 and value 511 code 01. Bits 1 01, then an unfinished code.
      {"a frequency of 2^31 or more sorts first", {{10, 0xFFFFFFFF}, {20, 0xFFFFFFFF}}, {100, 0xA0}, 836,
       {100, 100, 101}},
      {"output stops at its length", {{256, 10}, {255, 3}, {257, 3}}, {100, 139}, 3, {100, 100, 101}},
      {"a line of one byte is one sample", {{256, 10}, {255, 3}, {257, 3}}, {42}, 836, {42}},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    HuffmanFileDecoder decoder;
    ASSERT_EQ(decoder.InitializeDecoder(HistogramBuffer(test.frequencies).data()), RC_SUCCESS);
    Bytes decoded(1204, kFill);
    ASSERT_EQ(decoder.DecompressLine(test.line.data(), decoded.data(), static_cast<LONG>(test.line.size()), test.outputLength),
              RC_SUCCESS);
    EXPECT_EQ(Slice(decoded, 0, test.samples.size()), test.samples);
    EXPECT_EQ(Slice(decoded, test.samples.size(), 1204), Bytes(1204 - test.samples.size(), kFill));
  }
}

// DecompressLine walks the tree four bits at a time; the plain walk, one bit at a time, must
// give the same samples (and leave the same bytes alone) for any histogram and any line.
TEST(HuffmanFileDecoderTree, FastWalkMatchesTheBitByBitWalk) {
  ValueFrequencies every, fibonacci, negative = {{10, 0xFFFFFFFF}, {20, 0x80000000}};
  for (int value = 1; value <= 512; ++value) every.push_back({value, static_cast<uint32_t>(1 + value * value % 97)});
  for (uint32_t a = 1, b = 1, value = 1; value <= 45; ++value, b = a + b, a = b - a) fibonacci.push_back({static_cast<int>(value), a});
  struct Case {
    const char* name;
    ValueFrequencies frequencies;
  };
  const Case kCases[] = {
      {"two values", {{1, 1}, {2, 1}}},
      {"ties", {{250, 4}, {251, 4}, {252, 2}, {253, 2}, {254, 2}, {255, 1}, {256, 1}, {257, 1}}},
      {"every value", every},
      {"Fibonacci frequencies: codes 44 bits long", fibonacci},
      {"frequencies that count as negative: a chain of 511 inner nodes", negative},
  };
  std::mt19937 random(2104);
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    HuffmanFileDecoder decoder;
    ASSERT_EQ(decoder.InitializeDecoder(HistogramBuffer(test.frequencies).data()), RC_SUCCESS);
    for (int trial = 0; trial < 200; ++trial) {
      Bytes line(1 + random() % 2048);
      for (uint8_t& byte : line) byte = static_cast<uint8_t>(random());
      for (LONG outputLength : {1, 2, 7, 836, 1204}) {
        Bytes fast(1204, kFill), plain(1204, kFill);
        LONG length = static_cast<LONG>(line.size());
        ASSERT_EQ(decoder.DecompressLine(line.data(), fast.data(), length, outputLength), RC_SUCCESS);
        ASSERT_EQ(decoder.DecompressLineBitByBit(line.data(), plain.data(), length, outputLength), RC_SUCCESS);
        ASSERT_EQ(fast, plain) << "line of " << length << " bytes, output length " << outputLength;
      }
    }
  }
}

// The tree holds a leaf per coded value and an inner node per join, nothing else: the leaves of
// zero frequencies are released while it is built.
TEST(HuffmanFileDecoderTree, TreeHoldsOnlyCodedValues) {
  struct Case {
    const char* name;
    ValueFrequencies frequencies;
    LONG result;
    LONG nodes;  // released by FreeDecodeTree
  };
  const ValueFrequencies all = [] {
    ValueFrequencies frequencies;
    for (int value = 1; value <= 512; ++value) frequencies.push_back({value, static_cast<uint32_t>(value % 7 + 1)});
    return frequencies;
  }();
  const Case kCases[] = {
      {"three values", {{10, 5}, {20, 5}, {30, 3}}, RC_SUCCESS, 5},
      {"every value but the 512th", all, RC_SUCCESS, 2 * 511 - 1},
      {"all frequencies zero: no tree", {}, RC_HUFFMAN_DECODE_FAILED, 0},
      {"one value: a lone leaf gives no codes", {{256, 640000}}, RC_HUFFMAN_DECODE_FAILED, 0},
      {"only the 512th entry, which counts as 0", {{512, 99}}, RC_HUFFMAN_DECODE_FAILED, 0},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    HuffmanFileDecoder decoder;
    EXPECT_EQ(decoder.InitializeDecoder(HistogramBuffer(test.frequencies).data()), test.result);
    EXPECT_EQ(decoder.FreeDecodeTree(), test.nodes);
  }
}

TEST(HuffmanFileDecoderTree, LinesNeedATreeAndCounts) {
  HuffmanFileDecoder decoder;
  Bytes line = {100, 139};
  Bytes decoded(836, kFill);
  EXPECT_EQ(decoder.DecompressLine(line.data(), decoded.data(), 2, 836), RC_HUFFMAN_DECODE_FAILED) << "no tree yet";
  ASSERT_EQ(decoder.InitializeDecoder(HistogramBuffer({{256, 10}, {255, 3}, {257, 3}}).data()), RC_SUCCESS);
  struct Counts {
    LONG compressed, output;
  };
  for (Counts counts : {Counts{0, 836}, Counts{2, 0}, Counts{-1, 836}}) {
    SCOPED_TRACE(testing::Message() << counts.compressed << ", " << counts.output);
    testing::internal::CaptureStdout();
    EXPECT_EQ(decoder.DecompressLine(line.data(), decoded.data(), counts.compressed, counts.output),
              RC_HUFFMAN_DECODE_FAILED);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nInvalid byte count in dcmprs!\n");
    EXPECT_EQ(decoded, Bytes(836, kFill));
  }
  // No record is longer than 2048 bytes, so neither is a compressed line.
  Bytes tooLong(2049, 0);
  EXPECT_EQ(decoder.DecompressLine(tooLong.data(), decoded.data(), 2049, 836), RC_HUFFMAN_DECODE_FAILED);
  EXPECT_EQ(decoded, Bytes(836, kFill));
}

// Allocation failures release every node made so far (the sanitizer build checks for leaks)
// and give RC_DECODER_NO_MEMORY; the process goes on.
TEST(HuffmanFileDecoderTree, AllocationFailuresReturnNoMemory) {
  ValueFrequencies all;
  for (int value = 1; value <= 511; ++value) all.push_back({value, static_cast<uint32_t>(value)});
  const Bytes histogram = HistogramBuffer(all);  // 512 leaves, then 510 joins: 1022 nodes
  struct Case {
    const char* name;
    HuffmanFileDecoder::AllocationFault fault;
    LONG result;
    const char* standardOutput;
  };
  const Case kCases[] = {
      {"node list", {true, -1}, RC_DECODER_NO_MEMORY, "\nOut of memory in huff_tree!\n"},
      {"first leaf", {false, 0}, RC_DECODER_NO_MEMORY, ""},
      {"a leaf midway", {false, 300}, RC_DECODER_NO_MEMORY, ""},
      {"first inner node", {false, 512}, RC_DECODER_NO_MEMORY, ""},
      {"an inner node midway", {false, 800}, RC_DECODER_NO_MEMORY, ""},
      {"the root", {false, 1021}, RC_DECODER_NO_MEMORY, ""},
      {"room for every node", {false, 1022}, RC_SUCCESS, ""},
  };
  for (const Case& test : kCases) {
    SCOPED_TRACE(test.name);
    HuffmanFileDecoder decoder;
    decoder.SetAllocationFaultForTesting(test.fault);
    testing::internal::CaptureStdout();
    EXPECT_EQ(decoder.InitializeDecoder(histogram.data()), test.result);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), test.standardOutput);
    EXPECT_EQ(decoder.FreeDecodeTree(), test.result == RC_SUCCESS ? 1021 : 0);
  }
}

TEST(HuffmanFileDecoderTree, DecodeReportsNoMemoryAtItsEdge) {
  ScratchDirectory scratch;
  ASSERT_TRUE(WriteFile(scratch.Path("frame.imq"), BaseArchive(836).File()));
  for (bool nodeList : {true, false}) {
    SCOPED_TRACE(nodeList ? "node list" : "a node");
    HuffmanFileDecoder decoder;
    decoder.SetAllocationFaultForTesting({nodeList, 10});
    testing::internal::CaptureStdout();
    LONG rc;
    {
      QuietStderr quiet;
      rc = decoder.DecodeToFile(scratch.Path("frame.imq").c_str(), scratch.Path("tempimag").c_str());
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(rc, RC_DECODER_NO_MEMORY);
    // The label and tables were written before the tree was built; the work file stays.
    EXPECT_EQ(ReadFile(scratch.Path("tempimag")).size(), kWork836.image);
  }
}

}  // namespace
}  // namespace archive_test
