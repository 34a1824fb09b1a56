// The parts of a DEFLATE stream (RFC 1951) that both inflate decoders read the same way: the
// block header, stored blocks, and the header of a dynamic block up to its code lengths. Only
// the decoding of literals and matches differs between the two.
//
// A decoder's state S offers:
//   int NeedBits(unsigned n)         fills the bit buffer up to n bits (n <= 24); 0 or a code
//   uint32_t PeekBits(unsigned n), void DropBits(unsigned n), unsigned bitCount
//   int PutByte(BYTE), int FlushWindow(), window, windowSize, windowPos
//   size_t InputReady(), const BYTE* InputNext(), void SkipInput(size_t n): the input bytes the
//                                    caller has ready, taken without the input hook
//   int InflateFixedBlock(), int InflateDynamicCodes(const uint8_t* lengths, unsigned literalCount,
//                                    unsigned distanceCount), CodeTableSet codeLengthSet
#pragma once

#include <algorithm>
#include <cstring>

#include "formats/inflate.h"
#include "formats/inflate_tables.h"

namespace inflate_blocks {

using namespace inflate_tables;

// One symbol through a readable code set: the first-level entry for as many bits as the table is
// wide, then one sub-table per level for the further bits its link names.
template <class S, class Set>
int DecodeReadableSymbol(S& s, const Set& set, int width, CODE_TABLE_ENTRY& entry) {
  if (set.Empty()) return INFLATE_INVALID_DATA;  // a code set without codes
  if (int rc = s.NeedBits(static_cast<unsigned>(width))) return rc;
  CODE_TABLE_ENTRY e = set[s.PeekBits(static_cast<unsigned>(width))];
  while (e.operation > 16) {
    if (e.operation == OP_INVALID) return INFLATE_INVALID_DATA;
    s.DropBits(e.bits);
    unsigned sub = e.operation - 16u;
    if (int rc = s.NeedBits(sub)) return rc;
    e = set[e.value + s.PeekBits(sub)];
  }
  s.DropBits(e.bits);
  entry = e;
  return 0;
}

template <class S>
int ReadField(S& s, unsigned bits, unsigned& value) {
  if (int rc = s.NeedBits(bits)) return rc;
  value = s.PeekBits(bits);
  s.DropBits(bits);
  return 0;
}

// Stored block (RFC 1951 section 3.2.4): to the byte boundary, LEN and its complement NLEN,
// least significant byte first, then LEN bytes as they are: first the whole bytes still in the
// bit buffer, then straight from the input, a byte through the input hook only when none is
// ready.
template <class S>
int InflateStoredBlock(S& s) {
  s.DropBits(s.bitCount & 7);
  unsigned length = 0;
  if (int rc = ReadField(s, 16, length)) return rc;
  if (int rc = s.NeedBits(16)) return rc;
  if (length + s.PeekBits(16) != 0xFFFF) return INFLATE_INVALID_DATA;
  s.DropBits(16);
  while (length > 0 && s.bitCount >= 8) {
    const BYTE b = static_cast<BYTE>(s.PeekBits(8));
    s.DropBits(8);
    length--;
    if (int rc = s.PutByte(b)) return rc;
  }
  while (length > 0) {
    if (s.InputReady() == 0) {
      unsigned b = 0;
      if (int rc = ReadField(s, 8, b)) return rc;
      length--;
      if (int rc = s.PutByte(static_cast<BYTE>(b))) return rc;
      continue;
    }
    const size_t n = std::min<size_t>({length, s.InputReady(), s.windowSize - s.windowPos});
    std::memcpy(s.window + s.windowPos, s.InputNext(), n);
    s.SkipInput(n);
    s.windowPos += static_cast<uint32_t>(n);
    length -= static_cast<unsigned>(n);
    if (s.windowPos == s.windowSize)
      if (int rc = s.FlushWindow()) return rc;
  }
  return 0;
}

// The literal/length and distance code lengths as one sequence (RFC 1951 section 3.2.7):
// 0-15 a length; 16 repeats the previous length 3-6 times (length 0 before any length);
// 17 gives 3-10 zeros, 18 gives 11-138. Repeats may cross from one set into the other, but not
// past the end.
template <class S>
int ReadCodeLengths(S& s, int codeLengthWidth, unsigned count, uint8_t* lengths) {
  unsigned previous = 0;
  for (unsigned i = 0; i < count;) {
    CODE_TABLE_ENTRY entry;
    if (int rc = DecodeReadableSymbol(s, s.codeLengthSet, codeLengthWidth, entry)) return rc;
    const unsigned symbol = entry.value;
    if (symbol < 16) {
      lengths[i++] = static_cast<uint8_t>(symbol);
      previous = symbol;
      continue;
    }
    unsigned repeat = 0, value = 0;
    if (symbol == 16) {
      if (int rc = ReadField(s, 2, repeat)) return rc;
      repeat += 3;
      value = previous;
    } else if (symbol == 17) {
      if (int rc = ReadField(s, 3, repeat)) return rc;
      repeat += 3;
    } else {
      if (int rc = ReadField(s, 7, repeat)) return rc;
      repeat += 11;
    }
    if (i + repeat > count) return INFLATE_INVALID_DATA;
    while (repeat-- > 0) lengths[i++] = static_cast<uint8_t>(value);
    if (symbol != 16) previous = 0;
  }
  return 0;
}

// Dynamic block (RFC 1951 section 3.2.7). Every value the header fields can hold is read
// (up to 288 literal/length and 32 distance lengths); codes that cannot occur in valid data
// (286, 287, distances 30, 31) fail only when the data uses them.
template <class S>
int InflateDynamicBlock(S& s) {
  unsigned literalCount = 0, distanceCount = 0, codeLengthCount = 0;
  if (int rc = ReadField(s, 5, literalCount)) return rc;
  if (int rc = ReadField(s, 5, distanceCount)) return rc;
  if (int rc = ReadField(s, 4, codeLengthCount)) return rc;
  literalCount += 257;
  distanceCount += 1;
  codeLengthCount += 4;

  uint8_t codeLengthLengths[kCodeLengthCodes] = {};
  for (unsigned i = 0; i < codeLengthCount; i++) {
    unsigned length = 0;
    if (int rc = ReadField(s, 3, length)) return rc;
    codeLengthLengths[kCodeLengthOrder[i]] = static_cast<uint8_t>(length);
  }
  int codeLengthWidth = kCodeLengthWidth;
  int rc = BuildHuffmanTables(codeLengthLengths, kCodeLengthCodes, kCodeLengthCodes, nullptr, nullptr,
                              s.codeLengthSet, codeLengthWidth);
  if (rc == 1) return INFLATE_INVALID_DATA;  // an incomplete code-length code
  if (rc != 0) return rc;

  uint8_t lengths[kMaxCodeLengths] = {};
  rc = ReadCodeLengths(s, codeLengthWidth, literalCount + distanceCount, lengths);
  FreeHuffmanTables(s.codeLengthSet);
  if (rc != 0) return rc;
  return s.InflateDynamicCodes(lengths, literalCount, distanceCount);
}

// Block header (RFC 1951 section 3.2.3): BFINAL, then BTYPE in 2 bits.
template <class S>
int InflateBlock(S& s, bool& last) {
  unsigned final = 0, type = 0;
  if (int rc = ReadField(s, 1, final)) return rc;
  last = final != 0;
  if (int rc = ReadField(s, 2, type)) return rc;
  switch (type) {
    case 0: return InflateStoredBlock(s);
    case 1: return s.InflateFixedBlock();
    case 2: return InflateDynamicBlock(s);
    default: return INFLATE_BAD_BLOCK;
  }
}

}  // namespace inflate_blocks
