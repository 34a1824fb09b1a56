// The fast DEFLATE decoder: the readable decoder's behaviour at the hooks with a 64-bit bit
// buffer refilled a word at a time, tables that resolve a code in one lookup (two above 11 bits
// for literals and lengths, 8 bits for distances) and two short literal codes in one, and matches
// copied by words.
//
// What it must keep from the readable decoder, and how:
// - Input bytes: it reads ahead only within the bytes the caller has ready; it calls the input
//   hook only when it needs a byte the readable decoder would need (its careful path takes
//   bytes one at a time until it holds the span of the code they select).
// - End position: the tables know the readable decoder's span for each code (the bits that
//   decoder holds before it can act on the entry), beside each table and in the entries that
//   need noting. The few entries whose span reaches past what the next lookup holds are noted as
//   they pass, as a position in the stream; at the stream's end the whole bytes read beyond the
//   furthest of those and the consumed bits are given back, so the zlib trailer is read from the
//   same byte.
// - Output: the same bytes, flushed at the same points (only on the careful path). The decoder
//   writes into a linear buffer of its own, several windows long, that starts with the window as
//   the stream finds it: every distance up to W then reaches back into the buffer without
//   wrapping, and a match is one copy by words that may run up to kCopyOvershoot bytes past its
//   end. Each flush hands the window's cycle to the hook where it stands; once the buffer is
//   full, its last W bytes move to its start.
#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "formats/inflate.h"
#include "formats/inflate_blocks.h"
#include "formats/inflate_tables.h"

using namespace inflate_tables;

static_assert(std::endian::native == std::endian::little, "the bit buffer is filled by little-endian loads");

namespace {

// The fast loop runs while it can make a round's refills and write its longest step without a
// hook:
// - a refill loads 8 bytes and leaves at most 8 whole bytes unconsumed ahead of the bits held, and
//   a round consumes at most 70 bits (two literals, then a length and a distance through
//   sub-tables), so its last refill loads no byte past the 16 after where the round started: 17
//   bytes of input are enough, and 24 for the first round, which also makes the refill before it;
// - no step may fill the window, so that every flush happens on the careful path, where the
//   readable decoder makes it: a round starts with room for three pairs of literals and one byte
//   more, and a match that would leave less than that is given back to the careful path
//   undecoded.
constexpr ptrdiff_t kFastInputBytes = 17;
constexpr ptrdiff_t kFastFirstInputBytes = 7 + kFastInputBytes;
constexpr uint32_t kFastWindowRoom = 3 * 2 + 1;
// After a refill all 64 bits of the buffer are input, and a refill comes before the 64th is
// needed: three first-level literal lookups and the lookup after them read at most 3 * 11 + 11
// bits; one literal, a length, a first-level distance and the lookup after them 11 + 15 + 5 + 8 +
// 13 + 11; a distance through a sub-table is preceded by a refill, and then it and the lookup
// after it take at most 15 + 13 + 11.
static_assert(3 * 11 + 11 <= 64 && 11 + 15 + 5 + 8 + 13 + 11 <= 64 && 15 + 13 + 11 <= 56);
// Word copies write at most 31 bytes past a match's end.
constexpr size_t kCopyOvershoot = 32;

// Every helper of the fast loop is inlined: one left as a call would take the loop's locals by
// reference, and they would live on the stack.
#define INFLATE_INLINE __attribute__((always_inline))

inline uint64_t Low64(unsigned n) { return n >= 64 ? ~0ull : (1ull << n) - 1; }
// For the counts of the hot loop, all below 32.
inline uint64_t Mask(unsigned n) { return (uint64_t{1} << n) - 1; }

[[gnu::always_inline]] inline void Copy8(BYTE* dst, const BYTE* src) {
  uint64_t w;
  std::memcpy(&w, src, 8);
  std::memcpy(dst, &w, 8);
}

// Copies a match of a distance up to W, whose source lies in the linear buffer's history or the
// cycle, with room for kCopyOvershoot bytes past its end. Distances of 8 and more copy 8 bytes at
// a time, each word read only from bytes already written; the first 24 bytes unconditionally, as
// most matches end within them (a fourth word made image streams slower). A shorter distance is a pattern of that period: its bytes,
// repeated over a word in a register, are stored every whole number of periods, so no store
// waits for a load of the bytes just written. One test of the distance: a branch that a mixture
// of distances makes the processor guess wrong costs more than the copies it would save.
[[gnu::always_inline]] inline void CopyMatchWords(BYTE* dst, uint32_t distance, uint32_t length) {
  const BYTE* src = dst - distance;
  if (distance >= 8) {
    Copy8(dst, src);
    Copy8(dst + 8, src + 8);
    Copy8(dst + 16, src + 16);
    for (uint32_t i = 24; i < length; i += 8) Copy8(dst + i, src + i);
  } else {
    // The distance's bytes repeated over a word, stored every whole number of periods.
    static constexpr uint64_t kRepeat[8] = {0, 0x0101010101010101ull, 0x0001000100010001ull, 0x0001000001000001ull,
                                            0x0000000100000001ull, 0x0000010000000001ull, 0x0001000000000001ull,
                                            0x0100000000000001ull};
    static constexpr uint8_t kStride[8] = {0, 8, 8, 6, 8, 5, 6, 7};
    uint64_t w;
    std::memcpy(&w, src, 8);
    const uint64_t pattern = (w & Mask(8 * distance)) * kRepeat[distance];
    const uint32_t stride = kStride[distance];
    for (uint32_t i = 0; i < length; i += stride) std::memcpy(dst + i, &pattern, 8);
  }
}

// The linear output buffer holds this many windows after the first W bytes of history, so the
// move of the last W bytes to its start comes once per that many flushes (256 KiB in all at
// W = 32 KiB: within a core's second-level cache, and fewer moves than with 3 windows).
constexpr uint32_t kLinearCycles = 7;

// A block's two fast tables with their span tables and the readable first levels' widths.
struct FastCodes {
  const uint32_t* literals;
  const uint8_t* literalSpans;
  const uint32_t* distances;
  const uint8_t* distanceSpans;
  unsigned literalWidth, distanceWidth;
};

constexpr FastCodes kFixedFastCodes{kFixedFastLiteral.entries,  kFixedFastLiteral.spans,
                                    kFixedFastDistance.entries, kFixedFastDistance.spans,
                                    kFixedCodes.literalWidth,   kFixedCodes.distanceWidth};

}  // namespace

struct FastInflateDecoder::State {
  InflateHooks* hooks;
  InflateInput* input;
  BYTE* window = nullptr;  // the current cycle in `linear`: at least W bytes of history before it
  uint32_t windowSize = 0;
  uint32_t windowPos = 0;

  uint64_t bitBuffer = 0;  // above bitCount: the input's next bits, or zeros
  unsigned bitCount = 0;
  const BYTE* in = nullptr;
  const BYTE* inEnd = nullptr;
  const BYTE* inStart = nullptr;  // the bytes before it were taken before the last hook call
  int64_t taken = 0;              // input bytes taken in this stream
  int64_t frontier = 0;           // the furthest bit of the stream the readable decoder would have fetched
  bool hookFailed = false;

  CodeTableSet codeLengthSet;
  // Made once per decoder and reused by every dynamic block of every stream.
  std::unique_ptr<BYTE[]> linear{new BYTE[(1 + kLinearCycles) * INFLATE_MAX_WINDOW + kCopyOvershoot]()};
  std::unique_ptr<uint32_t[]> literalFast{new uint32_t[FastTableCapacity(kFastLiteralBits)]};
  std::unique_ptr<uint32_t[]> distanceFast{new uint32_t[FastTableCapacity(kFastDistanceBits)]};
  std::unique_ptr<uint8_t[]> literalSpans{new uint8_t[FastTableCapacity(kFastLiteralBits)]};
  std::unique_ptr<uint8_t[]> distanceSpans{new uint8_t[FastTableCapacity(kFastDistanceBits)]};

  State(InflateHooks& h, InflateInput& i) : hooks(&h), input(&i) {}

  int64_t Consumed() const { return taken * 8 - static_cast<int64_t>(bitCount); }
  void NoteSpan(unsigned span) { frontier = std::max(frontier, Consumed() + static_cast<int64_t>(span)); }
  void SyncInput() {
    input->next = in;
    input->count = static_cast<size_t>(inEnd - in);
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
      in = inStart = input->next;
      inEnd = in + input->count;
    }
    taken++;
    bitBuffer = (bitBuffer & Low64(bitCount)) | (static_cast<uint64_t>(byte) << bitCount);
    bitCount += 8;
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
  size_t InputReady() const { return static_cast<size_t>(inEnd - in); }
  const BYTE* InputNext() const { return in; }
  void SkipInput(size_t n) {
    in += n;
    taken += static_cast<int64_t>(n);
  }

  // Gives back the whole bytes read beyond what the readable decoder would have fetched. After a
  // failed input hook both have taken every byte there was, so nothing is given back.
  void GiveBackLookahead() {
    if (!hookFailed) {
      const int64_t fetchedBytes = (std::max(frontier, Consumed()) + 7) / 8;
      const int64_t extra = taken - fetchedBytes;
      assert(extra >= 0 && extra * 8 <= static_cast<int64_t>(bitCount) && in - extra >= inStart);
      in -= extra;
      taken -= extra;
      bitCount -= static_cast<unsigned>(8 * extra);
    }
    SyncInput();
  }

  int PutByte(BYTE b) {
    window[windowPos++] = b;
    return windowPos == windowSize ? FlushWindow() : 0;
  }
  // The cycle goes to the hook where it stands; a full one becomes the history of the next,
  // which starts after it, or at the buffer's start with the cycle moved before it.
  int FlushWindow() {
    int rc = hooks->FlushInflateWindow(window, windowPos);
    if (windowPos == windowSize) {
      window += windowSize;
      if (window + windowSize > linear.get() + (1 + kLinearCycles) * windowSize) {
        std::memmove(linear.get(), window - windowSize, windowSize);
        window = linear.get() + windowSize;
      }
    }
    windowPos = 0;
    return rc;
  }

  int InflateFixedBlock() { return InflateCodes(kFixedFastCodes); }
  int InflateDynamicCodes(const uint8_t* lengths, unsigned literalCount, unsigned distanceCount);
  int DecodeCarefully(const uint32_t* table, const uint8_t* spans, unsigned readableWidth, unsigned bits,
                      uint32_t& entry);
  int InflateCodes(const FastCodes& codes);
  int FastLoop(const FastCodes& codes);
  template <bool Bmi2, bool FullWindow>
  int FastLoopBody(const FastCodes& codes);
  int FastLoopGeneric(const FastCodes& codes);
  int FastLoopBmi2(const FastCodes& codes);
  void CopyMatchInWindow(uint32_t length, uint32_t distance);
  int CopyMatch(uint32_t length, uint32_t distance);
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
  s.window = s.linear.get() + windowSize;
  s.windowSize = static_cast<uint32_t>(windowSize);
  s.windowPos = 0;
  s.bitBuffer = 0;
  s.bitCount = 0;
  s.in = s.inStart = s.input->next;
  s.inEnd = s.in + s.input->count;
  s.taken = 0;
  s.frontier = 0;
  s.hookFailed = false;
  std::memcpy(s.linear.get(), window, windowSize);  // what distances past the output's start read
  bool last = false;
  int rc = 0;
  do {
    rc = inflate_blocks::InflateBlock(s, last);
    FreeHuffmanTables(s.codeLengthSet);
  } while (rc == 0 && !last);
  s.GiveBackLookahead();
  return rc != 0 ? rc : s.FlushWindow();
}

// The fast tables straight from the code lengths, checked as the readable decoder checks its
// sets: the literal/length set must be complete, an incomplete distance set is accepted. Each
// table's entries note their span against what the lookups after them hold.
int FastInflateDecoder::State::InflateDynamicCodes(const uint8_t* lengths, unsigned literalCount,
                                                   unsigned distanceCount) {
  const uint8_t* distanceLengths = lengths + literalCount;
  const unsigned literalWidth = FirstLevelWidth(lengths, literalCount, kLiteralWidth);
  const unsigned distanceWidth = FirstLevelWidth(distanceLengths, distanceCount, kDistanceWidth);
  int width = kLiteralWidth;
  const unsigned coverage = LengthCoverage(literalWidth, distanceWidth, ShortestCode(distanceLengths, distanceCount));
  int rc = BuildFastTable(lengths, literalCount, 257, kLengthBase, kLengthExtra, coverage, kFastLiteralBits,
                          literalFast.get(), literalSpans.get(), FastTableCapacity(kFastLiteralBits), width);
  if (rc != 0) return rc;
  width = kDistanceWidth;
  rc = BuildFastTable(distanceLengths, distanceCount, 0, kDistanceBase, kDistanceExtra, literalWidth, kFastDistanceBits,
                      distanceFast.get(), distanceSpans.get(), FastTableCapacity(kFastDistanceBits), width);
  if (rc > 1) return rc;
  if (literalWidth == 0) return INFLATE_INVALID_DATA;  // no codes: the first symbol cannot be decoded
  if (distanceWidth == 0) FillEmptyFastTable(distanceFast.get(), kFastDistanceBits);
  return InflateCodes(FastCodes{literalFast.get(), literalSpans.get(), distanceFast.get(), distanceSpans.get(),
                                literalWidth, distanceWidth});
}

// One symbol through a fast table, taking input bytes one at a time while the bits held are
// fewer than the span of the entry they select (missing bits read as 0). Once they are enough the
// entry is the right one: the bits that select it are all real.
int FastInflateDecoder::State::DecodeCarefully(const uint32_t* table, const uint8_t* spans, unsigned readableWidth,
                                               unsigned bits, uint32_t& entry) {
  for (;;) {
    const uint32_t at = FastEntryIndex(table, bits, bitBuffer & Low64(bitCount));
    const unsigned span = FastEntrySpan(table[at], spans, at, readableWidth);
    if (bitCount >= span) {
      NoteSpan(span);
      entry = table[at];
      return 0;
    }
    if (int rc = FetchByte()) return rc;
  }
}

// Literals and matches until the end-of-block code: the fast loop while it can run, else one
// symbol the careful way, as the readable decoder takes it.
int FastInflateDecoder::State::InflateCodes(const FastCodes& codes) {
  for (;;) {
    if (int rc = FastLoop(codes)) return rc < 0 ? 0 : rc;

    uint32_t e;
    if (int rc = DecodeCarefully(codes.literals, codes.literalSpans, codes.literalWidth, kFastLiteralBits, e)) return rc;
    if (FastIsInvalid(e)) return INFLATE_INVALID_DATA;
    if (FastIsLiteral(e)) {
      // Only the first of a pair: the bits of the second may not all be held yet.
      DropBits(FastLiteralLength(e));
      if (int rc = PutByte(FastLiteralByte(e))) return rc;
      continue;
    }
    DropBits(FastCodeLength(e));
    if (FastIsEnd(e)) return 0;
    if (int rc = NeedBits(FastExtra(e))) return rc;
    const uint32_t length = FastValue(e) + PeekBits(FastExtra(e));
    DropBits(FastExtra(e));

    if (int rc = DecodeCarefully(codes.distances, codes.distanceSpans, codes.distanceWidth, kFastDistanceBits, e)) return rc;
    if (!FastIsBase(e)) return INFLATE_INVALID_DATA;
    DropBits(FastCodeLength(e));
    if (int rc = NeedBits(FastExtra(e))) return rc;
    const uint32_t distance = FastValue(e) + PeekBits(FastExtra(e));
    DropBits(FastExtra(e));
    if (int rc = CopyMatch(length, distance)) return rc;
  }
}

// The fast loop: runs while there is plenty of input and window room, so no hook is due. The
// hot state lives in locals: the window's byte stores could alias the decoder's members and
// would make the compiler reload them at every step; the members are read only on rare paths,
// which they stay right for, as the loop changes none of them. Returns 0 when it stops for lack
// of input or room, -1 at the end of the block, or a failure code.
template <bool Bmi2, bool FullWindow>
[[gnu::always_inline]] inline int FastInflateDecoder::State::FastLoopBody(const FastCodes& codes) {
  const uint32_t* const literals = codes.literals;
  const uint32_t* const distances = codes.distances;
  if (inEnd - in < kFastFirstInputBytes || windowPos > windowSize - kFastWindowRoom) return 0;
  uint64_t bits = bitBuffer;
  // The bits held are the low six bits of `count`; entries are subtracted whole, and what they
  // leave above those six bits is never read.
  unsigned count = bitCount;
  const BYTE* next = in;
  const BYTE* const inputLimit = inEnd - kFastInputBytes;
  BYTE* const out = window;
  BYTE* dst = window + windowPos;
  BYTE* const dstLimit = window + (windowSize - kFastWindowRoom);
  // Members read on the rare paths are copied here too: a member whose address the loop's byte
  // stores might alias would keep `this` alive in a register or on the stack.
  const uint32_t size = windowSize;
  const int64_t startBits = taken * 8;
  const BYTE* const start = in;
  int64_t furthest = frontier;
  int rc = 0;

  // A word of input above the bits held; the bytes past the whole ones it adds are the input's
  // next bits, as the next refill puts them there again. Leaves 56 to 63 bits.
  auto refill = [&]() INFLATE_INLINE {
    uint64_t word;
    std::memcpy(&word, next, 8);
    bits |= word << (count & 63);
    next += 7 - ((count >> 3) & 7);
    count |= 56;
  };
  // A first-level entry; a link among them is followed on the exceptional path.
  auto lookup = [&](const uint32_t* table, unsigned tableBits) INFLATE_INLINE {
    return table[bits & LowBits(tableBits)];
  };
  auto follow = [&](const uint32_t* table, unsigned tableBits, uint32_t link) INFLATE_INLINE {
    return table[FastLinkStart(link, tableBits) + ((bits >> tableBits) & Mask(FastCodeLength(link)))];
  };
  // The entry's low six bits are its count (bit 5 is clear): a single shift.
  auto consume = [&](uint32_t e) INFLATE_INLINE {
    bits >>= (e & 63);
    count -= e;
  };
  // A literal or a pair: both bytes stored, the output moved on by the entry's count of them.
  auto store = [&](uint32_t e) INFLATE_INLINE {
    const uint16_t bytes = static_cast<uint16_t>(e >> 8);
    std::memcpy(dst, &bytes, 2);
    dst += (e >> kFastOutputShift) - (FAST_LITERAL >> kFastOutputShift);
  };
  auto literal = [&](uint32_t e) INFLATE_INLINE {
    consume(e);
    store(e);
  };
  // The extra bits above the code, from the bits as they were before the entry was consumed; the
  // entry is one whose span bits are 0. With BMI2 the entry itself is the mask's width (its low
  // byte) and the shift's count (bits 8-13).
  auto extraBits = [](uint64_t before, uint32_t e) INFLATE_INLINE {
    if constexpr (Bmi2) {
      // The lambda does not take the loop's target, so the instruction is named here.
      uint64_t low;
      asm("bzhi %2, %1, %0" : "=r"(low) : "r"(before), "r"(uint64_t{e}));
      return static_cast<uint32_t>(low >> ((e >> 8) & 63));
    } else
      return static_cast<uint32_t>((before & Mask(FastConsume(e))) >> FastCodeLength(e));
  };
  // The consumed bits' position in the stream, for the rare entries whose span is noted.
  auto position = [&]() INFLATE_INLINE { return startBits + (next - start) * 8 - static_cast<int64_t>(count & 63); };
  auto note = [&](uint32_t e) INFLATE_INLINE { furthest = std::max<int64_t>(furthest, position() + FastSpan(e)); };

  // Each round starts with the entry of its first symbol looked up and at least 56 bits held,
  // and ends by looking up the next round's first entry and refilling. The lookup comes first,
  // from the 64 bits of input the last refill left (the budget above), so it does not wait for
  // the refill, nor, after a match, for the copy, which the refill follows. Two literals before a
  // match are followed by a refill; one is not, as those 64 bits cover it and the match.
  refill();
  uint32_t e = lookup(literals, kFastLiteralBits);
  for (;;) {
    // The round's first symbol is consumed before it is told apart, and both lookups that can
    // come next are made from the bits after it: whichever way the branch goes, and however
    // wrongly the processor guessed it, the entry it needs is already on its way.
    uint64_t before;  // the bits as they were before e was consumed
    uint32_t d;       // the distance entry after e, should e be a length
    auto consumeAhead = [&]() INFLATE_INLINE {
      before = bits;
      consume(e);
      d = lookup(distances, kFastDistanceBits);
    };
    auto takeBack = [&]() INFLATE_INLINE {
      bits = before;
      count += e;  // the whole entry was subtracted
    };
    consumeAhead();
    const uint32_t nextLiteral = lookup(literals, kFastLiteralBits);
    if (FastIsLiteral(e)) {
      store(e);
      e = nextLiteral;
      if (FastIsLiteral(e)) {
        literal(e);
        e = lookup(literals, kFastLiteralBits);
        if (FastIsLiteral(e)) {
          literal(e);
          e = lookup(literals, kFastLiteralBits);
          refill();
          if (next > inputLimit || dst > dstLimit) break;
          continue;
        }
        refill();  // e depends only on bits already held
      }
      consumeAhead();
    }
    if (e & FAST_EXCEPTIONAL) [[unlikely]] {
      takeBack();  // a link, the end, an invalid code or a length to note
      if (FastIsLink(e)) {
        e = follow(literals, kFastLiteralBits, e);
        if (FastIsLiteral(e)) {
          literal(e);
          refill();
          e = lookup(literals, kFastLiteralBits);
          if (next > inputLimit || dst > dstLimit) break;
          continue;
        }
      }
      if (e & FAST_EXCEPTIONAL) {
        note(e);
        if (FastIsEnd(e)) {
          consume(e);
          rc = -1;
          break;
        }
        if (FastIsInvalid(e)) {
          rc = INFLATE_INVALID_DATA;
          break;
        }
        e &= ~(FAST_EXCEPTIONAL | FAST_SPAN_BITS);  // noted: now a plain length
      }
      consumeAhead();
    }
    // e is a length, consumed from `before`; no refill has come since.
    const uint32_t length = (e >> 16) + extraBits(before, e);  // a base entry: bit 31 is clear
    if (dst + length > dstLimit) [[unlikely]] {
      // It ends in the window's last bytes, or fills it: the careful path decodes it again and
      // flushes where it must. Every match copied here leaves the room a round starts with.
      takeBack();
      break;
    }
    e = d;
    if (e & FAST_EXCEPTIONAL) [[unlikely]] {
      if (FastIsLink(e)) {
        refill();  // for the longest distance and the lookup after it
        e = follow(distances, kFastDistanceBits, e);
      }
      if (e & FAST_EXCEPTIONAL) note(e);
      if (FastIsInvalid(e)) {
        // No lookup follows to cover the length's lookahead: note it from where it started,
        // with its span found again from the bits that selected it.
        const uint32_t at = FastEntryIndex(literals, kFastLiteralBits, before);
        const uint32_t lengthEntry = literals[at];
        furthest = std::max<int64_t>(furthest, position() - FastConsume(lengthEntry) +
                                                   FastEntrySpan(lengthEntry, codes.literalSpans, at, codes.literalWidth));
        rc = INFLATE_INVALID_DATA;
        break;
      }
      e &= ~(FAST_EXCEPTIONAL | FAST_SPAN_BITS);
    }
    const uint64_t distanceBits = bits;
    consume(e);
    uint32_t distance = (e >> 16) + extraBits(distanceBits, e);
    const uint32_t following = lookup(literals, kFastLiteralBits);
    if (!FullWindow && distance > size) [[unlikely]]
      distance = ((distance - 1) & (size - 1)) + 1;  // modulo W; W itself stays
    CopyMatchWords(dst, distance, length);
    refill();
    dst += length;
    e = following;
    if (next > inputLimit) break;
  }
  taken += next - in;
  frontier = furthest;
  bitBuffer = bits;
  bitCount = count & 63;
  in = next;
  windowPos = static_cast<uint32_t>(dst - out);
  return rc;
}

int FastInflateDecoder::State::FastLoopGeneric(const FastCodes& codes) { return FastLoopBody<false, false>(codes); }

// The same loop where the processor has BMI1 and BMI2, whose shifts by a variable count and
// masks of the low bits are single instructions; chosen at run time.
[[gnu::target("bmi,bmi2")]] int FastInflateDecoder::State::FastLoopBmi2(const FastCodes& codes) {
  return windowSize == INFLATE_MAX_WINDOW ? FastLoopBody<true, true>(codes) : FastLoopBody<true, false>(codes);
}

int FastInflateDecoder::State::FastLoop(const FastCodes& codes) {
  static const bool bmi2 = __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
  return bmi2 ? FastLoopBmi2(codes) : FastLoopGeneric(codes);
}

// A match that ends at the window's end or before it.
void FastInflateDecoder::State::CopyMatchInWindow(uint32_t length, uint32_t distance) {
  distance = ((distance - 1) & (windowSize - 1)) + 1;  // modulo W; a multiple of W is W itself
  CopyMatchWords(window + windowPos, distance, length);
  windowPos += length;
}

// Any match, flushing the window whenever it fills (the careful path).
int FastInflateDecoder::State::CopyMatch(uint32_t length, uint32_t distance) {
  while (length > 0) {
    const uint32_t run = std::min(windowSize - windowPos, length);
    CopyMatchInWindow(run, distance);
    length -= run;
    if (windowPos == windowSize)
      if (int rc = FlushWindow()) return rc;
  }
  return 0;
}
