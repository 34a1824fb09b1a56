// libFuzzer target of the PDS readers: the input is an image file with an attached label, or a
// ".LBL" file and the image beside it, which a reader identifies and, when it recognises it,
// copies into a pixel buffer of exactly the size its answers give. The options come from the
// input's last byte. A recognised file must report sound sizes, and the copy must stay within
// the buffer and return one of the reader's codes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/teleres.h"
#include "fuzz/support/reader_check.h"
#include "fuzz/support/scratch.h"
#include "shell/services/taveno.h"

namespace {

// The scratch files of this process.
struct ScratchFiles {
  fuzz::ScratchDirectory directory;
  std::string image = directory.file("IMAGE.IMG");
  std::string label = directory.file("IMAGE.LBL");
};

}  // namespace

// The copier writes a diagnostic line at every file's end.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietStderr(argc, argv);
  fuzz::StartBufferPool();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ScratchFiles files;
  if (size == 0) return 0;
  // Options: bit 0 inverts, bit 1 chooses the detached-label reader, bit 2 hands over half the
  // rows; bits 3-7 split a detached pair's bytes between the label and the image.
  const uint8_t options = data[size - 1];
  const bool invert = options & 1, detached = options & 2, halfRows = options & 4;
  size -= 1;
  size_t labelBytes = detached ? size * (options >> 3) / 31 : 0;
  fuzz::WriteFile(files.label, data, labelBytes);
  fuzz::WriteFile(files.image, data + labelBytes, size - labelBytes);

  std::unique_ptr<TelescopeResolutionEnhancer> reader;
  if (detached)
    reader = std::make_unique<TelescopeResolutionEnhancerTypeC>(nullptr, files.image.c_str());
  else
    reader = std::make_unique<TelescopeResolutionEnhancerTypeA>(nullptr);
  fuzz::CheckReader(*reader, files.image, -1, invert, halfRows);
  return 0;
}
