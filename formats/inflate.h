// DEFLATE (RFC 1951) decoding for the PNG decoder: one stream per call, from a byte source that
// the caller feeds across chunk boundaries, into a sliding window that the caller owns.
//
// Two decoders share this interface and behave identically at the hooks:
// - InflateDecoder is the readable one: a function per RFC 1951 construct, a 32-bit bit buffer
//   filled a byte at a time. It is the reference.
// - FastInflateDecoder decodes the same streams with a 64-bit bit buffer, single-lookup tables
//   and word copies, into a buffer of its own several windows long, whose bytes each flush hands
//   over in place. It makes the same hook calls in the same order, returns the same codes,
//   flushes the same bytes and leaves the input at the same byte. The caller's window is only
//   read, for what distances past the output's start find.
//
// Result codes (0 is success): 1 invalid data, 2 block type 3 or over-subscribed code lengths,
// 3 no memory for a table; or the code with which a hook reported its failure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/base/types.h"

inline constexpr int INFLATE_OK = 0;
inline constexpr int INFLATE_INVALID_DATA = 1;
inline constexpr int INFLATE_BAD_BLOCK = 2;  // block type 3, or over-subscribed code lengths
inline constexpr int INFLATE_NO_MEMORY = 3;

// The window sizes a zlib stream header can give (RFC 1950: CINFO 0..7).
inline constexpr size_t INFLATE_MIN_WINDOW = 256;
inline constexpr size_t INFLATE_MAX_WINDOW = 32768;

// The compressed bytes the caller has ready: the decoder takes them from `next` while `count`
// is above 0, and asks the hooks for more only when it needs a byte and `count` is 0.
struct InflateInput {
  const BYTE* next = nullptr;
  size_t count = 0;
};

class InflateHooks {
 public:
  virtual ~InflateHooks() = default;
  // Called when the input holds no unread byte: refills it and returns its first byte (0..255),
  // having advanced `next`/`count` past it; or returns -code when the data has ended.
  virtual int NextCompressedByte() = 0;
  // `bytes` (count of them) are the next output, valid until the hook returns; the hook reads
  // them and leaves them as they are (the decoders' later matches read them again). The readable
  // decoder gives its window, the fast one the cycle of its own buffer. 0, or a code that ends
  // the stream.
  virtual int FlushInflateWindow(const BYTE* bytes, size_t count) = 0;
};

// The readable decoder. The window (a power of two from 256 to 32768 bytes) and the input stay
// the caller's; the decoder keeps its code tables between streams only as spare capacity.
class InflateDecoder {
 public:
  InflateDecoder(InflateHooks& hooks, InflateInput& input);
  ~InflateDecoder();
  InflateDecoder(const InflateDecoder&) = delete;
  InflateDecoder& operator=(const InflateDecoder&) = delete;

  int InflateStream(BYTE* window, size_t windowSize);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

class FastInflateDecoder {
 public:
  FastInflateDecoder(InflateHooks& hooks, InflateInput& input);
  ~FastInflateDecoder();
  FastInflateDecoder(const FastInflateDecoder&) = delete;
  FastInflateDecoder& operator=(const FastInflateDecoder&) = delete;

  int InflateStream(BYTE* window, size_t windowSize);
  // Serves other hooks and input from now on; the code tables and the output buffer (some 530 KB)
  // are kept, so a decoder can be reused from one user to the next instead of being made again.
  void Rebind(InflateHooks& hooks, InflateInput& input);

 private:
  struct State;
  std::unique_ptr<State> state_;
};
