// The inflate decoders: zlib round trips, hand-made streams for each result code and for the
// nooks of RFC 1951, the end position, and the fast decoder against the readable one.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "formats/inflate.h"
#include "formats/inflate_tables.h"
#include "tests/formats/inflate_harness.h"

namespace {

using inflate_test::BitWriter;
using inflate_test::InflateRun;
using inflate_test::InflateSetup;
using inflate_test::RunInflate;
using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------------------------
// Test data and zlib.

Bytes TextData(size_t n) {
  static const char words[] = "the quick brown fox jumps over the lazy dog while planetary images stream in ";
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>(words[(i * 7 + i / 13) % (sizeof(words) - 1)]);
  return b;
}

Bytes ImageLikeData(size_t n) {  // smooth rows with noise, like filtered image data
  std::mt19937 rng(7);
  Bytes b(n);
  for (size_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>((i % 800) / 4 + (rng() % 9));
  return b;
}

Bytes RandomData(size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

Bytes ZlibCompress(const Bytes& data, int level, int windowBits, int strategy) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, level, Z_DEFLATED, windowBits, 9, strategy), Z_OK);
  Bytes out(deflateBound(&z, data.size()) + 64);
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// The raw DEFLATE data of a zlib stream (header and Adler-32 trailer kept after it, as in a PNG
// file: the decoder may take trailer bytes as lookahead), with the window size its header gives.
struct ZlibParts {
  Bytes deflate;        // from the first byte after the 2-byte header to the end of the stream
  size_t exactEnd = 0;  // bytes of DEFLATE data proper (without the trailer)
  size_t windowSize = 0;
};

ZlibParts SplitZlib(const Bytes& stream) {
  ZlibParts p;
  p.windowSize = size_t{1} << ((stream[0] >> 4) + 8);
  p.deflate.assign(stream.begin() + 2, stream.end());
  p.exactEnd = p.deflate.size() - 4;
  return p;
}

// ---------------------------------------------------------------------------------------------
// Round trips of zlib's own streams.

TEST(InflateRoundTrip, ZlibLevelsStrategiesAndWindows) {
  struct DataCase {
    const char* name;
    Bytes data;
  };
  const std::vector<DataCase> inputs = {
      {"empty", {}},
      {"one byte", {42}},
      {"text", TextData(100000)},
      {"image-like", ImageLikeData(150000)},
      {"random", RandomData(40000, 3)},
  };
  const int strategies[] = {Z_DEFAULT_STRATEGY, Z_FILTERED, Z_HUFFMAN_ONLY, Z_RLE, Z_FIXED};
  for (const auto& input : inputs) {
    for (int strategy : strategies) {
      for (int level = 0; level <= 9; level++) {
        for (int windowBits = 9; windowBits <= 15; windowBits++) {
          // Every combination of level and window is slow to run for every input; the strategy
          // axis is run for all levels at window 15, and every window at levels 1, 6 and 9.
          if (windowBits != 15 && level != 1 && level != 6 && level != 9) continue;
          SCOPED_TRACE(std::string(input.name) + " strategy " + std::to_string(strategy) + " level " +
                       std::to_string(level) + " window bits " + std::to_string(windowBits));
          ZlibParts parts = SplitZlib(ZlibCompress(input.data, level, windowBits, strategy));
          InflateSetup setup;
          setup.windowSize = parts.windowSize;
          InflateRun readable = RunInflate<InflateDecoder>(parts.deflate, setup);
          ASSERT_EQ(readable.result, 0);
          ASSERT_EQ(readable.output, input.data);
          // The lookahead of the last code takes at most 15 bits past the data.
          EXPECT_GE(readable.endPosition, parts.exactEnd);
          EXPECT_LE(readable.endPosition, parts.exactEnd + 2);
          InflateRun fast = RunInflate<FastInflateDecoder>(parts.deflate, setup);
          ASSERT_EQ(fast, readable);
        }
      }
    }
  }
}

TEST(InflateRoundTrip, SlicesOfEverySizeGiveTheSameRun) {
  // The PNG decoder feeds chunks of any size; a stream split anywhere decodes the same, with the
  // input hook called at the same points by both decoders.
  Bytes data = ImageLikeData(70000);
  ZlibParts parts = SplitZlib(ZlibCompress(data, 6, 15, Z_DEFAULT_STRATEGY));
  for (size_t slice : {1, 2, 3, 7, 8, 9, 64, 1000, 8192}) {
    SCOPED_TRACE("slice size " + std::to_string(slice));
    InflateSetup setup;
    setup.sliceSize = slice;
    InflateRun readable = RunInflate<InflateDecoder>(parts.deflate, setup);
    ASSERT_EQ(readable.result, 0);
    EXPECT_EQ(readable.output, data);
    EXPECT_EQ(RunInflate<FastInflateDecoder>(parts.deflate, setup), readable);
  }
}

// ---------------------------------------------------------------------------------------------
// Hand-made streams.

// Fixed codes (RFC 1951 section 3.2.6).
void FixedLiteral(BitWriter& w, unsigned symbol) {
  if (symbol < 144) w.Code(0x30 + symbol, 8);
  else if (symbol < 256) w.Code(0x190 + symbol - 144, 9);
  else if (symbol < 280) w.Code(symbol - 256, 7);
  else w.Code(0xC0 + symbol - 280, 8);
}

// A match with the fixed codes; length 3..258, distance 1..32768.
void FixedMatch(BitWriter& w, unsigned length, unsigned distance) {
  static const unsigned lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                        31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static const unsigned lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  static const unsigned distBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                      193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
  static const unsigned distExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
  int l = 28;
  while (lengthBase[l] > length) l--;
  FixedLiteral(w, 257 + l);
  w.Bits(length - lengthBase[l], lengthExtra[l]);
  int d = 29;
  while (distBase[d] > distance) d--;
  w.Code(d, 5);
  w.Bits(distance - distBase[d], distExtra[d]);
}

// Canonical codes of a set of lengths (RFC 1951 section 3.2.2).
std::vector<uint32_t> CanonicalCodes(const std::vector<int>& lengths) {
  int count[16] = {};
  for (int l : lengths) count[l]++;
  count[0] = 0;
  uint32_t next[16] = {};
  uint32_t code = 0;
  for (int bits = 1; bits < 16; bits++) {
    code = (code + count[bits - 1]) << 1;
    next[bits] = code;
  }
  std::vector<uint32_t> codes(lengths.size());
  for (size_t i = 0; i < lengths.size(); i++)
    if (lengths[i]) codes[i] = next[lengths[i]]++;
  return codes;
}

// A dynamic block header. The code-length code is complete: 13 symbols of 4 bits, the six rare
// lengths 10-15 of 5 bits. `sequence` is the code-length symbols with their extra values; empty
// means each length written as itself.
struct DynamicHeader {
  std::vector<int> literalLengths;   // 257..288 of them
  std::vector<int> distanceLengths;  // 1..32 of them
  std::vector<std::pair<int, int>> sequence;
  std::vector<int> codeLengthLengths;  // 19, in symbol order; empty: the default above
};

struct DynamicCodes {
  std::vector<uint32_t> literal, distance;
  std::vector<int> literalLengths, distanceLengths;
};

DynamicCodes WriteDynamicHeader(BitWriter& w, const DynamicHeader& h) {
  static const int order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  std::vector<int> clLengths = h.codeLengthLengths;
  if (clLengths.empty()) {
    clLengths.assign(19, 4);
    for (int s = 10; s <= 15; s++) clLengths[s] = 5;
  }
  w.Bits(static_cast<uint32_t>(h.literalLengths.size() - 257), 5);  // HLIT
  w.Bits(static_cast<uint32_t>(h.distanceLengths.size() - 1), 5);   // HDIST
  w.Bits(19 - 4, 4);                                                // HCLEN: all 19
  for (int s : order) w.Bits(clLengths[s], 3);
  std::vector<uint32_t> clCodes = CanonicalCodes(clLengths);
  auto sequence = h.sequence;
  if (sequence.empty()) {
    for (int l : h.literalLengths) sequence.push_back({l, 0});
    for (int l : h.distanceLengths) sequence.push_back({l, 0});
  }
  for (auto [symbol, extra] : sequence) {
    w.Code(clCodes[symbol], clLengths[symbol]);
    if (symbol == 16) w.Bits(extra, 2);
    if (symbol == 17) w.Bits(extra, 3);
    if (symbol == 18) w.Bits(extra, 7);
  }
  return {CanonicalCodes(h.literalLengths), CanonicalCodes(h.distanceLengths), h.literalLengths, h.distanceLengths};
}

void Emit(BitWriter& w, const std::vector<uint32_t>& codes, const std::vector<int>& lengths, int symbol) {
  w.Code(codes[symbol], lengths[symbol]);
}

// 'a' (97), 'b' (98) and the end of block, plus length code 257 (length 3) when asked.
DynamicHeader SmallLiteralHeader(std::vector<int> distanceLengths, bool withLengthCode = false) {
  DynamicHeader h;
  h.literalLengths.assign(258, 0);
  h.literalLengths[97] = 2;
  h.literalLengths[98] = 2;
  h.literalLengths[256] = withLengthCode ? 2 : 1;
  if (withLengthCode) h.literalLengths[257] = 2;
  h.distanceLengths = std::move(distanceLengths);
  return h;
}

struct StreamCase {
  const char* name;
  std::vector<uint8_t> stream;
  int result;
  std::string output;  // expected output when the result is 0
  size_t windowSize = 32768;
};

Bytes StoredBlock(const std::string& text, bool last, uint16_t nlenXor = 0) {
  BitWriter w;
  w.Bits(last, 1);  // BFINAL
  w.Bits(0, 2);     // BTYPE stored
  w.AlignToByte();
  uint16_t len = static_cast<uint16_t>(text.size());
  w.Bits(len, 16);                                      // LEN
  w.Bits(static_cast<uint16_t>(~len ^ nlenXor), 16);   // NLEN
  for (char c : text) w.Byte(static_cast<uint8_t>(c));
  return w.bytes();
}

std::vector<StreamCase> HandMadeStreams() {
  std::vector<StreamCase> cases;
  {
    cases.push_back({"stored LEN 0 NLEN 65535 adds nothing", StoredBlock("", true), 0, ""});
    cases.push_back({"stored text", StoredBlock("hello", true), 0, "hello"});
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(0, 2);
    w.AlignToByte();
    w.Bits(5, 16);  // LEN 5
    w.Bits(5, 16);  // NLEN 5: not the complement
    cases.push_back({"stored LEN 5 NLEN 5", w.bytes(), 1, ""});
  }
  {
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(3, 2);  // BTYPE 3, reserved
    cases.push_back({"block type 3", w.bytes(), 2, ""});
  }
  {
    // Two fixed blocks: the second uses the same compile-time tables.
    BitWriter w;
    w.Bits(0, 1);
    w.Bits(1, 2);
    for (char c : std::string("ab")) FixedLiteral(w, static_cast<uint8_t>(c));
    FixedLiteral(w, 256);
    w.Bits(1, 1);
    w.Bits(1, 2);
    FixedLiteral(w, 'c');
    FixedMatch(w, 10, 1);  // distance 1, length 10: the last byte ten times
    FixedLiteral(w, 256);
    cases.push_back({"two fixed blocks, distance 1 length 10", w.bytes(), 0, "abc" + std::string(10, 'c')});
  }
  {
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    FixedLiteral(w, 286);  // takes part in the fixed code, never valid in data
    cases.push_back({"fixed literal/length code 286", w.bytes(), 1, ""});
    BitWriter v;
    v.Bits(1, 1);
    v.Bits(1, 2);
    FixedLiteral(v, 'x');
    FixedLiteral(v, 257);
    v.Code(30, 5);  // distance code 30
    cases.push_back({"fixed distance code 30", v.bytes(), 1, ""});
  }
  {
    // HLIT = 31: 288 lengths, complete (224 of 8 bits, 64 of 9 bits); HDIST = 31: 32 lengths of 5.
    DynamicHeader h;
    h.literalLengths.assign(288, 8);
    for (int s = 224; s < 288; s++) h.literalLengths[s] = 9;
    h.distanceLengths.assign(32, 5);
    for (int bad : {0, 286, 287}) {
      BitWriter w;
      w.Bits(1, 1);
      w.Bits(2, 2);
      DynamicCodes c = WriteDynamicHeader(w, h);
      Emit(w, c.literal, c.literalLengths, 'A');
      if (bad) Emit(w, c.literal, c.literalLengths, bad);
      Emit(w, c.literal, c.literalLengths, 256);
      cases.push_back({bad ? "HLIT 31, code 286/287 used" : "HLIT 31 and HDIST 31 read", w.bytes(), bad ? 1 : 0, "A"});
    }
    for (int distanceCode : {0, 30, 31}) {
      BitWriter w;
      w.Bits(1, 1);
      w.Bits(2, 2);
      DynamicCodes c = WriteDynamicHeader(w, h);
      Emit(w, c.literal, c.literalLengths, 'A');
      Emit(w, c.literal, c.literalLengths, 257);  // length 3
      Emit(w, c.distance, c.distanceLengths, distanceCode);
      Emit(w, c.literal, c.literalLengths, 256);
      cases.push_back({distanceCode ? "HDIST 31, distance code 30/31 used" : "HDIST 31, distance code 0", w.bytes(),
                       distanceCode ? 1 : 0, "AAAA"});
    }
  }
  {
    // Distances of lengths 1 and 2 only: incomplete, accepted.
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(2, 2);
    DynamicCodes c = WriteDynamicHeader(w, SmallLiteralHeader({1, 2}, true));
    Emit(w, c.literal, c.literalLengths, 'a');
    Emit(w, c.literal, c.literalLengths, 'b');
    Emit(w, c.literal, c.literalLengths, 257);
    Emit(w, c.distance, c.distanceLengths, 1);  // distance 2
    Emit(w, c.literal, c.literalLengths, 256);
    cases.push_back({"incomplete distance code decodes", w.bytes(), 0, "ababa"});
  }
  {
    // Literal/length code using half of its code space.
    DynamicHeader h;
    h.literalLengths.assign(257, 0);
    for (int s = 0; s < 128; s++) h.literalLengths[s] = 8;
    h.literalLengths[256] = 8;
    h.distanceLengths = {1};
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(2, 2);
    WriteDynamicHeader(w, h);
    cases.push_back({"incomplete literal/length code", w.bytes(), 1, ""});
  }
  {
    // The only literal/length code is the end of block, 1 bit long: complete.
    DynamicHeader h;
    h.literalLengths.assign(257, 0);
    h.literalLengths[256] = 1;
    h.distanceLengths = {0};
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(2, 2);
    WriteDynamicHeader(w, h);
    w.Code(0, 1);  // end of block
    cases.push_back({"single 1-bit code is complete", w.bytes(), 0, ""});
    BitWriter v;
    v.Bits(1, 1);
    v.Bits(2, 2);
    WriteDynamicHeader(v, h);
    v.Code(1, 1);  // the unused half of the code space
    cases.push_back({"the other half of a single 1-bit code", v.bytes(), 1, ""});
  }
  {
    // No distance codes: literals decode, a length code fails.
    for (bool useLength : {false, true}) {
      BitWriter w;
      w.Bits(1, 1);
      w.Bits(2, 2);
      DynamicCodes c = WriteDynamicHeader(w, SmallLiteralHeader({0}, true));
      Emit(w, c.literal, c.literalLengths, 'a');
      if (useLength) Emit(w, c.literal, c.literalLengths, 257);
      Emit(w, c.literal, c.literalLengths, 256);
      cases.push_back({useLength ? "no distance codes, length code used" : "no distance codes, literals only",
                       w.bytes(), useLength ? 1 : 0, "a"});
    }
  }
  {
    // Over-subscribed literal/length lengths: three codes of 1 bit.
    DynamicHeader h;
    h.literalLengths.assign(257, 0);
    h.literalLengths['a'] = 1;
    h.literalLengths['b'] = 1;
    h.literalLengths[256] = 1;
    h.distanceLengths = {1};
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(2, 2);
    WriteDynamicHeader(w, h);
    cases.push_back({"over-subscribed literal/length code", w.bytes(), 2, ""});
  }
  {
    // Code-length code: all 19 of 4 bits is over-subscribed; one of 3 bits is incomplete.
    DynamicHeader h = SmallLiteralHeader({1});
    h.codeLengthLengths.assign(19, 4);
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(2, 2);
    w.Bits(1, 5);
    w.Bits(0, 5);
    w.Bits(15, 4);
    for (int i = 0; i < 19; i++) w.Bits(4, 3);
    cases.push_back({"over-subscribed code-length code", w.bytes(), 2, ""});
    BitWriter v;
    v.Bits(1, 1);
    v.Bits(2, 2);
    v.Bits(1, 5);
    v.Bits(0, 5);
    v.Bits(0, 4);  // HCLEN 4: lengths of 16, 17, 18, 0
    v.Bits(0, 3);
    v.Bits(0, 3);
    v.Bits(0, 3);
    v.Bits(3, 3);
    cases.push_back({"incomplete code-length code", v.bytes(), 1, ""});
  }
  {
    // A repeat that runs past HLIT + HDIST, and a 16 before any length (repeats 0).
    DynamicHeader h = SmallLiteralHeader({1});
    h.sequence = {{18, 127}, {18, 127}, {18, 127}};  // 3 x 138 zeros > 258 lengths
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(2, 2);
    WriteDynamicHeader(w, h);
    cases.push_back({"repeat past the end of the lengths", w.bytes(), 1, ""});

    DynamicHeader g = SmallLiteralHeader({1});
    g.sequence = {{16, 3}, {16, 3}, {16, 3}, {16, 3}, {16, 3}, {16, 3}};  // 36 zeros through code 16
    g.sequence.push_back({18, 97 - 36 - 11});                              // up to 'a'
    g.sequence.push_back({2, 0});
    g.sequence.push_back({2, 0});  // 'b'
    g.sequence.push_back({18, 127});
    g.sequence.push_back({18, 256 - 99 - 138 - 11});  // up to the end of block
    g.sequence.push_back({1, 0});                     // end of block
    g.sequence.push_back({0, 0});                     // length code 257 unused
    g.sequence.push_back({1, 0});                     // the one distance code
    BitWriter v;
    v.Bits(1, 1);
    v.Bits(2, 2);
    DynamicCodes c = WriteDynamicHeader(v, g);
    Emit(v, c.literal, c.literalLengths, 'b');
    Emit(v, c.literal, c.literalLengths, 256);
    cases.push_back({"code 16 first repeats length 0", v.bytes(), 0, "b"});
  }
  {
    // A 256-byte window: 300 literals (the window flushes once), then a match 100 back at
    // window position 44, whose source starts at position 200, and a distance of 256 (= W).
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    std::string expected;
    for (int i = 0; i < 300; i++) {
      char ch = static_cast<char>('a' + (i * 7) % 26);
      FixedLiteral(w, static_cast<uint8_t>(ch));
      expected += ch;
    }
    FixedMatch(w, 20, 100);
    for (int i = 0; i < 20; i++) expected += expected[expected.size() - 100];
    FixedMatch(w, 5, 256);
    for (int i = 0; i < 5; i++) expected += expected[expected.size() - 256];
    FixedLiteral(w, 256);
    StreamCase c{"256-byte window, wrapped source, distance W", w.bytes(), 0, expected, 256};
    cases.push_back(c);
  }
  {
    // In a full 32 KiB window, literals each followed by a match of distance 32768 (= W), which
    // copies bytes written a whole window earlier, at the slots right after the literals.
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    std::string expected;
    for (int i = 0; i < 33000; i++) {
      char ch = static_cast<char>('A' + (i * 11 + i / 7) % 50);
      FixedLiteral(w, static_cast<uint8_t>(ch));
      expected += ch;
    }
    for (int round = 0; round < 200; round++) {
      FixedLiteral(w, 'z');
      expected += 'z';
      int length = 3 + round % 20;
      FixedMatch(w, length, 32768);
      for (int i = 0; i < length; i++) expected += expected[expected.size() - 32768];
    }
    FixedLiteral(w, 256);
    cases.push_back({"distance W right after literals", w.bytes(), 0, expected});
  }
  {
    // A distance past the start of the stream reads the zero-filled window.
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(1, 2);
    FixedLiteral(w, 'z');
    FixedMatch(w, 4, 3);
    FixedLiteral(w, 256);
    cases.push_back({"distance past the stream start gives zeros", w.bytes(), 0, std::string("z\0\0z\0", 5)});
  }
  return cases;
}

TEST(InflateStreams, HandMadeStreamsGiveTheirCodes) {
  for (const StreamCase& c : HandMadeStreams()) {
    SCOPED_TRACE(c.name);
    InflateSetup setup;
    setup.windowSize = c.windowSize;
    InflateRun readable = RunInflate<InflateDecoder>(c.stream, setup);
    EXPECT_EQ(readable.result, c.result);
    if (c.result == 0) {
      EXPECT_EQ(std::string(readable.output.begin(), readable.output.end()), c.output);
    } else {
      EXPECT_TRUE(readable.flushSizes.empty()) << "a failed stream flushes nothing undelivered";
    }
    for (size_t slice : {1, 8192}) {
      setup.sliceSize = slice;
      EXPECT_EQ(RunInflate<FastInflateDecoder>(c.stream, setup), RunInflate<InflateDecoder>(c.stream, setup))
          << "slice size " << slice;
    }
  }
}

TEST(InflateStreams, HookFailuresPassThrough) {
  Bytes data = TextData(100000);
  ZlibParts parts = SplitZlib(ZlibCompress(data, 6, 15, Z_DEFAULT_STRATEGY));
  struct Case {
    const char* name;
    size_t keep;  // bytes of the stream given
    int failAfterFlushes;
    int expected;
  };
  const Case cases[] = {
      {"data ends before the stream: the hook's code", parts.exactEnd / 2, -1, 10},
      {"no data at all", 0, -1, 10},
      {"the first full window cannot be written", parts.deflate.size(), 0, 4},
      {"the last flush cannot be written", parts.deflate.size(), 3, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes part(parts.deflate.begin(), parts.deflate.begin() + static_cast<ptrdiff_t>(c.keep));
    InflateSetup setup;
    setup.failAfterFlushes = c.failAfterFlushes;
    InflateRun readable = RunInflate<InflateDecoder>(part, setup);
    EXPECT_EQ(readable.result, c.expected);
    EXPECT_EQ(RunInflate<FastInflateDecoder>(part, setup), readable);
  }
}

TEST(InflateStreams, OutputOfExactlyOneWindowFlushesWThenZero) {
  std::string text(256, 'q');
  InflateSetup setup;
  setup.windowSize = 256;
  InflateRun readable = RunInflate<InflateDecoder>(StoredBlock(text, true), setup);
  EXPECT_EQ(readable.result, 0);
  EXPECT_EQ(readable.flushSizes, (std::vector<size_t>{256, 0}));
  EXPECT_EQ(RunInflate<FastInflateDecoder>(StoredBlock(text, true), setup), readable);
}

// The end position: the first-level lookup of the last end-of-block code takes as many bits as
// the table is wide, and the bytes taken for them are not given back. Here the literal/length
// table is 2 bits wide and the end of block 1 bit long, so when that bit is the last of a byte
// the decoder takes one byte more than the data holds.
TEST(InflateEndPosition, LookaheadOfTheLastCodeIsKept) {
  for (int count = 0; count < 16; count++) {
    SCOPED_TRACE(std::to_string(count) + " literals");
    BitWriter w;
    w.Bits(1, 1);
    w.Bits(2, 2);
    DynamicCodes c = WriteDynamicHeader(w, SmallLiteralHeader({1}));
    for (int i = 0; i < count; i++) Emit(w, c.literal, c.literalLengths, 'a');
    size_t endOfBlockAt = w.bitCount();
    Emit(w, c.literal, c.literalLengths, 256);
    Bytes stream = w.bytes();
    stream.insert(stream.end(), {0xA1, 0xA2, 0xA3, 0xA4});  // the trailer that follows
    size_t expected = (endOfBlockAt + 2 + 7) / 8;           // span 2 from the code's first bit
    for (size_t slice : {1, 3, 8192}) {
      InflateSetup setup;
      setup.sliceSize = slice;
      InflateRun readable = RunInflate<InflateDecoder>(stream, setup);
      ASSERT_EQ(readable.result, 0);
      EXPECT_EQ(readable.endPosition, expected);
      EXPECT_EQ(RunInflate<FastInflateDecoder>(stream, setup), readable);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The tables: the fast tables, built in the builder's one pass, against the readable tables walked
// for every 15-bit pattern.
TEST(InflateTables, FastTablesDecodeAsTheReadableOnes) {
  using namespace inflate_tables;
  std::mt19937 rng(3);
  auto randomLengths = [&](unsigned count, unsigned maxLength, bool complete) {
    // Complete sets from a random Huffman-like split; incomplete ones by dropping codes.
    std::vector<uint8_t> lengths(count, 0);
    unsigned used = 1 + rng() % count;
    for (unsigned i = 0; i < used; i++) lengths[rng() % count] = static_cast<uint8_t>(1 + rng() % maxLength);
    // Lengthen codes until the set is not over-subscribed, then fill it when asked.
    auto space = [&] {
      uint64_t s = 0;
      for (auto l : lengths) if (l) s += uint64_t{1} << (15 - l);
      return s;
    };
    for (auto& l : lengths) if (l && space() > (1u << 15) && l < 15) l = 15;
    while (space() > (1u << 15)) for (auto& l : lengths) if (l) { l = 0; break; }
    if (complete)
      for (unsigned i = 0; i < count && space() < (1u << 15); i++)
        for (uint8_t l = 1; l <= 15; l++)
          if (lengths[i] == 0 && space() + (uint64_t{1} << (15 - l)) <= (1u << 15)) { lengths[i] = l; break; }
    return lengths;
  };
  for (int round = 0; round < 400; round++) {
    const bool literal = round % 2 == 0;
    const unsigned count = literal ? 257 + rng() % 32 : 2 + rng() % 31;
    std::vector<uint8_t> lengths = randomLengths(count, 1 + rng() % 15, round % 3 != 0);
    SCOPED_TRACE("round " + std::to_string(round));
    const unsigned simple = literal ? 257 : 0;
    const uint16_t* base = literal ? kLengthBase : kDistanceBase;
    const uint8_t* extra = literal ? kLengthExtra : kDistanceExtra;
    CodeTableSet readable;
    int width = literal ? kLiteralWidth : kDistanceWidth;
    int rc = BuildHuffmanTables(lengths.data(), count, simple, base, extra, readable, width);
    // The fast table is checked in the same pass as the readable set is built: the same result
    // and width.
    const unsigned bits = literal ? kFastLiteralBits : kFastDistanceBits;
    std::vector<uint32_t> fast(FastTableCapacity(bits));
    std::vector<uint8_t> spans(FastTableCapacity(bits));
    int fastWidth = literal ? kLiteralWidth : kDistanceWidth;
    ASSERT_EQ(BuildFastTable(lengths.data(), count, simple, base, extra, 6, bits, fast.data(), spans.data(),
                             static_cast<uint32_t>(fast.size()), fastWidth),
              rc);
    ASSERT_EQ(fastWidth, width);
    ASSERT_EQ(FirstLevelWidth(lengths.data(), count, literal ? kLiteralWidth : kDistanceWidth),
              static_cast<unsigned>(width));
    if (rc > 1 || width == 0) continue;
    for (uint32_t pattern = 0; pattern < (1u << 15); pattern++) {
      ReadableLookup r = WalkHuffmanTables(readable, width, pattern);
      const uint32_t at = FastEntryIndex(fast.data(), bits, pattern);
      const uint32_t e = fast[at];
      ASSERT_FALSE(FastIsLink(e)) << "pattern " << pattern;
      ASSERT_EQ(FastEntrySpan(e, spans.data(), at, static_cast<unsigned>(width)), r.span) << "pattern " << pattern;
      // An exceptional entry carries its span; a length's or distance's has those bits clear, so
      // that the fast loop can use the entry as a shift count and a mask width.
      if (!FastIsLiteral(e)) {
        ASSERT_EQ(e & FAST_SPAN_BITS, (e & FAST_EXCEPTIONAL) ? r.span << 12 : 0u) << "pattern " << pattern;
      }
      if (r.entry.operation == OP_INVALID) {
        ASSERT_TRUE(FastIsInvalid(e)) << "pattern " << pattern;
        continue;
      }
      ASSERT_EQ(FastEntryLength(e), r.length) << "pattern " << pattern;
      if (r.entry.operation == OP_LITERAL) {
        ASSERT_TRUE(FastIsLiteral(e));
        ASSERT_EQ(FastLiteralByte(e), r.entry.value);
        // A pair exactly where the code after this literal is a literal too and both fit the
        // first level; it holds that literal.
        const ReadableLookup then = WalkHuffmanTables(readable, width, pattern >> r.length);
        const bool pair = r.length + then.length <= bits && then.entry.operation == OP_LITERAL;
        ASSERT_EQ(FastOutputCount(e), pair ? 2u : 1u) << "pattern " << pattern;
        ASSERT_EQ(FastConsume(e), pair ? r.length + then.length : r.length) << "pattern " << pattern;
        if (pair) {
          ASSERT_EQ(FastSecondByte(e), then.entry.value) << "pattern " << pattern;
        }
      } else if (r.entry.operation == OP_END_OF_BLOCK) {
        ASSERT_TRUE(FastIsEnd(e));
        ASSERT_EQ(FastConsume(e), r.length);
      } else {
        ASSERT_TRUE(FastIsBase(e));
        ASSERT_EQ(FastExtra(e), r.entry.operation);
        ASSERT_EQ(FastValue(e), r.entry.value);
        // Noted exactly when the lookahead reaches past what a following lookup of width 6 holds.
        ASSERT_EQ(FastIsNoted(e), static_cast<int>(r.span) - static_cast<int>(FastConsume(e)) > 6);
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The fast decoder against the readable one on damaged streams: the same code, the same
// flushes, the same hook calls and the same end position.
TEST(InflateFastAgainstReadable, DamagedStreamsBehaveAlike) {
  std::mt19937 rng(1951);
  const std::vector<Bytes> sources = {ZlibCompress(ImageLikeData(60000), 6, 15, Z_DEFAULT_STRATEGY),
                                      ZlibCompress(TextData(50000), 9, 12, Z_FILTERED),
                                      ZlibCompress(TextData(20000), 1, 15, Z_FIXED),
                                      ZlibCompress(RandomData(3000, 5), 0, 15, Z_DEFAULT_STRATEGY),
                                      ZlibCompress(ImageLikeData(40000), 6, 9, Z_RLE)};
  int failures = 0;
  for (int round = 0; round < 1500; round++) {
    ZlibParts parts = SplitZlib(sources[round % sources.size()]);
    Bytes stream = parts.deflate;
    int flips = 1 + static_cast<int>(rng() % 4);
    for (int f = 0; f < flips; f++) {
      // Most damage near the start, where the block headers are.
      size_t at = (rng() % 2) ? rng() % std::min<size_t>(stream.size(), 64) : rng() % stream.size();
      stream[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
    }
    if (rng() % 3 == 0) stream.resize(rng() % stream.size());
    InflateSetup setup;
    setup.windowSize = parts.windowSize;
    setup.sliceSize = 1 + rng() % 300;
    InflateRun readable = RunInflate<InflateDecoder>(stream, setup);
    InflateRun fast = RunInflate<FastInflateDecoder>(stream, setup);
    if (!(fast == readable)) {
      ADD_FAILURE() << "round " << round << ": readable " << readable.result << " end " << readable.endPosition
                    << " out " << readable.output.size() << " hooks " << readable.hookCalls << "; fast "
                    << fast.result << " end " << fast.endPosition << " out " << fast.output.size() << " hooks "
                    << fast.hookCalls;
      if (++failures > 5) return;
    }
  }
}

}  // namespace

namespace {

// The window as RFC 1951 and the readable decoder see it: a ring of W bytes, zero-filled at the
// start, so a distance past the start of the output reads zeros.
struct RingModel {
  explicit RingModel(size_t w) : ring(w, 0) {}
  void Put(uint8_t b) {
    ring[out.size() % ring.size()] = b;
    out.push_back(b);
  }
  void Match(unsigned length, unsigned distance) {
    const size_t d = (distance - 1) % ring.size() + 1;  // modulo W; W itself stays
    for (unsigned i = 0; i < length; i++) Put(ring[(out.size() + ring.size() - d) % ring.size()]);
  }
  std::vector<uint8_t> ring;
  Bytes out;
};

}  // namespace

// Random literals and matches with the fixed codes, at the distances where the fast decoder's
// copies change their way: 1 to 8 and 15 to 17 (overlapping their own output), 31 to 33, just
// behind the write position in the previous cycle (W - 40 to W, where the word copies overrun
// the match's end), past the start of the output (zeros), and past W (taken modulo W, as a
// damaged stream in a small window has them). Lengths from 3 to 258; the output runs over
// several windows, so matches end at and near the window's end, and the stream ends with the
// last byte of the input.
TEST(InflateFastAgainstReadable, MatchesAtEveryDistanceTheCopiesTellApart) {
  std::mt19937 rng(32768);
  for (size_t windowSize : {size_t{256}, size_t{1024}, size_t{32768}}) {
    std::vector<unsigned> distances = {1, 2, 3, 4, 5, 6, 7, 8, 15, 16, 17, 31, 32, 33, 100};
    for (unsigned back = 0; back <= 40; back++) distances.push_back(static_cast<unsigned>(windowSize) - back);
    if (windowSize < 32768)
      for (unsigned beyond : {1u, 7u, 100u, 2 * static_cast<unsigned>(windowSize) - 3})
        distances.push_back(static_cast<unsigned>(windowSize) + beyond);
    for (int round = 0; round < 6; round++) {
      SCOPED_TRACE("window " + std::to_string(windowSize) + " round " + std::to_string(round));
      BitWriter w;
      w.Bits(1, 1);
      w.Bits(1, 2);
      RingModel model(windowSize);
      while (model.out.size() < 3 * windowSize + 5000) {
        if (rng() % 3 == 0) {
          const uint8_t b = static_cast<uint8_t>(rng());
          FixedLiteral(w, b);
          model.Put(b);
          continue;
        }
        const unsigned length = rng() % 4 == 0 ? 3 + rng() % 256 : 3 + rng() % 40;
        const unsigned distance = distances[rng() % distances.size()];
        FixedMatch(w, length, distance);
        model.Match(length, distance);
      }
      FixedLiteral(w, 256);
      InflateSetup setup;
      setup.windowSize = windowSize;
      setup.sliceSize = round % 2 ? 8192 : 1 + rng() % 700;
      InflateRun readable = RunInflate<InflateDecoder>(w.bytes(), setup);
      ASSERT_EQ(readable.result, 0);
      ASSERT_EQ(readable.output, model.out);
      ASSERT_EQ(readable.endPosition, w.bytes().size());
      ASSERT_EQ(RunInflate<FastInflateDecoder>(w.bytes(), setup), readable);
    }
  }
}

// Random symbols of one dynamic block, the same stream cut short at every length, and damaged:
// the fast decoder behaves as the readable one. `literals`: the literal/length symbols with their
// code lengths; `distanceLengths`: the distance codes' lengths.
void CheckDynamicBlockDecodesAlike(const std::vector<std::pair<int, int>>& literals,
                                   const std::vector<int>& distanceLengths) {
  using namespace inflate_tables;
  DynamicHeader h;
  h.literalLengths.assign(286, 0);
  for (auto [symbol, length] : literals) h.literalLengths[symbol] = length;
  h.distanceLengths = distanceLengths;
  std::vector<unsigned> distanceCodes;
  for (unsigned d = 0; d < distanceLengths.size(); d++)
    if (distanceLengths[d] != 0) distanceCodes.push_back(d);
  std::mt19937 rng(15);
  BitWriter w;
  w.Bits(1, 1);
  w.Bits(2, 2);
  DynamicCodes c = WriteDynamicHeader(w, h);
  RingModel model(32768);
  for (int n = 0; n < 3000; n++) {
    const int symbol = literals[rng() % literals.size()].first;
    if (symbol == 256) continue;
    Emit(w, c.literal, c.literalLengths, symbol);
    if (symbol < 256) {
      model.Put(static_cast<uint8_t>(symbol));
      continue;
    }
    const unsigned lengthExtra = kLengthExtra[symbol - 257];
    const unsigned lengthBits = rng() & LowBits(lengthExtra);
    w.Bits(lengthBits, lengthExtra);
    const unsigned d = distanceCodes[rng() % distanceCodes.size()];
    Emit(w, c.distance, c.distanceLengths, static_cast<int>(d));
    const unsigned distanceBits = rng() & LowBits(kDistanceExtra[d]);
    w.Bits(distanceBits, kDistanceExtra[d]);
    model.Match(kLengthBase[symbol - 257] + lengthBits, kDistanceBase[d] + distanceBits);
  }
  Emit(w, c.literal, c.literalLengths, 256);
  const Bytes stream = w.bytes();
  InflateRun whole = RunInflate<InflateDecoder>(stream, {});
  ASSERT_EQ(whole.result, 0);
  ASSERT_EQ(whole.output, model.out);
  ASSERT_EQ(RunInflate<FastInflateDecoder>(stream, {}), whole);
  for (size_t keep = 0; keep < stream.size(); keep += 1 + keep / 50) {
    SCOPED_TRACE("cut to " + std::to_string(keep) + " bytes");
    Bytes part(stream.begin(), stream.begin() + static_cast<ptrdiff_t>(keep));
    InflateRun readable = RunInflate<InflateDecoder>(part, {});
    EXPECT_EQ(readable.result, 10);  // the input hook's code
    EXPECT_EQ(RunInflate<FastInflateDecoder>(part, {}), readable);
    Bytes damaged = stream;
    damaged[keep] ^= static_cast<uint8_t>(1u << (keep % 8));
    EXPECT_EQ(RunInflate<FastInflateDecoder>(damaged, {}), RunInflate<InflateDecoder>(damaged, {}));
  }
}

// Codes from 1 to 15 bits in both sets, so that the fast tables' sub-tables (above 11 bits for
// literals and lengths, 8 for distances) decode as often as the first level.
TEST(InflateFastAgainstReadable, SubTableCodesDecodeAlike) {
  // 16 symbols of lengths 1, 2, ..., 14, 15, 15: a complete code.
  const int literals[16] = {'x', 257, 'y', 265, 'z', 270, 'w', 280, 'v', 284, 285, 'u', 'q', 256, 'r', 's'};
  std::vector<std::pair<int, int>> literalCodes;
  std::vector<int> distanceLengths(16);
  for (int i = 0; i < 16; i++) {
    literalCodes.push_back({literals[i], std::min(i + 1, 15)});
    distanceLengths[i] = std::min(i + 1, 15);
  }
  CheckDynamicBlockDecodesAlike(literalCodes, distanceLengths);
}

// Literal/length codes of 2 bits and distance codes of 1 to 6: a distance's lookup holds more
// bits past it than the literal lookup after it, so the fast loop notes it on its exceptional
// path and then decodes it as any other.
TEST(InflateFastAgainstReadable, DistancesWithALongLookaheadDecodeAlike) {
  CheckDynamicBlockDecodesAlike({{'a', 2}, {257, 2}, {266, 2}, {256, 2}},
                                {0, 0, 0, 0, 1, 2, 3, 0, 0, 0, 4, 0, 0, 5, 0, 0, 0, 0, 6, 6});
}

// A decoder kept from one stream to the next (as the PNG decoder keeps it) starts each stream
// from the window it is given: a distance past the new stream's start reads that window's zeros,
// never the output of the stream before.
TEST(InflateFastAgainstReadable, AReusedDecoderReadsTheNewWindowNotTheLastStream) {
  BitWriter w;
  w.Bits(1, 1);
  w.Bits(1, 2);
  FixedLiteral(w, 'z');
  FixedMatch(w, 40, 32000);
  FixedLiteral(w, 256);
  const Bytes second = w.bytes();
  const Bytes first = SplitZlib(ZlibCompress(TextData(300000), 6, 15, Z_DEFAULT_STRATEGY)).deflate;

  InflateRun run;
  std::vector<BYTE> window(32768, 0);
  InflateInput input;
  InflateSetup setup;
  inflate_test::SliceHooks hooks(first, setup, input, run);
  hooks.Prime();
  FastInflateDecoder decoder(hooks, input);
  ASSERT_EQ(decoder.InflateStream(window.data(), 32768), 0);
  ASSERT_EQ(run.output, TextData(300000));

  InflateRun again;
  std::vector<BYTE> freshWindow(32768, 0);
  InflateInput nextInput;
  inflate_test::SliceHooks nextHooks(second, setup, nextInput, again);
  nextHooks.Prime();
  decoder.Rebind(nextHooks, nextInput);
  EXPECT_EQ(decoder.InflateStream(freshWindow.data(), 32768), 0);
  EXPECT_EQ(std::string(again.output.begin(), again.output.end()), "z" + std::string(40, '\0'));
}
