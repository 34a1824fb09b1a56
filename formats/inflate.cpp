// The readable DEFLATE decoder (RFC 1951): a function per construct of the format, a 32-bit bit
// buffer filled one byte at a time and only as far as the next step needs. It is the reference
// that the fast decoder is tested against.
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

#include "formats/inflate_tables.h"

using namespace inflate_tables;

struct InflateDecoder::State {
  InflateHooks& hooks;
  InflateInput& input;
  BYTE* window = nullptr;
  uint32_t windowSize = 0;
  uint32_t windowPos = 0;
  uint32_t bitBuffer = 0;  // bytes enter above the valid bits; bits leave from the bottom
  unsigned bitCount = 0;
  CodeTableSet literalSet, distanceSet, codeLengthSet;
  int codeLengthWidth = 0;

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
    int rc = hooks.FlushInflateWindow(windowPos);
    windowPos = 0;
    return rc;
  }

  int InflateBlock(bool& last);
  int InflateStoredBlock();
  int InflateFixedBlock();
  int InflateDynamicBlock();
  int ReadCodeLengths(unsigned count, uint8_t* lengths);
  template <class Set>
  int DecodeSymbol(const Set& set, int width, CODE_TABLE_ENTRY& entry);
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
    int rc = s.InflateBlock(last);
    FreeHuffmanTables(s.literalSet);
    FreeHuffmanTables(s.distanceSet);
    FreeHuffmanTables(s.codeLengthSet);
    if (rc != 0) return rc;
  } while (!last);
  return s.FlushWindow();
}

// Block header (RFC 1951 section 3.2.3): BFINAL, then BTYPE in 2 bits.
int InflateDecoder::State::InflateBlock(bool& last) {
  if (int rc = NeedBits(1)) return rc;
  last = PeekBits(1) != 0;
  DropBits(1);
  if (int rc = NeedBits(2)) return rc;
  unsigned type = PeekBits(2);
  DropBits(2);
  switch (type) {
    case 0: return InflateStoredBlock();
    case 1: return InflateFixedBlock();
    case 2: return InflateDynamicBlock();
    default: return INFLATE_BAD_BLOCK;
  }
}

// Stored block (RFC 1951 section 3.2.4): to the byte boundary, LEN and its complement NLEN,
// least significant byte first, then LEN bytes as they are.
int InflateDecoder::State::InflateStoredBlock() {
  DropBits(bitCount & 7);
  if (int rc = NeedBits(16)) return rc;
  uint32_t length = PeekBits(16);
  DropBits(16);
  if (int rc = NeedBits(16)) return rc;
  if (length + PeekBits(16) != 0xFFFF) return INFLATE_INVALID_DATA;
  DropBits(16);
  while (length-- > 0) {
    if (int rc = NeedBits(8)) return rc;
    BYTE b = static_cast<BYTE>(PeekBits(8));
    DropBits(8);
    if (int rc = PutByte(b)) return rc;
  }
  return 0;
}

// Fixed block (RFC 1951 section 3.2.6): the codes are compile-time tables.
int InflateDecoder::State::InflateFixedBlock() {
  return InflateCodes(kFixedCodes.literal, kFixedCodes.distance, kFixedCodes.literalWidth, kFixedCodes.distanceWidth);
}

// Dynamic block (RFC 1951 section 3.2.7). Every value the header fields can hold is read
// (up to 288 literal/length and 32 distance lengths); codes that cannot occur in valid data
// (286, 287, distances 30, 31) fail only when the data uses them.
int InflateDecoder::State::InflateDynamicBlock() {
  if (int rc = NeedBits(5)) return rc;
  unsigned literalCount = PeekBits(5) + 257;
  DropBits(5);
  if (int rc = NeedBits(5)) return rc;
  unsigned distanceCount = PeekBits(5) + 1;
  DropBits(5);
  if (int rc = NeedBits(4)) return rc;
  unsigned codeLengthCount = PeekBits(4) + 4;
  DropBits(4);

  uint8_t codeLengthLengths[kCodeLengthCodes] = {};
  for (unsigned i = 0; i < codeLengthCount; i++) {
    if (int rc = NeedBits(3)) return rc;
    codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(PeekBits(3));
    DropBits(3);
  }
  codeLengthWidth = kCodeLengthWidth;
  int rc = BuildHuffmanTables(codeLengthLengths, kCodeLengthCodes, kCodeLengthCodes, nullptr, nullptr, codeLengthSet,
                              codeLengthWidth);
  if (rc == 1) return INFLATE_INVALID_DATA;  // an incomplete code-length code
  if (rc != 0) return rc;

  uint8_t lengths[kMaxCodeLengths] = {};
  rc = ReadCodeLengths(literalCount + distanceCount, lengths);
  FreeHuffmanTables(codeLengthSet);
  if (rc != 0) return rc;

  int literalWidth = kLiteralWidth;
  rc = BuildHuffmanTables(lengths, literalCount, 257, kLengthBase, kLengthExtra, literalSet, literalWidth);
  if (rc != 0) return rc;  // an incomplete literal/length code is invalid data (1)
  int distanceWidth = kDistanceWidth;
  rc = BuildHuffmanTables(lengths + literalCount, distanceCount, 0, kDistanceBase, kDistanceExtra, distanceSet,
                          distanceWidth);
  if (rc > 1) return rc;  // incomplete distance codes are accepted
  return InflateCodes(literalSet, distanceSet, literalWidth, distanceWidth);
}

// The literal/length and distance code lengths as one sequence (RFC 1951 section 3.2.7):
// 0-15 a length; 16 repeats the previous length 3-6 times (length 0 before any length);
// 17 gives 3-10 zeros, 18 gives 11-138. Repeats may cross from one set into the other, but not
// past the end.
int InflateDecoder::State::ReadCodeLengths(unsigned count, uint8_t* lengths) {
  unsigned previous = 0;
  for (unsigned i = 0; i < count;) {
    CODE_TABLE_ENTRY entry;
    if (int rc = DecodeSymbol(codeLengthSet, codeLengthWidth, entry)) return rc;
    unsigned symbol = entry.value;
    if (symbol < 16) {
      lengths[i++] = static_cast<uint8_t>(symbol);
      previous = symbol;
      continue;
    }
    unsigned repeat = 0, value = 0;
    if (symbol == 16) {
      if (int rc = NeedBits(2)) return rc;
      repeat = 3 + PeekBits(2);
      DropBits(2);
      value = previous;
    } else if (symbol == 17) {
      if (int rc = NeedBits(3)) return rc;
      repeat = 3 + PeekBits(3);
      DropBits(3);
    } else {
      if (int rc = NeedBits(7)) return rc;
      repeat = 11 + PeekBits(7);
      DropBits(7);
    }
    if (i + repeat > count) return INFLATE_INVALID_DATA;
    while (repeat-- > 0) lengths[i++] = static_cast<uint8_t>(value);
    if (symbol != 16) previous = 0;
  }
  return 0;
}

// One symbol: the first-level entry for as many bits as the table is wide, then one sub-table
// per level for the further bits its link names.
template <class Set>
int InflateDecoder::State::DecodeSymbol(const Set& set, int width, CODE_TABLE_ENTRY& entry) {
  if (set.Empty()) return INFLATE_INVALID_DATA;  // a code set without codes
  if (int rc = NeedBits(static_cast<unsigned>(width))) return rc;
  CODE_TABLE_ENTRY e = set[PeekBits(static_cast<unsigned>(width))];
  while (e.operation > 16) {
    if (e.operation == OP_INVALID) return INFLATE_INVALID_DATA;
    DropBits(e.bits);
    unsigned sub = e.operation - 16u;
    if (int rc = NeedBits(sub)) return rc;
    e = set[e.value + PeekBits(sub)];
  }
  DropBits(e.bits);
  entry = e;
  return 0;
}

// Literals and matches until the end-of-block code (RFC 1951 section 3.2.5).
template <class LiteralSet, class DistanceSet>
int InflateDecoder::State::InflateCodes(const LiteralSet& literals, const DistanceSet& distances, int literalWidth,
                                        int distanceWidth) {
  for (;;) {
    CODE_TABLE_ENTRY entry;
    if (int rc = DecodeSymbol(literals, literalWidth, entry)) return rc;
    if (entry.operation == OP_LITERAL) {
      if (int rc = PutByte(static_cast<BYTE>(entry.value))) return rc;
      continue;
    }
    if (entry.operation == OP_END_OF_BLOCK) return 0;
    if (int rc = NeedBits(entry.operation)) return rc;
    uint32_t length = entry.value + PeekBits(entry.operation);
    DropBits(entry.operation);

    if (int rc = DecodeSymbol(distances, distanceWidth, entry)) return rc;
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
