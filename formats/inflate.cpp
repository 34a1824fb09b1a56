// The readable DEFLATE decoder (RFC 1951): a function per construct of the format, a 32-bit bit
// buffer filled one byte at a time and only as far as the next step needs. It is the reference
// that the fast decoder is tested against. The block header, stored blocks and the header of a
// dynamic block are read by the code both decoders share (inflate_blocks.h); the fixed and
// dynamic codes are decoded here.
//
// Format notes:
// - Bits are packed from the least significant bit of each byte; Huffman codes are stored with
//   their first bit lowest, so table indexes are the codes bit-reversed (RFC 1951 section 3.1.1).
// - A Huffman lookup first takes as many bits as the first-level table is wide, even when the
//   code turns out shorter: those are the bits "the next step needs". At the end of the stream
//   the bytes taken that way are not given back; the byte source continues after the last byte
//   fetched, so the zlib trailer is read from there.
// - Distances are taken modulo the window size W, and the window starts zero-filled: a damaged
//   stream that reaches back past its start copies zeros, never stale memory.
// - A match may overlap its own output (distance below length): it then repeats the last
//   `distance` bytes, which a block move would not do, so such runs are copied byte by byte.
#include "formats/inflate.h"

#include <cassert>
#include <cstring>

#include "formats/inflate_blocks.h"
#include "formats/inflate_tables.h"

using namespace inflate_tables;
using inflate_blocks::DecodeReadableSymbol;

struct InflateDecoder::State {
  InflateHooks& hooks;
  InflateInput& input;
  BYTE* window = nullptr;
  uint32_t windowSize = 0;
  uint32_t windowPos = 0;
  uint32_t bitBuffer = 0;  // bytes enter above the valid bits; bits leave from the bottom
  unsigned bitCount = 0;
  CodeTableSet literalSet, distanceSet, codeLengthSet;

  State(InflateHooks& h, InflateInput& i) : hooks(h), input(i) {}

  // Fills the bit buffer up to n bits (n <= 24). 0, or the input hook's failure code.
  int NeedBits(unsigned n) {
    while (bitCount < n) {
      int byte;
      if (input.count > 0) {
        byte = *input.next++;
        input.count--;
      } else {
        byte = hooks.NextCompressedByte();
        if (byte < 0) return -byte;
      }
      bitBuffer |= static_cast<uint32_t>(byte) << bitCount;
      bitCount += 8;
    }
    return 0;
  }
  uint32_t PeekBits(unsigned n) const { return bitBuffer & LowBits(n); }
  void DropBits(unsigned n) {
    bitBuffer = n >= 32 ? 0 : bitBuffer >> n;
    bitCount -= n;
  }

  int PutByte(BYTE b) {
    window[windowPos++] = b;
    return windowPos == windowSize ? FlushWindow() : 0;
  }
  int FlushWindow() {
    int rc = hooks.FlushInflateWindow(window, windowPos);
    windowPos = 0;
    return rc;
  }

  // The input the caller has ready, for the stored-block copy.
  size_t InputReady() const { return input.count; }
  const BYTE* InputNext() const { return input.next; }
  void SkipInput(size_t n) {
    input.next += n;
    input.count -= n;
  }

  int InflateFixedBlock();
  int InflateDynamicCodes(const uint8_t* lengths, unsigned literalCount, unsigned distanceCount);
  template <class LiteralSet, class DistanceSet>
  int InflateCodes(const LiteralSet& literals, const DistanceSet& distances, int literalWidth, int distanceWidth);
  int CopyMatch(uint32_t length, uint32_t distance);
};

InflateDecoder::InflateDecoder(InflateHooks& hooks, InflateInput& input)
    : state_(std::make_unique<State>(hooks, input)) {}
InflateDecoder::~InflateDecoder() = default;

// Decodes one stream: blocks until the one marked last, then the window's filled part goes out.
int InflateDecoder::InflateStream(BYTE* window, size_t windowSize) {
  State& s = *state_;
  assert(windowSize >= INFLATE_MIN_WINDOW && windowSize <= INFLATE_MAX_WINDOW && (windowSize & (windowSize - 1)) == 0);
  s.window = window;
  s.windowSize = static_cast<uint32_t>(windowSize);
  s.windowPos = 0;
  s.bitBuffer = 0;
  s.bitCount = 0;
  bool last = false;
  do {
    int rc = inflate_blocks::InflateBlock(s, last);
    FreeHuffmanTables(s.literalSet);
    FreeHuffmanTables(s.distanceSet);
    FreeHuffmanTables(s.codeLengthSet);
    if (rc != 0) return rc;
  } while (!last);
  return s.FlushWindow();
}

// Fixed block (RFC 1951 section 3.2.6): the codes are compile-time tables.
int InflateDecoder::State::InflateFixedBlock() {
  return InflateCodes(kFixedCodes.literal, kFixedCodes.distance, kFixedCodes.literalWidth, kFixedCodes.distanceWidth);
}

// The codes of a dynamic block from its code lengths: the literal/length set must be complete,
// an incomplete distance set is accepted.
int InflateDecoder::State::InflateDynamicCodes(const uint8_t* lengths, unsigned literalCount, unsigned distanceCount) {
  int literalWidth = kLiteralWidth;
  int rc = BuildHuffmanTables(lengths, literalCount, 257, kLengthBase, kLengthExtra, literalSet, literalWidth);
  if (rc != 0) return rc;  // an incomplete literal/length code is invalid data (1)
  int distanceWidth = kDistanceWidth;
  rc = BuildHuffmanTables(lengths + literalCount, distanceCount, 0, kDistanceBase, kDistanceExtra, distanceSet,
                          distanceWidth);
  if (rc > 1) return rc;  // incomplete distance codes are accepted
  return InflateCodes(literalSet, distanceSet, literalWidth, distanceWidth);
}

// Literals and matches until the end-of-block code (RFC 1951 section 3.2.5).
template <class LiteralSet, class DistanceSet>
int InflateDecoder::State::InflateCodes(const LiteralSet& literals, const DistanceSet& distances, int literalWidth,
                                        int distanceWidth) {
  for (;;) {
    CODE_TABLE_ENTRY entry;
    if (int rc = DecodeReadableSymbol(*this, literals, literalWidth, entry)) return rc;
    if (entry.operation == OP_LITERAL) {
      if (int rc = PutByte(static_cast<BYTE>(entry.value))) return rc;
      continue;
    }
    if (entry.operation == OP_END_OF_BLOCK) return 0;
    if (int rc = NeedBits(entry.operation)) return rc;
    uint32_t length = entry.value + PeekBits(entry.operation);
    DropBits(entry.operation);

    if (int rc = DecodeReadableSymbol(*this, distances, distanceWidth, entry)) return rc;
    if (int rc = NeedBits(entry.operation)) return rc;
    uint32_t distance = entry.value + PeekBits(entry.operation);
    DropBits(entry.operation);
    if (int rc = CopyMatch(length, distance)) return rc;
  }
}

// Copies `length` bytes from `distance` back, modulo the window size, in runs that stop at the
// end of the window at the source or at the destination. A run whose destination starts inside
// its source repeats the pattern and goes byte by byte; a source that has wrapped ahead of the
// destination may still overlap it, so the other runs are memmove, never memcpy.
int InflateDecoder::State::CopyMatch(uint32_t length, uint32_t distance) {
  uint32_t from = (windowPos - distance) & (windowSize - 1);
  while (length > 0) {
    uint32_t run = windowSize - (from > windowPos ? from : windowPos);
    if (run > length) run = length;
    length -= run;
    if (from <= windowPos && windowPos < from + run) {
      for (uint32_t i = 0; i < run; i++) window[windowPos + i] = window[from + i];
    } else {
      std::memmove(window + windowPos, window + from, run);
    }
    windowPos += run;
    from = (from + run) & (windowSize - 1);
    if (windowPos == windowSize)
      if (int rc = FlushWindow()) return rc;
  }
  return 0;
}
