// Drives an inflate decoder over a byte string delivered in slices, as the PNG decoder delivers
// chunk data, and records everything that passes through the hooks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "formats/inflate.h"

namespace inflate_test {

struct InflateRun {
  int result = -1;
  std::vector<size_t> flushSizes;  // every FlushInflateWindow call
  std::vector<uint8_t> output;     // the flushed bytes in order
  size_t endPosition = 0;          // bytes of the source taken when the stream ended
  int hookCalls = 0;               // NextCompressedByte calls
  bool operator==(const InflateRun&) const = default;
};

// Slices of `sliceSize` bytes (the last may be shorter); the hook reports `endCode` when the
// source is exhausted. A flush fails with `flushFailure` once `failAfterFlushes` flushes are done.
struct InflateSetup {
  size_t windowSize = 32768;
  size_t sliceSize = 8192;
  int endCode = 10;
  int failAfterFlushes = -1;
  int flushFailure = 4;
};

class SliceHooks : public InflateHooks {
 public:
  SliceHooks(const std::vector<uint8_t>& source, const InflateSetup& setup, InflateInput& input,
             InflateRun& run)
      : source_(source), setup_(setup), input_(input), run_(run) {}

  // Hands the first slice over without a hook call, as the PNG decoder does after its header.
  void Prime() { Deliver(); }
  int NextCompressedByte() override {
    run_.hookCalls++;
    if (delivered_ >= source_.size()) return -setup_.endCode;
    Deliver();
    input_.count--;
    return *input_.next++;
  }
  int FlushInflateWindow(const BYTE* bytes, size_t count) override {
    run_.flushSizes.push_back(count);
    run_.output.insert(run_.output.end(), bytes, bytes + count);
    if (setup_.failAfterFlushes >= 0 && static_cast<int>(run_.flushSizes.size()) > setup_.failAfterFlushes)
      return setup_.flushFailure;
    return 0;
  }
  size_t Position() const { return delivered_ - input_.count; }

 private:
  // Each slice is a heap block of its own size, so that a read past it faults under
  // AddressSanitizer.
  void Deliver() {
    const size_t n = std::min(setup_.sliceSize, source_.size() - delivered_);
    slice_ = std::make_unique<BYTE[]>(n);
    std::copy(source_.begin() + static_cast<ptrdiff_t>(delivered_), source_.begin() + static_cast<ptrdiff_t>(delivered_ + n),
              slice_.get());
    input_.next = slice_.get();
    input_.count = n;
    delivered_ += n;
  }
  const std::vector<uint8_t>& source_;
  const InflateSetup& setup_;
  InflateInput& input_;
  InflateRun& run_;
  std::unique_ptr<BYTE[]> slice_;
  size_t delivered_ = 0;
};

template <class Decoder>
InflateRun RunInflate(const std::vector<uint8_t>& deflateData, const InflateSetup& setup = {}) {
  InflateRun run;
  std::vector<BYTE> window(setup.windowSize, 0);
  InflateInput input;
  SliceHooks hooks(deflateData, setup, input, run);
  hooks.Prime();
  Decoder decoder(hooks, input);
  run.result = decoder.InflateStream(window.data(), setup.windowSize);
  run.endPosition = hooks.Position();
  return run;
}

// Writes a bit string the way DEFLATE packs it: fields least significant bit first, Huffman
// codes first bit first.
class BitWriter {
 public:
  void Bits(uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; i++) Bit((value >> i) & 1);
  }
  void Code(uint32_t code, unsigned length) {  // a Huffman code, most significant bit first
    for (unsigned i = length; i-- > 0;) Bit((code >> i) & 1);
  }
  void AlignToByte() {
    while (bitCount_ % 8 != 0) Bit(0);
  }
  void Byte(uint8_t b) { Bits(b, 8); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  size_t bitCount() const { return bitCount_; }

 private:
  void Bit(uint32_t b) {
    if (bitCount_ % 8 == 0) bytes_.push_back(0);
    bytes_.back() |= static_cast<uint8_t>(b << (bitCount_ % 8));
    bitCount_++;
  }
  std::vector<uint8_t> bytes_;
  size_t bitCount_ = 0;
};

}  // namespace inflate_test
