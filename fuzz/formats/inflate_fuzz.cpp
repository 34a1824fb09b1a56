// Fuzzes both inflate decoders on the same input and checks that they agree on everything that
// passes through the hooks: the code, every flush (size and bytes), the input hook calls and the
// end position.
//
// Input: a PNG file (its IDAT data is the zlib stream, so the shared images are good seeds), or
// raw DEFLATE data whose last byte picks the window size (bits 0-2) and the slice size the input
// arrives in (bits 3-7). Each slice is a heap block of its own size, so that a read one byte past
// a slice faults under AddressSanitizer.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "formats/inflate.h"

namespace {

struct Run {
  int result = -1;
  std::vector<size_t> flushes;
  std::vector<uint8_t> output;
  size_t end = 0;
  int hookCalls = 0;
};

class Hooks : public InflateHooks {
 public:
  Hooks(const std::vector<std::vector<uint8_t>>& slices, InflateInput& input, Run& run)
      : slices_(slices), input_(input), run_(run) {}
  void Prime() { Deliver(0); }
  int NextCompressedByte() override {
    run_.hookCalls++;
    if (next_ >= slices_.size()) return -10;
    Deliver(next_);
    input_.count--;
    return *input_.next++;
  }
  int FlushInflateWindow(const BYTE* bytes, size_t count) override {
    run_.flushes.push_back(count);
    if (run_.output.size() < (1u << 20)) run_.output.insert(run_.output.end(), bytes, bytes + count);
    return 0;
  }
  size_t Position() const { return delivered_ - input_.count; }

 private:
  void Deliver(size_t i) {
    if (i >= slices_.size()) return;
    current_.reset(new BYTE[slices_[i].size()]);
    if (!slices_[i].empty()) std::memcpy(current_.get(), slices_[i].data(), slices_[i].size());
    input_.next = current_.get();
    input_.count = slices_[i].size();
    delivered_ += slices_[i].size();
    next_ = i + 1;
  }
  const std::vector<std::vector<uint8_t>>& slices_;
  InflateInput& input_;
  Run& run_;
  std::unique_ptr<BYTE[]> current_;
  size_t next_ = 0;
  size_t delivered_ = 0;
};

template <class Decoder>
int Inflate(InflateHooks& hooks, InflateInput& input, BYTE* window, size_t windowSize) {
  Decoder decoder(hooks, input);
  return decoder.InflateStream(window, windowSize);
}

// One fast decoder for the process, rebound to each input, as a PNG decode reuses one: its
// tables are made once, not per input.
template <>
int Inflate<FastInflateDecoder>(InflateHooks& hooks, InflateInput& input, BYTE* window, size_t windowSize) {
  static FastInflateDecoder* decoder = new FastInflateDecoder(hooks, input);
  decoder->Rebind(hooks, input);
  return decoder->InflateStream(window, windowSize);
}

template <class Decoder>
Run RunDecoder(const std::vector<std::vector<uint8_t>>& slices, size_t windowSize) {
  Run run;
  std::vector<BYTE> window(windowSize, 0);
  InflateInput input;
  Hooks hooks(slices, input, run);
  hooks.Prime();
  run.result = Inflate<Decoder>(hooks, input, window.data(), windowSize);
  run.end = hooks.Position();
  return run;
}

// The IDAT data of a PNG file, or an empty vector.
std::vector<uint8_t> IdatData(const uint8_t* data, size_t size) {
  static const uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<uint8_t> out;
  if (size < 8 || std::memcmp(data, signature, 8) != 0) return out;
  for (size_t p = 8; p + 12 <= size;) {
    uint32_t len = (uint32_t{data[p]} << 24) | (uint32_t{data[p + 1]} << 16) | (uint32_t{data[p + 2]} << 8) | data[p + 3];
    if (len > size - p - 12) len = static_cast<uint32_t>(size - p - 12);
    if (std::memcmp(data + p + 4, "IDAT", 4) == 0) out.insert(out.end(), data + p + 8, data + p + 8 + len);
    p += 12 + len;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  std::vector<uint8_t> stream = IdatData(data, size);
  size_t windowSize = 32768, sliceSize = 8192;
  if (stream.size() >= 2) {
    windowSize = size_t{1} << (((stream[0] >> 4) & 7) + 8);
    stream.erase(stream.begin(), stream.begin() + 2);  // the zlib header
  } else {
    const uint8_t options = data[size - 1];
    windowSize = size_t{256} << (options & 7);
    sliceSize = 1 + (options >> 3) * 37;
    stream.assign(data, data + size - 1);
  }
  std::vector<std::vector<uint8_t>> slices;
  for (size_t at = 0; at < stream.size(); at += sliceSize)
    slices.emplace_back(stream.begin() + at, stream.begin() + std::min(stream.size(), at + sliceSize));
  if (slices.empty()) slices.emplace_back();
  Run readable = RunDecoder<InflateDecoder>(slices, windowSize);
  Run fast = RunDecoder<FastInflateDecoder>(slices, windowSize);
  if (readable.result != fast.result || readable.flushes != fast.flushes || readable.output != fast.output ||
      readable.end != fast.end || readable.hookCalls != fast.hookCalls)
    std::abort();
  return 0;
}
