// The fast DEFLATE decoder: the readable decoder's behaviour at the hooks with a 64-bit bit
// buffer, tables that resolve a code in one lookup (two above 10 bits) and two literals in one
// lookup where their codes fit, and word copies.
//
// What it must keep from the readable decoder, and how:
// - Input bytes: it reads ahead only within the bytes the caller has ready; it calls the input
//   hook only when it needs a byte the readable decoder would need (its careful path takes
//   bytes one at a time until it holds the span of the code they select).
// - End position: every table entry carries the readable decoder's span for its code (the bits
//   that decoder holds before it can act on the entry). The decoder tracks how far past the
//   consumed bits the readable decoder would have fetched, and at the end gives back the whole
//   bytes it read beyond that, so the zlib trailer is read from the same byte.
// - Output: the same window, flushed at the same points; matches never write past their end,
//   since bytes past it may still be needed as the source of a later match.
#include <bit>
#include <cassert>
#include <cstring>

#include "formats/inflate.h"
#include "formats/inflate_tables.h"

using namespace inflate_tables;

static_assert(std::endian::native == std::endian::little, "the bit buffer is filled by little-endian loads");

namespace {

constexpr uint32_t kLiteralMask = LowBits(kFastLiteralBits);
constexpr uint32_t kDistanceMask = LowBits(kFastDistanceBits);
// The fast loop needs 8 readable input bytes (one unaligned load) and room for the longest match
// without filling the window, so that every flush happens on the careful path, where the
// readable decoder makes it.
constexpr ptrdiff_t kFastInputBytes = 8;
constexpr uint32_t kFastWindowRoom = 259;
// A refill leaves at least 56 bits: a literal/length code with its extra bits and a distance
// code with its extra bits take at most 15 + 5 + 15 + 13 = 48.
static_assert(15 + 5 + 15 + 13 <= 56);

inline uint64_t Low64(unsigned n) { return n >= 64 ? ~0ull : (1ull << n) - 1; }
// For the counts of the hot loop, all below 16.
inline uint64_t Mask(unsigned n) { return (uint64_t{1} << n) - 1; }

// Copies a match inside the window whose source does not wrap: distance <= destination offset.
// Nothing is written past the match: those bytes may still be the source of a later match.
// src is 8 or more bytes behind dst: each 8-byte block reads bytes already written, and the last
// block ends at the match's end.
[[gnu::always_inline]] inline void CopyBlocks(BYTE* dst, const BYTE* src, uint32_t length) {
  uint32_t i = 0;
  for (; i + 8 <= length; i += 8) std::memcpy(dst + i, src + i, 8);
  if (i < length) std::memcpy(dst + length - 8, src + length - 8, 8);
}

// A run of 1 to 7 bytes whose source ends before its destination (matches are 3 bytes or more;
// the careful path splits them at the window's end): two moves that overlap in the middle.
[[gnu::always_inline]] inline void CopyShort(BYTE* dst, const BYTE* src, uint32_t length) {
  if (length >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, src, 4);
    std::memcpy(&tail, src + length - 4, 4);
    std::memcpy(dst, &head, 4);
    std::memcpy(dst + length - 4, &tail, 4);
  } else if (length >= 2) {
    uint16_t head, tail;
    std::memcpy(&head, src, 2);
    std::memcpy(&tail, src + length - 2, 2);
    std::memcpy(dst, &head, 2);
    std::memcpy(dst + length - 2, &tail, 2);
  } else {
    dst[0] = src[0];
  }
}

[[gnu::always_inline]] inline void CopyForward(BYTE* dst, uint32_t distance, uint32_t length) {
  const BYTE* src = dst - distance;
  if (length < 8 && distance >= length) {
    CopyShort(dst, src, length);
    return;
  }
  if (distance >= 8) {
    CopyBlocks(dst, src, length);
    return;
  }
  if (distance == 1) {
    const uint64_t pattern = dst[-1] * 0x0101010101010101ull;
    uint32_t i = 0;
    for (; i + 8 <= length; i += 8) std::memcpy(dst + i, &pattern, 8);
    for (; i < length; i++) dst[i] = dst[-1];
    return;
  }
  // Distances 2 to 7: the bytes repeat with the distance, so once a multiple of it of 8 or more
  // is written, the rest copies from that far back in blocks.
  const uint32_t wide = distance * ((8 + distance - 1) / distance);
  const uint32_t head = length < wide ? length : wide;
  for (uint32_t i = 0; i < head; i++) dst[i] = src[i];
  if (head < length) {
    if (length - head >= 8) CopyBlocks(dst + head, dst + head - wide, length - head);
    else for (uint32_t i = head; i < length; i++) dst[i] = dst[i - wide];
  }
}

}  // namespace

struct FastInflateDecoder::State {
  InflateHooks* hooks;
  InflateInput* input;
  BYTE* window = nullptr;
  uint32_t windowSize = 0;
  uint32_t windowPos = 0;

  uint64_t bitBuffer = 0;
  unsigned bitCount = 0;
  const BYTE* in = nullptr;
  const BYTE* inEnd = nullptr;
  const BYTE* inStart = nullptr;  // the bytes before it were taken before the last hook call
  // How far the readable decoder would have fetched beyond the consumed bits, minus bitCount.
  int64_t lookahead = 0;
  bool hookFailed = false;

  CodeTableSet codeLengthSet;
  int codeLengthWidth = 0;
  std::unique_ptr<uint32_t[]> literalFast{new uint32_t[FastTableCapacity(kFastLiteralBits)]};
  std::unique_ptr<uint32_t[]> distanceFast{new uint32_t[FastTableCapacity(kFastDistanceBits)]};
  std::unique_ptr<uint32_t[]> literalPairs{new uint32_t[1u << kFastLiteralBits]};
  std::unique_ptr<RuntimeCodeSpans> literalSpans{new RuntimeCodeSpans}, distanceSpans{new RuntimeCodeSpans};

  State(InflateHooks& h, InflateInput& i) : hooks(&h), input(&i) {}

  void SyncInput() {
    input->next = in;
    input->count = static_cast<size_t>(inEnd - in);
  }
  void NoteSpan(unsigned span) {
    int64_t t = static_cast<int64_t>(span) - static_cast<int64_t>(bitCount);
    if (t > lookahead) lookahead = t;
  }
  int FetchByte() {
    int byte;
    if (in < inEnd) {
      byte = *in++;
    } else {
      SyncInput();
      byte = hooks->NextCompressedByte();
      if (byte < 0) {
        hookFailed = true;
        return -byte;
      }
      in = input->next;
      inEnd = in + input->count;
      inStart = in;
    }
    bitBuffer = (bitBuffer & Low64(bitCount)) | (static_cast<uint64_t>(byte) << bitCount);
    bitCount += 8;
    lookahead -= 8;
    return 0;
  }
  // The readable decoder's NeedBits: it fetches up to n bits, so note them as fetched.
  int NeedBits(unsigned n) {
    NoteSpan(n);
    while (bitCount < n)
      if (int rc = FetchByte()) return rc;
    return 0;
  }
  uint32_t PeekBits(unsigned n) const { return static_cast<uint32_t>(bitBuffer & Low64(n)); }
  void DropBits(unsigned n) {
    bitBuffer >>= n;
    bitCount -= n;
  }
  // Gives back the whole bytes read beyond what the readable decoder would have fetched. After a
  // failed input hook both have taken every byte there was, so nothing is given back.
  void GiveBackLookahead() {
    if (!hookFailed) {
      int64_t held = static_cast<int64_t>(bitCount);
      int64_t fetched = lookahead + held;
      if (fetched < 0) fetched = 0;
      fetched += (held - fetched) & 7;  // the readable decoder fetches whole bytes
      assert(fetched <= held);
      auto bytes = static_cast<unsigned>((held - fetched) / 8);
      assert(in - bytes >= inStart);
      in -= bytes;
      bitCount -= 8 * bytes;
    }
    SyncInput();
  }

  int PutByte(BYTE b) {
    window[windowPos++] = b;
    return windowPos == windowSize ? FlushWindow() : 0;
  }
  int FlushWindow() {
    int rc = hooks->FlushInflateWindow(windowPos);
    windowPos = 0;
    return rc;
  }

  int InflateBlock(bool& last);
  int InflateStoredBlock();
  int InflateDynamicBlock();
  int ReadCodeLengths(unsigned count, uint8_t* lengths);
  int DecodeReadable(const CodeTableSet& set, int width, CODE_TABLE_ENTRY& entry);
  int DecodeCarefully(const uint32_t* table, unsigned bits, uint32_t& entry);
  int InflateCodes(const uint32_t* literals, const uint32_t* pairs, const uint32_t* distances, bool noDistances);
  int FastLoop(const uint32_t* literals, const uint32_t* pairs, const uint32_t* distances, bool noDistances);
  int CopyMatch(uint32_t length, uint32_t distance);
  void CopyMatchInWindow(uint32_t length, uint32_t distance);
};

FastInflateDecoder::FastInflateDecoder(InflateHooks& hooks, InflateInput& input)
    : state_(std::make_unique<State>(hooks, input)) {}
FastInflateDecoder::~FastInflateDecoder() = default;

void FastInflateDecoder::Rebind(InflateHooks& hooks, InflateInput& input) {
  state_->hooks = &hooks;
  state_->input = &input;
}

int FastInflateDecoder::InflateStream(BYTE* window, size_t windowSize) {
  State& s = *state_;
  assert(windowSize >= INFLATE_MIN_WINDOW && windowSize <= INFLATE_MAX_WINDOW && (windowSize & (windowSize - 1)) == 0);
  s.window = window;
  s.windowSize = static_cast<uint32_t>(windowSize);
  s.windowPos = 0;
  s.bitBuffer = 0;
  s.bitCount = 0;
  s.in = s.inStart = s.input->next;
  s.inEnd = s.in + s.input->count;
  s.lookahead = 0;
  s.hookFailed = false;
  bool last = false;
  int rc = 0;
  do {
    // Lookahead far behind the consumed bits can no longer matter; keep the count small.
    if (s.lookahead + s.bitCount < -64) s.lookahead = -64 - static_cast<int64_t>(s.bitCount);
    rc = s.InflateBlock(last);
    FreeHuffmanTables(s.codeLengthSet);
  } while (rc == 0 && !last);
  s.GiveBackLookahead();
  return rc != 0 ? rc : s.FlushWindow();
}

int FastInflateDecoder::State::InflateBlock(bool& last) {
  if (int rc = NeedBits(1)) return rc;
  last = PeekBits(1) != 0;
  DropBits(1);
  if (int rc = NeedBits(2)) return rc;
  unsigned type = PeekBits(2);
  DropBits(2);
  switch (type) {
    case 0: return InflateStoredBlock();
    case 1: return InflateCodes(kFixedFastLiteral.entries, kFixedLiteralPairs.entries, kFixedFastDistance.entries, false);
    case 2: return InflateDynamicBlock();
    default: return INFLATE_BAD_BLOCK;
  }
}

int FastInflateDecoder::State::InflateStoredBlock() {
  DropBits(bitCount & 7);
  if (int rc = NeedBits(16)) return rc;
  uint32_t length = PeekBits(16);
  DropBits(16);
  if (int rc = NeedBits(16)) return rc;
  if (length + PeekBits(16) != 0xFFFF) return INFLATE_INVALID_DATA;
  DropBits(16);
  lookahead = -static_cast<int64_t>(bitCount);  // from here the readable decoder fetches exactly
  // The bits above bitCount stand for the input byte at `in`; the direct copies below move `in`,
  // so clear them before a refill could OR them into other bytes.
  bitBuffer &= Low64(bitCount);
  // First the whole bytes still in the bit buffer, then straight from the input.
  while (length > 0 && bitCount >= 8) {
    BYTE b = static_cast<BYTE>(PeekBits(8));
    DropBits(8);
    length--;
    if (int rc = PutByte(b)) return rc;
  }
  while (length > 0) {
    if (in == inEnd) {
      if (int rc = FetchByte()) return rc;
      BYTE b = static_cast<BYTE>(PeekBits(8));
      DropBits(8);
      length--;
      if (int rc = PutByte(b)) return rc;
      continue;
    }
    uint32_t n = length;
    if (n > static_cast<uint32_t>(inEnd - in)) n = static_cast<uint32_t>(inEnd - in);
    if (n > windowSize - windowPos) n = windowSize - windowPos;
    std::memcpy(window + windowPos, in, n);
    in += n;
    windowPos += n;
    length -= n;
    if (windowPos == windowSize)
      if (int rc = FlushWindow()) return rc;
  }
  lookahead = -static_cast<int64_t>(bitCount);
  return 0;
}

int FastInflateDecoder::State::InflateDynamicBlock() {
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
  if (rc == 1) return INFLATE_INVALID_DATA;
  if (rc != 0) return rc;

  uint8_t lengths[kMaxCodeLengths] = {};
  rc = ReadCodeLengths(literalCount + distanceCount, lengths);
  FreeHuffmanTables(codeLengthSet);
  if (rc != 0) return rc;

  // The fast tables need of the readable ones only the results, the widths and the spans.
  NoTables none;
  int literalWidth = kLiteralWidth;
  literalSpans->count = literalCount;
  rc = BuildHuffmanTables<false>(lengths, literalCount, 257, kLengthBase, kLengthExtra, none, literalWidth,
                                 SpanSink<RuntimeCodeSpans>{literalSpans.get()});
  if (rc != 0) return rc;
  int distanceWidth = kDistanceWidth;
  distanceSpans->count = distanceCount;
  rc = BuildHuffmanTables<false>(lengths + literalCount, distanceCount, 0, kDistanceBase, kDistanceExtra, none,
                                 distanceWidth, SpanSink<RuntimeCodeSpans>{distanceSpans.get()});
  if (rc > 1) return rc;
  if (literalWidth == 0) return INFLATE_INVALID_DATA;  // no codes: the first symbol cannot be decoded
  const bool noDistances = distanceWidth == 0;
  if (BuildFastTable(lengths, literalCount, 257, kLengthBase, kLengthExtra, *literalSpans,
                     static_cast<unsigned>(distanceWidth), kFastLiteralBits, literalFast.get(),
                     FastTableCapacity(kFastLiteralBits)) == 0)
    return INFLATE_NO_MEMORY;
  if (!noDistances && BuildFastTable(lengths + literalCount, distanceCount, 0, kDistanceBase, kDistanceExtra,
                                     *distanceSpans, static_cast<unsigned>(literalWidth), kFastDistanceBits,
                                     distanceFast.get(), FastTableCapacity(kFastDistanceBits)) == 0)
    return INFLATE_NO_MEMORY;
  BuildLiteralPairs(literalFast.get(), literalPairs.get());
  return InflateCodes(literalFast.get(), literalPairs.get(), distanceFast.get(), noDistances);
}

int FastInflateDecoder::State::ReadCodeLengths(unsigned count, uint8_t* lengths) {
  unsigned previous = 0;
  for (unsigned i = 0; i < count;) {
    CODE_TABLE_ENTRY entry;
    if (int rc = DecodeReadable(codeLengthSet, codeLengthWidth, entry)) return rc;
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

// A symbol through a readable set, with its fetching (the code-length code only).
int FastInflateDecoder::State::DecodeReadable(const CodeTableSet& set, int width, CODE_TABLE_ENTRY& entry) {
  if (set.Empty()) return INFLATE_INVALID_DATA;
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

// One symbol through a fast table, taking input bytes one at a time while the bits held are
// fewer than the span of the entry they select (missing bits read as 0). Once they are enough the
// entry is the right one: the bits that select it are all real.
int FastInflateDecoder::State::DecodeCarefully(const uint32_t* table, unsigned bits, uint32_t& entry) {
  for (;;) {
    uint64_t held = bitBuffer & Low64(bitCount);
    uint32_t e = table[held & LowBits(bits)];
    if (FastKindOf(e) == FAST_LINK) e = table[FastValue(e) + ((held >> bits) & LowBits(FastExtra(e)))];
    if (bitCount >= FastSpan(e)) {
      NoteSpan(FastSpan(e));
      entry = e;
      return 0;
    }
    if (int rc = FetchByte()) return rc;
  }
}

int FastInflateDecoder::State::InflateCodes(const uint32_t* literals, const uint32_t* pairs, const uint32_t* distances,
                                            bool noDistances) {
  for (;;) {
    if (int rc = FastLoop(literals, pairs, distances, noDistances)) return rc < 0 ? 0 : rc;

    // One symbol the careful way, as the readable decoder takes it.
    uint32_t e;
    if (int rc = DecodeCarefully(literals, kFastLiteralBits, e)) return rc;
    FastKind kind = FastKindOf(e);
    if (kind == FAST_INVALID) return INFLATE_INVALID_DATA;
    DropBits(FastLength(e));
    if (kind == FAST_LITERAL) {
      if (int rc = PutByte(static_cast<BYTE>(FastValue(e)))) return rc;
      continue;
    }
    if (kind == FAST_END) return 0;
    if (int rc = NeedBits(FastExtra(e))) return rc;
    uint32_t length = FastValue(e) + PeekBits(FastExtra(e));
    DropBits(FastExtra(e));

    if (noDistances) return INFLATE_INVALID_DATA;
    if (int rc = DecodeCarefully(distances, kFastDistanceBits, e)) return rc;
    if (FastKindOf(e) != FAST_BASE) return INFLATE_INVALID_DATA;
    DropBits(FastLength(e));
    if (int rc = NeedBits(FastExtra(e))) return rc;
    uint32_t distance = FastValue(e) + PeekBits(FastExtra(e));
    DropBits(FastExtra(e));
    if (int rc = CopyMatch(length, distance)) return rc;
  }
}

// The fast loop: runs while there is plenty of input and window room, so no hook is due. The
// hot state lives in locals: the window's byte stores could alias the decoder's members and
// would make the compiler reload them at every step. Returns 0 when it stops for lack of input
// or room, -1 at the end of the block, or a failure code.
int FastInflateDecoder::State::FastLoop(const uint32_t* literals, const uint32_t* pairs, const uint32_t* distances,
                                        bool noDistances) {
  uint64_t bits = bitBuffer;
  unsigned count = bitCount;
  const BYTE* next = in;
  const BYTE* const end = inEnd;
  BYTE* const out = window;
  uint32_t pos = windowPos;
  const uint32_t size = windowSize;
  int64_t ahead = lookahead;
  int rc = 0;
  auto drop = [&](unsigned n) {
    bits >>= n;
    count -= n;
  };
  // A literal entry's low six bits are its length (both lengths for a pair). The byte after the
  // first is written either way: the second literal, or the byte that was there, so that a
  // single literal never changes a byte past it.
  auto literalStep = [&](uint32_t e) {
    bits >>= (e & 63);
    count -= e & 63;
    const bool pair = (e & FAST_PAIR) != 0;
    out[pos] = static_cast<BYTE>(e >> 16);
    const BYTE second = pair ? static_cast<BYTE>(e >> 24) : out[pos + 1];
    out[pos + 1] = second;
    pos += 1 + (pair ? 1 : 0);
  };
  auto note = [&](uint32_t e) {
    int64_t t = static_cast<int64_t>(FastSpan(e)) - static_cast<int64_t>(count);
    if (t > ahead) ahead = t;
  };
  auto lookup = [&](const uint32_t* table, unsigned tableBits, uint32_t mask) {
    uint32_t e = table[bits & mask];
    if (FastIsLink(e)) e = table[(e >> 16) + ((bits >> tableBits) & Mask(FastExtra(e)))];
    return e;
  };
  auto lookupPair = [&]() {
    uint32_t e = pairs[bits & kLiteralMask];
    if (FastIsLink(e)) e = literals[(e >> 16) + ((bits >> kFastLiteralBits) & Mask(FastExtra(e)))];
    return e;
  };
  while (end - next >= kFastInputBytes && size - pos >= kFastWindowRoom) {
    uint64_t word;
    std::memcpy(&word, next, 8);
    bits |= word << count;
    const unsigned loaded = (63 - count) >> 3;
    next += loaded;
    count += 8 * loaded;
    ahead -= 8 * static_cast<int64_t>(loaded);

    // Literals, one or two per lookup, up to three lookups per refill: each takes at most 15 bits
    // of the 56 or more, and at most 2 bytes of the room.
    uint32_t e = lookupPair();
    if (FastIsLiteral(e)) {
      literalStep(e);
      e = lookupPair();
      if (!FastIsLiteral(e)) continue;
      literalStep(e);
      e = lookupPair();
      if (!FastIsLiteral(e)) continue;
      literalStep(e);
      continue;
    }
    if (e & FAST_NOTE_SPAN) note(e);
    if (FastKindOf(e) != FAST_BASE) {
      if (FastKindOf(e) == FAST_INVALID) {
        rc = INFLATE_INVALID_DATA;
      } else {
        drop(FastLength(e));
        rc = -1;  // end of block
      }
      break;
    }
    if (noDistances) {
      note(e);
      rc = INFLATE_INVALID_DATA;
      break;
    }
    drop(FastLength(e));
    uint32_t length = (e >> 16) + static_cast<uint32_t>(bits & Mask(FastExtra(e)));
    drop(FastExtra(e));

    e = lookup(distances, kFastDistanceBits, kDistanceMask);
    if (e & FAST_NOTE_SPAN) note(e);
    if (FastKindOf(e) != FAST_BASE) {
      rc = INFLATE_INVALID_DATA;
      break;
    }
    drop(FastLength(e));
    uint32_t distance = (e >> 16) + static_cast<uint32_t>(bits & Mask(FastExtra(e)));
    drop(FastExtra(e));

    if (distance > size) distance = ((distance - 1) & (size - 1)) + 1;  // modulo W; W itself stays
    if (distance > pos) {
      // The source starts in the previous cycle of the window, at its end; that part may overlap
      // the destination from ahead, and a forward copy (memmove) is right for it then.
      const uint32_t back = distance - pos;
      const uint32_t head = back < length ? back : length;
      BYTE* dst = out + pos;
      const BYTE* src = out + size - back;
      if (head < 8) CopyShort(dst, src, head);
      else if (src >= dst + head) CopyBlocks(dst, src, head);
      else std::memmove(dst, src, head);
      pos += head;
      length -= head;
    }
    if (length > 0) {
      CopyForward(out + pos, distance, length);
      pos += length;
    }
  }
  bitBuffer = bits;
  bitCount = count;
  in = next;
  windowPos = pos;
  lookahead = ahead;
  return rc;
}

// A match that ends before the window's end (the fast loop's room guarantees it).
void FastInflateDecoder::State::CopyMatchInWindow(uint32_t length, uint32_t distance) {
  distance = ((distance - 1) & (windowSize - 1)) + 1;  // modulo W; a multiple of W is W itself
  if (distance > windowPos) {
    // The source starts in the previous cycle of the window, at its end. That part may overlap
    // the destination from ahead of it: memmove copies it as a forward copy would.
    uint32_t head = distance - windowPos;
    if (head > length) head = length;
    std::memmove(window + windowPos, window + windowSize - (distance - windowPos), head);
    windowPos += head;
    length -= head;
    if (length == 0) return;
  }
  CopyForward(window + windowPos, distance, length);
  windowPos += length;
}

// Any match, flushing the window whenever it fills (the careful path).
int FastInflateDecoder::State::CopyMatch(uint32_t length, uint32_t distance) {
  while (length > 0) {
    uint32_t run = windowSize - windowPos;
    if (run > length) run = length;
    CopyMatchInWindow(run, distance);
    length -= run;
    if (windowPos == windowSize)
      if (int rc = FlushWindow()) return rc;
  }
  return 0;
}
