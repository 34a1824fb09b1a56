// Code tables of the inflate decoders: the constants RFC 1951 fixes, the table builder of the
// readable decoder, and the single-lookup tables the fast decoder derives from it.
//
// The builder is constexpr so that the fixed codes of block type 1 are compile-time data: the
// decoders run on slot threads at once and share nothing that is built at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <memory>
#include <new>

namespace inflate_tables {

// ---------------------------------------------------------------------------------------------
// Format maxima (RFC 1951 section 3.2.7): HLIT + 257 <= 288 literal/length codes, HDIST + 1 <= 32
// distance codes, HCLEN + 4 <= 19 code-length codes, code lengths of at most 15 bits.
inline constexpr unsigned kMaxLiteralCodes = 288;
inline constexpr unsigned kMaxDistanceCodes = 32;
inline constexpr unsigned kCodeLengthCodes = 19;
inline constexpr unsigned kMaxCodeLengths = kMaxLiteralCodes + kMaxDistanceCodes;  // 320
inline constexpr unsigned kMaxCodeBits = 15;
// Lengths are counted up to 16 so that the count array has a slot past the longest code.
inline constexpr unsigned kCountedBits = 16;

// First-level widths of the readable decoder.
inline constexpr int kLiteralWidth = 9;
inline constexpr int kDistanceWidth = 6;
inline constexpr int kFixedLiteralWidth = 7;
inline constexpr int kFixedDistanceWidth = 5;
inline constexpr int kCodeLengthWidth = 7;

// Entry operations.
inline constexpr uint8_t OP_LITERAL = 16;
inline constexpr uint8_t OP_END_OF_BLOCK = 15;
inline constexpr uint8_t OP_INVALID = 99;
// 0..14: extra bits of a length or distance; 17 and above (but not 99): a sub-table of
// (operation - 16) bits follows.

// RFC 1951 section 3.2.5, literal/length codes 257..285: base lengths and extra bits. Codes 286
// and 287 take part in the fixed code but never occur in valid data: operation 99.
inline constexpr uint16_t kLengthBase[31] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,
                                             17, 19, 23, 27, 31, 35, 43, 51, 59,  67,  83,
                                             99, 115, 131, 163, 195, 227, 258, 0, 0};
inline constexpr uint8_t kLengthExtra[31] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,  2,
                                             3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0, 99, 99};
// RFC 1951 section 3.2.5, distance codes 0..29: base distances and extra bits. HDIST can declare
// 32 codes, so codes 30 and 31 have entries too (operation 99): they fail only when used.
inline constexpr uint16_t kDistanceBase[32] = {1,    2,    3,    4,    5,    7,     9,     13,
                                               17,   25,   33,   49,   65,   97,    129,   193,
                                               257,  385,  513,  769,  1025, 1537,  2049,  3073,
                                               4097, 6145, 8193, 12289, 16385, 24577, 0, 0};
inline constexpr uint8_t kDistanceExtra[32] = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6, 6,
                                               7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 99, 99};
static_assert(sizeof(kLengthBase) / sizeof(kLengthBase[0]) == kMaxLiteralCodes - 257);
static_assert(sizeof(kDistanceBase) / sizeof(kDistanceBase[0]) == kMaxDistanceCodes);

// RFC 1951 section 3.2.7: the order in which the code-length code lengths are stored.
inline constexpr uint8_t kCodeLengthOrder[kCodeLengthCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                               11, 4,  12, 3, 13, 2, 14, 1, 15};

inline constexpr uint32_t LowBits(unsigned n) { return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1; }

// ---------------------------------------------------------------------------------------------
// The readable decoder's tables.

struct CODE_TABLE_ENTRY {
  uint8_t operation = OP_INVALID;
  uint8_t bits = 0;    // bits of the code taken by this entry (for a link: the parent's width)
  uint32_t value = 0;  // literal, base length or distance, or where the sub-table starts
};

// One code set: its first-level table starts at entry 0, its sub-tables follow. Released as a
// whole (FreeHuffmanTables), so a set never leaks a block.
class CodeTableSet {
 public:
  bool Allocate(uint32_t count, uint32_t& at) {
    if (count > capacity_ - size_) {
      // Grows rarely: the capacity is kept from block to block.
      uint32_t capacity = std::max<uint32_t>(2 * capacity_, size_ + count);
      CODE_TABLE_ENTRY* grown = new (std::nothrow) CODE_TABLE_ENTRY[capacity];
      if (!grown) return false;
      std::copy(entries_.get(), entries_.get() + size_, grown);
      entries_.reset(grown);
      capacity_ = capacity;
    }
    at = size_;
    std::fill(entries_.get() + size_, entries_.get() + size_ + count, CODE_TABLE_ENTRY{});
    size_ += count;
    return true;
  }
  CODE_TABLE_ENTRY& operator[](uint32_t i) { return entries_[i]; }
  const CODE_TABLE_ENTRY& operator[](uint32_t i) const { return entries_[i]; }
  void Clear() { size_ = 0; }
  bool Empty() const { return size_ == 0; }
  size_t Size() const { return size_; }

 private:
  std::unique_ptr<CODE_TABLE_ENTRY[]> entries_;
  uint32_t size_ = 0, capacity_ = 0;
};

// The same for compile-time sets (the fixed codes).
template <uint32_t Capacity>
struct FixedCodeTableSet {
  CODE_TABLE_ENTRY entries[Capacity] = {};
  uint32_t used = 0;
  constexpr bool Allocate(uint32_t count, uint32_t& at) {
    if (count > Capacity - used) return false;
    at = used;
    for (uint32_t i = 0; i < count; i++) entries[used + i] = CODE_TABLE_ENTRY{};
    used += count;
    return true;
  }
  constexpr CODE_TABLE_ENTRY& operator[](uint32_t i) { return entries[i]; }
  constexpr const CODE_TABLE_ENTRY& operator[](uint32_t i) const { return entries[i]; }
  constexpr void Clear() { used = 0; }
  constexpr bool Empty() const { return used == 0; }
};

inline void FreeHuffmanTables(CodeTableSet& set) { set.Clear(); }

// Builds the tables of one code set from its code lengths (each at most 15).
//   lengths/count: the code length of each value; simpleCount: values below it are simple (below
//   256 a literal, 256 the end of block); the others take operation and value from extra/base,
//   indexed by value - simpleCount. width: in, the wanted first-level width; out, the one used
//   (0 for an empty set).
// Returns 0 complete, 1 incomplete (a set whose longest code has 1 bit counts as complete),
// 2 over-subscribed (nothing built), 3 no memory (nothing kept).
//
// The first level is the wanted width raised to the shortest and lowered to the longest code
// length. A sub-table starts with the bits its first code needs beyond its parent and is widened,
// up to the first-level width and the longest length left, while the codes of the following
// lengths can fill it. When the set has an end-of-block code and a sub-table would span that
// code's length, the sub-table is cut so that the end-of-block code ends at its last bit: then
// decoding the last code of a stream never takes bits past it. Code space that no code fills is
// given dummy codes of the longest length, whose entries are operation 99.
// Every code, dummy codes included, is handed to `visit` in canonical order as
// visit(index, span, code, length): index < count for a value's code and count + k for the k-th
// dummy code; span, what the readable decoder's lookups of it hold; code, its bits in stream
// order (first bit lowest). Before the first, visit.Begin(lengthCount, longest) gives the number
// of codes of each length, the dummy codes counted with the longest. With `Fill` false no table
// is made: only the result, the width and the visits.
struct NoSpans {
  constexpr void Begin(const unsigned*, unsigned) const {}
  constexpr void operator()(unsigned, unsigned, unsigned, unsigned) const {}
};
// The first-level width of a set: the wanted one raised to the shortest and lowered to the
// longest code length.
constexpr unsigned ClampWidth(unsigned wanted, unsigned shortest, unsigned longest) {
  return wanted < shortest ? shortest : wanted > longest ? longest : wanted;
}
// The same from the code lengths; 0 for a set without codes.
constexpr unsigned FirstLevelWidth(const uint8_t* lengths, unsigned count, unsigned wanted) {
  unsigned shortest = 16, longest = 0;
  for (unsigned i = 0; i < count; i++)
    if (lengths[i] != 0) {
      shortest = std::min<unsigned>(shortest, lengths[i]);
      longest = std::max<unsigned>(longest, lengths[i]);
    }
  return longest == 0 ? 0 : ClampWidth(wanted, shortest, longest);
}

// The shortest code length of a set; 0 for a set without codes.
constexpr unsigned ShortestCode(const uint8_t* lengths, unsigned count) {
  unsigned shortest = 0;
  for (unsigned i = 0; i < count; i++)
    if (lengths[i] != 0 && (shortest == 0 || lengths[i] < shortest)) shortest = lengths[i];
  return shortest;
}

struct NoTables {
  constexpr bool Allocate(uint32_t, uint32_t& at) { at = 0; return true; }
  constexpr void Clear() {}
};

template <bool Fill = true, class Set, class Spans = NoSpans>
constexpr int BuildHuffmanTables(const uint8_t* lengths, unsigned count, unsigned simpleCount,
                                 const uint16_t* base, const uint8_t* extra, Set& set, int& width,
                                 Spans spans = Spans{}) {
  set.Clear();
  unsigned lengthCount[kCountedBits + 1] = {};
  for (unsigned i = 0; i < count; i++) lengthCount[lengths[i]]++;
  if (lengthCount[0] == count) {  // no codes at all
    width = 0;
    return 0;
  }

  unsigned shortest = 1;
  while (lengthCount[shortest] == 0) shortest++;
  unsigned longest = kMaxCodeBits;
  while (lengthCount[longest] == 0) longest--;
  const unsigned firstWidth = ClampWidth(static_cast<unsigned>(width), shortest, longest);

  // Check the counts against the code space; the space left becomes dummy codes.
  int left = 1 << shortest;
  for (unsigned len = shortest; len < longest; len++, left <<= 1) {
    left -= static_cast<int>(lengthCount[len]);
    if (left < 0) return 2;
  }
  left -= static_cast<int>(lengthCount[longest]);
  if (left < 0) return 2;
  lengthCount[longest] += static_cast<unsigned>(left);
  spans.Begin(lengthCount, longest);

  // Values in order of code length, then value: the canonical order of RFC 1951 section 3.2.2.
  unsigned offset[kCountedBits + 1] = {};
  for (unsigned len = 1; len < longest; len++) offset[len + 1] = offset[len] + lengthCount[len];
  uint16_t sorted[kMaxCodeLengths] = {};
  for (unsigned i = 0; i < count; i++)
    if (lengths[i] != 0) sorted[offset[lengths[i]]++] = static_cast<uint16_t>(i);
  const unsigned realCodes = offset[longest];

  const unsigned eobLength = count > 256 ? lengths[256] : 0;
  unsigned levelBits[kCountedBits + 1] = {};  // width of the table at each level
  uint32_t levelTable[kCountedBits + 1] = {};  // where it starts
  unsigned levelCode[kCountedBits + 1] = {};   // the code bits that select it, for backing up
  int level = -1;
  unsigned bitsBefore = 0;  // bits indexed by the levels above the current table
  uint32_t table = 0;
  unsigned tableSize = 0;
  unsigned code = 0;  // the current code, bit-reversed as it appears in the stream
  unsigned next = 0;  // index into sorted
  unsigned dummies = 0;

  for (unsigned len = shortest; len <= longest; len++) {
    for (unsigned a = lengthCount[len]; a-- > 0;) {
      // Make tables down to the level that holds a code of this length.
      while (len > bitsBefore + (level < 0 ? 0 : levelBits[level])) {
        if (level >= 0) bitsBefore += levelBits[level];
        level++;
        unsigned bits = firstWidth;
        if (level > 0) {
          unsigned limit = longest - bitsBefore;
          if (limit > firstWidth) limit = firstWidth;
          bits = len - bitsBefore;
          unsigned patterns = 1u << bits;
          if (patterns > a + 1) {  // too few codes of this length to fill the table
            patterns -= a + 1;
            unsigned nextLength = len;
            while (++bits < limit) {
              patterns <<= 1;
              if (patterns <= lengthCount[++nextLength]) break;
              patterns -= lengthCount[nextLength];
            }
          }
          if (eobLength != 0 && bitsBefore < eobLength && bitsBefore + bits > eobLength)
            bits = eobLength - bitsBefore;
        }
        tableSize = 1u << bits;
        levelBits[level] = bits;
        if (!set.Allocate(tableSize, table)) {
          set.Clear();
          return 3;
        }
        levelTable[level] = table;
        if (level > 0) {
          levelCode[level] = code;
          if constexpr (Fill) {
          CODE_TABLE_ENTRY link{};
          link.operation = static_cast<uint8_t>(16 + bits);
          link.bits = static_cast<uint8_t>(levelBits[level - 1]);
          link.value = table;
          unsigned index = (code & LowBits(bitsBefore)) >> (bitsBefore - levelBits[level - 1]);
          set[levelTable[level - 1] + index] = link;
          }
        }
      }
      spans(next < realCodes ? sorted[next] : count + dummies++, bitsBefore + levelBits[level], code, len);

      CODE_TABLE_ENTRY entry{};
      entry.bits = static_cast<uint8_t>(len - bitsBefore);
      if (next >= realCodes) {
        entry.operation = OP_INVALID;  // a dummy code
      } else if (sorted[next] < simpleCount) {
        entry.operation = sorted[next] < 256 ? OP_LITERAL : OP_END_OF_BLOCK;
        entry.value = sorted[next++];
      } else {
        entry.operation = extra[sorted[next] - simpleCount];
        entry.value = base[sorted[next] - simpleCount];
        next++;
      }
      // The code's bits are reversed in the index: replicate it over every index whose low bits
      // hold it.
      if constexpr (Fill)
        for (unsigned i = code >> bitsBefore; i < tableSize; i += 1u << (len - bitsBefore)) set[table + i] = entry;

      // Next code of this length, counting with the bits reversed.
      unsigned bit = 1u << (len - 1);
      while (code & bit) {
        code ^= bit;
        bit >>= 1;
      }
      code ^= bit;

      // Back up over the tables this code has finished.
      while (level > 0 && (code & LowBits(bitsBefore)) != levelCode[level]) {
        level--;
        bitsBefore -= levelBits[level];
      }
    }
  }
  width = static_cast<int>(levelBits[0]);
  return left != 0 && longest != 1 ? 1 : 0;
}

// Follows `pattern` (stream bits, first bit lowest) through a readable set: the leaf entry, the
// code's length and the span, the bits the readable decoder holds before it can act on the
// entry (the sum of the widths of the tables on the way). The tests check the builder's spans
// and the fast tables against it.
struct ReadableLookup {
  CODE_TABLE_ENTRY entry;
  unsigned length = 0;
  unsigned span = 0;
};

template <class Set>
constexpr ReadableLookup WalkHuffmanTables(const Set& set, int width, uint32_t pattern) {
  ReadableLookup r{};
  r.span = static_cast<unsigned>(width);
  CODE_TABLE_ENTRY e = set[pattern & LowBits(r.span)];
  while (e.operation > 16 && e.operation != OP_INVALID) {
    pattern >>= e.bits;
    r.length += e.bits;
    unsigned sub = e.operation - 16u;
    r.span += sub;
    e = set[e.value + (pattern & LowBits(sub))];
  }
  r.entry = e;
  r.length += e.bits;
  return r;
}

// ---------------------------------------------------------------------------------------------
// The fixed codes of block type 1 (RFC 1951 section 3.2.6).

// Sizes found by building them; Allocate fails, and the static_asserts below with it, if they
// are too small.
inline constexpr uint32_t kFixedLiteralEntries = 512;
inline constexpr uint32_t kFixedDistanceEntries = 32;

struct FixedCodes {
  uint8_t literalLengths[kMaxLiteralCodes] = {};
  uint8_t distanceLengths[30] = {};
  FixedCodeTableSet<kFixedLiteralEntries> literal;
  FixedCodeTableSet<kFixedDistanceEntries> distance;
  int literalWidth = kFixedLiteralWidth;
  int distanceWidth = kFixedDistanceWidth;
  int literalResult = -1;
  int distanceResult = -1;
};

constexpr FixedCodes MakeFixedCodes() {
  FixedCodes f{};
  for (unsigned i = 0; i < kMaxLiteralCodes; i++) f.literalLengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
  for (unsigned i = 0; i < 30; i++) f.distanceLengths[i] = 5;
  f.literalResult = BuildHuffmanTables(f.literalLengths, kMaxLiteralCodes, 257, kLengthBase, kLengthExtra,
                                       f.literal, f.literalWidth);
  f.distanceResult = BuildHuffmanTables(f.distanceLengths, 30, 0, kDistanceBase, kDistanceExtra, f.distance,
                                        f.distanceWidth);
  return f;
}

inline constexpr FixedCodes kFixedCodes = MakeFixedCodes();
static_assert(kFixedCodes.literalResult == 0, "the fixed literal/length code is complete");
static_assert(kFixedCodes.distanceResult == 1, "30 distance codes do not fill 5 bits");
static_assert(kFixedCodes.literalWidth == 7 && kFixedCodes.distanceWidth == 5);

// ---------------------------------------------------------------------------------------------
// The fast decoder's tables: one 32-bit entry per index of a first level of kFastLiteralBits
// (literal/length) or kFastDistanceBits (distance) bits, codes longer than that through one
// sub-table. One load decides a step: the entry carries everything the decoding needs.
//
// Entry layout:
//   bits 0-4    bits to consume: the code's length, plus the extra bits for a length or distance;
//               bit 5 stays 0, so that the low six bits are the count a 64-bit shift takes
//   bit 6       FAST_EXCEPTIONAL: a link, the end of block, an invalid code, or a length or
//               distance whose span must be noted (value below kFastInvalidValue)
//   bit 7       FAST_LINK (with bit 6): value is where the sub-table starts, counted from the
//               end of the first level, and bits 8-11 its width
//   bits 8-11   the code's length
//   bits 12-15  in an exceptional entry only, the code's span: the bits the readable decoder
//               holds before it can act on it. They are 0 in every other entry, whose low byte
//               is then its count and whose bits 8-13 its code's length: the fast loop gives
//               the entry itself as a shift count or a mask width.
//   bits 16-30  value: the byte, the base length or distance (at most 24577), or
//               kFastEndValue / kFastInvalidValue
//   bit 31      FAST_LITERAL, so that a literal is told by the entry's sign, before anything else
// A literal's entry (FAST_LITERAL, bits 5-7 clear) holds from bit 8 up:
//   bits 8-15   the byte
//   bits 16-23  in a pair, the byte of the literal code that follows in the first level's bits
//   bits 24-27  the (first) code's length; a pair's count (bits 0-4) covers both codes
//   bits 29-30  the bytes it writes: 1, or 2 for a pair (FAST_PAIR)
// A pair halves the lookups of short literals, and so the chain of dependent loads they make.
// A sub-table entry holds its code's whole length, so it is used exactly like a first-level one.
// Beside each table, a byte per entry holds the span of the codes longer than the readable first
// level, for the careful path (FastEntrySpan gives every entry's).
//
// The span lets the fast decoder take input bytes exactly when the readable one would. It need
// not be noted for most entries: every lookup holds at least the first-level width of its table,
// so the lookahead of one lookup is covered by the next one's whenever span - length - extra bits
// <= the readable first-level width of the table the next lookup uses (the distance table after a
// length, the literal/length table after a literal or a distance). A literal's span less its
// length is below its own table's width (sub-tables are never wider than the first level), so
// literals never need noting. The end of a block and an invalid code, which no lookup of the
// block follows, are always noted. A length is also covered by the literal/length lookup after
// its distance, which holds that table's width past a distance code of at least the shortest
// distance length (LengthCoverage); only a failing distance lookup comes without it, and that
// path notes the length itself. Lengths and distances that must be noted are then rare, and
// take the exceptional path.
inline constexpr unsigned kFastLiteralBits = 11;
inline constexpr unsigned kFastDistanceBits = 8;

inline constexpr uint32_t FAST_EXCEPTIONAL = 1u << 6;
inline constexpr uint32_t FAST_LINK = 1u << 7;
inline constexpr uint32_t FAST_LITERAL = 1u << 31;
inline constexpr unsigned kFastOutputShift = 29;
inline constexpr uint32_t FAST_PAIR = 1u << kFastOutputShift;  // one byte more
inline constexpr uint32_t kFastEndValue = 0x7FFF;
inline constexpr uint32_t kFastInvalidValue = 0x7FFE;

inline constexpr uint32_t FAST_SPAN_BITS = 0xF000;

constexpr uint32_t MakeFastEntry(uint32_t flags, unsigned consume, unsigned length, unsigned span, uint32_t value) {
  const uint32_t spanBits = (flags & FAST_EXCEPTIONAL) != 0 ? span << 12 : 0;
  return consume | flags | (length << 8) | spanBits | (value << 16);
}
constexpr uint32_t MakeFastLiteral(unsigned length, uint32_t byte) {
  return FAST_LITERAL | (1u << kFastOutputShift) | (length << 24) | (byte << 8) | length;
}
// A pair: the literal entry `first`, then the literal of `length` bits and `byte`.
constexpr uint32_t MakeFastPair(uint32_t first, unsigned length, uint32_t byte) {
  return (first + length + FAST_PAIR) | (byte << 16);
}
constexpr unsigned FastConsume(uint32_t e) { return e & 31; }
// The code's length in an entry that is not a literal's.
constexpr unsigned FastCodeLength(uint32_t e) { return (e >> 8) & 15; }
constexpr unsigned FastLiteralLength(uint32_t e) { return (e >> 24) & 15; }
constexpr uint8_t FastLiteralByte(uint32_t e) { return static_cast<uint8_t>(e >> 8); }
constexpr uint8_t FastSecondByte(uint32_t e) { return static_cast<uint8_t>(e >> 16); }
constexpr unsigned FastOutputCount(uint32_t e) { return (e >> kFastOutputShift) & 3; }
constexpr unsigned FastExtra(uint32_t e) { return FastConsume(e) - FastCodeLength(e); }
// The span of an exceptional entry (FastEntrySpan gives any entry's).
constexpr unsigned FastSpan(uint32_t e) { return (e >> 12) & 15; }
constexpr uint32_t FastValue(uint32_t e) { return (e >> 16) & 0x7FFF; }
constexpr uint32_t FastLinkStart(uint32_t e, unsigned bits) { return (1u << bits) + FastValue(e); }
// Where the entry that `pattern` (stream bits, first bit lowest) selects stands in a table whose
// first level has `bits` bits: in the first level, or in the sub-table a link there names.
constexpr uint32_t FastEntryIndex(const uint32_t* table, unsigned bits, uint64_t pattern) {
  const uint32_t at = static_cast<uint32_t>(pattern & ((1u << bits) - 1));
  if (!(table[at] & FAST_LINK)) return at;
  return FastLinkStart(table[at], bits) + static_cast<uint32_t>((pattern >> bits) & ((1u << FastCodeLength(table[at])) - 1));
}
constexpr bool FastIsLink(uint32_t e) { return (e & FAST_LINK) != 0; }
// The kinds of an entry that is not a link.
constexpr bool FastIsLiteral(uint32_t e) { return (e & FAST_LITERAL) != 0; }
constexpr bool FastIsEnd(uint32_t e) { return (e & FAST_EXCEPTIONAL) != 0 && FastValue(e) == kFastEndValue; }
constexpr bool FastIsInvalid(uint32_t e) { return (e & FAST_EXCEPTIONAL) != 0 && FastValue(e) == kFastInvalidValue; }
constexpr bool FastIsNoted(uint32_t e) { return (e & FAST_EXCEPTIONAL) != 0 && FastValue(e) < kFastInvalidValue; }
// A length or distance base.
constexpr bool FastIsBase(uint32_t e) { return !FastIsLiteral(e) && (!(e & FAST_EXCEPTIONAL) || FastIsNoted(e)); }
// The (first) code's length in any entry that is not a link.
constexpr unsigned FastEntryLength(uint32_t e) { return FastIsLiteral(e) ? FastLiteralLength(e) : FastCodeLength(e); }
static_assert(FastConsume(MakeFastEntry(0, 15 + 13, 15, 15, 24577)) == 28 && FastValue(MakeFastEntry(0, 28, 15, 15, 24577)) == 24577);
static_assert(kLengthBase[28] < kFastInvalidValue && kDistanceBase[29] < kFastInvalidValue);
static_assert(((15 + 13) & 32) == 0, "bit 5 is never part of the count");

// The lookahead past a length's bits that the lookups after it hold at least (see above).
constexpr unsigned LengthCoverage(unsigned literalWidth, unsigned distanceWidth, unsigned shortestDistance) {
  return std::max(distanceWidth, shortestDistance + literalWidth);
}

// Capacity: the first level, plus at most one sub-table per first-level index, each of at most
// 2^(15 - bits) entries (codes are at most 15 bits long), 2^15 entries in all; the starts past
// the first level fit the link's 15 bits.
constexpr uint32_t FastTableCapacity(unsigned bits) { return (1u << bits) + (1u << kMaxCodeBits); }
static_assert((1u << kMaxCodeBits) - 1 <= 0x7FFF, "sub-table starts fit the link");

// The fast entry of a value, or of a dummy code (value < 0). `followingWidth`: the readable
// first-level width of the table the lookup after a base entry uses.
constexpr uint32_t FastEntryFor(int value, unsigned simpleCount, const uint16_t* base, const uint8_t* extra,
                                unsigned length, unsigned span, unsigned followingWidth) {
  if (value < 0) return MakeFastEntry(FAST_EXCEPTIONAL, length, length, span, kFastInvalidValue);
  const auto v = static_cast<unsigned>(value);
  if (v < simpleCount) {
    if (v < 256) return MakeFastLiteral(length, v);
    return MakeFastEntry(FAST_EXCEPTIONAL, length, length, span, kFastEndValue);
  }
  const unsigned op = extra[v - simpleCount];
  if (op > 14) return MakeFastEntry(FAST_EXCEPTIONAL, length, length, span, kFastInvalidValue);
  const bool note = static_cast<int>(span) - static_cast<int>(length + op) > static_cast<int>(followingWidth);
  return MakeFastEntry(note ? FAST_EXCEPTIONAL : 0u, length + op, length, span, base[v - simpleCount]);
}

// Fills a fast table from the codes BuildHuffmanTables visits, in the same pass that checks the
// set and finds the readable spans. The codes no longer than the first level come first, shortest
// first: each is written once at its index among the 2^length first entries, and the part filled
// so far is doubled by a copy whenever the length grows (the index is the code's bits reversed,
// so entry i + 2^length repeats entry i). The longer codes that share a first-level index are
// neighbours in canonical order, and the first of them opens their sub-table, as wide as the
// codes still to come can fill (the set is complete with its dummy codes).
// The span table is written only for codes longer than the readable first level: a shorter code
// spans that level, whose width is the span of the first code visited (FastEntrySpan).
// Once the first level is filled, every two literal codes that fit it together become pairs.
struct FastTableFill {
  uint32_t* out = nullptr;
  uint8_t* spans = nullptr;  // beside `out`, entry for entry
  uint32_t capacity = 0;
  unsigned bits = 0;
  unsigned count = 0, simpleCount = 0;
  const uint16_t* base = nullptr;
  const uint8_t* extra = nullptr;
  unsigned followingWidth = 0;
  uint32_t used = 0;  // entries used; 0 when `capacity` was too small
  unsigned remaining[kCountedBits + 1] = {};
  unsigned longest = 0;
  uint32_t prefix = ~0u;  // the first-level index of the current sub-table
  uint32_t subStart = 0;
  unsigned subBits = 0;
  uint32_t filled = 0;          // first-level entries written so far, a power of two
  unsigned readableWidth = 0;   // the readable first level's width: the first code's span
  struct ShortLiteral {
    uint16_t code;  // its bits, first bit lowest: its index in the first level
    uint8_t length;
    uint8_t byte;
  };
  ShortLiteral shortLiterals[256] = {};  // the literals shorter than the first level, shortest first
  unsigned shortCount = 0;

  // Each entry whose bits hold a short literal's code and then another's becomes their pair. The
  // entries are written by code, not found by index: a pair is written once at each index whose
  // bits select it, and codes too long to pair are never looked at.
  constexpr void PairLiterals() {
    for (unsigned i = 0; i < shortCount; i++) {
      const ShortLiteral first = shortLiterals[i];
      const uint32_t firstEntry = MakeFastLiteral(first.length, first.byte);
      for (unsigned j = 0; j < shortCount && first.length + shortLiterals[j].length <= bits; j++) {
        const ShortLiteral second = shortLiterals[j];
        const uint32_t entry = MakeFastPair(firstEntry, second.length, second.byte);
        const unsigned both = first.length + second.length;
        for (uint32_t at = first.code | (uint32_t{second.code} << first.length); at < (1u << bits); at += 1u << both)
          out[at] = entry;
      }
    }
  }
  // Doubles the first level's filled part up to 2^length entries.
  constexpr void FillTo(unsigned length) {
    while (filled < (1u << length)) {
      std::copy(out, out + filled, out + filled);
      filled <<= 1;
    }
  }
};

struct FastTableSink {
  FastTableFill* f;
  constexpr void Begin(const unsigned* lengthCount, unsigned longest) const {
    for (unsigned len = 0; len <= kCountedBits; len++) f->remaining[len] = lengthCount[len];
    f->longest = longest;
    f->used = f->capacity >= (1u << f->bits) ? 1u << f->bits : 0;
  }
  constexpr void operator()(unsigned index, unsigned span, unsigned code, unsigned length) const {
    if (f->used == 0) return;
    const unsigned bits = f->bits;
    const uint32_t entry = FastEntryFor(index < f->count ? static_cast<int>(index) : -1, f->simpleCount, f->base,
                                        f->extra, length, span, f->followingWidth);
    if (f->filled == 0) {
      f->filled = 1u << std::min(length, bits);
      f->readableWidth = span;
    }
    // The stores go through locals: a byte store may alias any member of the fill.
    uint32_t* const out = f->out;
    uint8_t* const spans = f->spans;
    if (length <= bits) {
      f->FillTo(length);
      out[code] = entry;
      if (length < bits && FastIsLiteral(entry))
        f->shortLiterals[f->shortCount++] = {static_cast<uint16_t>(code), static_cast<uint8_t>(length),
                                             static_cast<uint8_t>(index)};
      if (length > f->readableWidth)
        for (uint32_t at = code; at < (1u << bits); at += 1u << length) spans[at] = static_cast<uint8_t>(span);
    } else {
      f->FillTo(bits);
      if ((code & LowBits(bits)) != f->prefix) {
        f->prefix = code & LowBits(bits);
        unsigned sub = length - bits;
        int left = 1 << sub;
        while (bits + sub < f->longest) {
          left -= static_cast<int>(f->remaining[bits + sub]);
          if (left <= 0) break;
          sub++;
          left <<= 1;
        }
        if (f->capacity - f->used < (1u << sub)) {
          f->used = 0;
          return;
        }
        f->subStart = f->used;
        f->subBits = sub;
        f->used += 1u << sub;
        out[f->prefix] = MakeFastEntry(FAST_EXCEPTIONAL | FAST_LINK, 0, sub, 0, f->subStart - (1u << bits));
      }
      const uint32_t start = f->subStart, end = 1u << f->subBits;
      for (uint32_t at = code >> bits; at < end; at += 1u << (length - bits)) {
        out[start + at] = entry;
        spans[start + at] = static_cast<uint8_t>(span);
      }
    }
    f->remaining[length]--;
  }
};

// Builds the fast table of one code set, and its span table (`capacity` entries each), and
// checks it as BuildHuffmanTables does: returns its result (0 complete, 1 incomplete, 2
// over-subscribed), or 3 when `capacity` is too small. width: in, the readable first-level width
// wanted; out, the one the readable decoder uses. An empty set (width 0) fills nothing.
constexpr int BuildFastTable(const uint8_t* lengths, unsigned count, unsigned simpleCount, const uint16_t* base,
                             const uint8_t* extra, unsigned followingWidth, unsigned bits, uint32_t* out,
                             uint8_t* spans, uint32_t capacity, int& width) {
  FastTableFill f{};
  f.out = out;
  f.spans = spans;
  f.capacity = capacity;
  f.bits = bits;
  f.count = count;
  f.simpleCount = simpleCount;
  f.base = base;
  f.extra = extra;
  f.followingWidth = followingWidth;
  NoTables none{};
  const int rc = BuildHuffmanTables<false>(lengths, count, simpleCount, base, extra, none, width, FastTableSink{&f});
  if (rc <= 1 && width != 0 && f.used == 0) return 3;
  if (rc <= 1 && width != 0) {
    f.FillTo(bits);
    f.PairLiterals();
  }
  return rc;
}

// The span of a fast entry that is not a link, at `at` in its table: a code no longer than the
// readable first level (of `readableWidth` bits) spans that level; the span table holds the
// others'.
constexpr unsigned FastEntrySpan(uint32_t entry, const uint8_t* spans, uint32_t at, unsigned readableWidth) {
  return FastEntryLength(entry) <= readableWidth ? readableWidth : spans[at];
}

// A distance table for a block without distance codes: every lookup is invalid at once, with
// nothing fetched, as the readable decoder fails on a set without codes (its span, 0, is the
// width of that set's empty first level, so no span table is read).
constexpr void FillEmptyFastTable(uint32_t* out, unsigned bits) {
  for (uint32_t i = 0; i < (1u << bits); i++) out[i] = MakeFastEntry(FAST_EXCEPTIONAL, 0, 0, 0, kFastInvalidValue);
}

// The fixed codes' fast tables: every fixed code fits the first level, so no sub-table.
template <unsigned Bits>
struct FixedFastTable {
  uint32_t entries[1u << Bits] = {};
  uint8_t spans[1u << Bits] = {};
  int result = -1;
};

constexpr FixedFastTable<kFastLiteralBits> MakeFixedFastLiteral() {
  FixedFastTable<kFastLiteralBits> t{};
  int width = kFixedLiteralWidth;
  t.result = BuildFastTable(kFixedCodes.literalLengths, kMaxLiteralCodes, 257, kLengthBase, kLengthExtra,
                            LengthCoverage(kFixedLiteralWidth, kFixedDistanceWidth, 5), kFastLiteralBits, t.entries,
                            t.spans, 1u << kFastLiteralBits, width);
  return t;
}

constexpr FixedFastTable<kFastDistanceBits> MakeFixedFastDistance() {
  FixedFastTable<kFastDistanceBits> t{};
  int width = kFixedDistanceWidth;
  t.result = BuildFastTable(kFixedCodes.distanceLengths, 30, 0, kDistanceBase, kDistanceExtra,
                            static_cast<unsigned>(kFixedCodes.literalWidth), kFastDistanceBits, t.entries,
                            t.spans, 1u << kFastDistanceBits, width);
  return t;
}

inline constexpr FixedFastTable<kFastLiteralBits> kFixedFastLiteral = MakeFixedFastLiteral();
inline constexpr FixedFastTable<kFastDistanceBits> kFixedFastDistance = MakeFixedFastDistance();
static_assert(kFixedFastLiteral.result == 0 && kFixedFastDistance.result == 1, "the fixed codes fit the first levels");

}  // namespace inflate_tables
