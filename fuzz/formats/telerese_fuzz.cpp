// libFuzzer target of the VICAR reader and of the PNG front end's text loaders. The input is a
// VICAR file, which the reader identifies and, when it recognises it, copies into a pixel buffer
// of exactly the size its answers give; or a text file of chunks, from which the four loaders
// take their texts into buffers of exactly their capacities. The options come from the input's
// last byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "formats/pngproc.h"
#include "formats/telerese.h"
#include "fuzz/support/scratch.h"
#include "shell/taveno.h"

namespace {

// The scratch files of this process.
struct ScratchFiles {
  fuzz::ScratchDirectory directory;
  std::string image = directory.file("IMAGE.VIC");
  std::string label = directory.file("temptext");
};

constexpr int64_t kLargestCopy = 4 << 20;

// The loaders write into buffers of the sizes the load pipeline gives them, allocated exactly,
// so one byte past their room faults.
void RunTextLoaders(const std::string& textFile) {
  IMG_INFO info{};
  std::string name = textFile;
  info.pszTextFileName = name.data();
  PNGFileProcessor loaders(nullptr, &info);
  std::vector<char> label(LABEL_BUFFER_SIZE, '\0'), notes(MAX_TEXT_LENGTH + 1, '\0'), boxes(4096, '\0');
  loaders.LoadPNGFilePrologText(label.data());
  loaders.LoadPNGFileNotesText(notes.data());
  loaders.LoadPNGFileNotationParameters(boxes.data());
  IBase::Boolean inverted = false;
  loaders.TavenoSignatureLocated(&inverted);
  if (std::strlen(label.data()) > PNG_PROLOG_ROOM || std::strlen(notes.data()) > PNG_NOTES_ROOM ||
      std::strlen(boxes.data()) > PNG_BOXES_ROOM)
    std::abort();
}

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
  // Options: bit 0 inverts, bit 1 hands over half the rows, bit 2 runs the text loaders.
  const uint8_t options = data[size - 1];
  const bool invert = options & 1, halfRows = options & 2, loaders = options & 4;
  size -= 1;
  if (loaders) {
    fuzz::WriteFile(files.label, data, size);
    RunTextLoaders(files.label);
    return 0;
  }
  fuzz::WriteFile(files.image, data, size);
  TelescopeResolutionEnhancerTypeE reader(nullptr);
  FILE* image = std::fopen(files.image.c_str(), "rb");
  if (!image) std::abort();
  std::vector<char> label(LABEL_BUFFER_SIZE, '\0');
  LONG recordBytes = -1, rows = -1;
  if (reader.ObjectIdentified(image, label.data(), &recordBytes, &rows)) {
    if (label[LABEL_BUFFER_SIZE - 1] != '\0' || std::strlen(label.data()) % LABEL_RECORD_LENGTH != 0) std::abort();
    const int64_t rowBytes = reader.RowBytesOf();
    if (recordBytes <= 0 || rows <= 0 || recordBytes % 4 || rows % 4 || rowBytes <= 0 || rowBytes > recordBytes ||
        int64_t{rows} * rowBytes > TelescopeResolutionEnhancer::kLargestPixelBlock ||
        reader.FirstPixelOffsetOf() >= static_cast<int64_t>(size))
      std::abort();
    const int64_t capacity = (halfRows ? rows / 2 : rows) * rowBytes;
    if (capacity <= kLargestCopy) {
      std::vector<char> pixels(static_cast<size_t>(capacity));
      LONG count = static_cast<LONG>(capacity);
      const LONG rc = reader.RetrieveImage(pixels.data(), &count, invert);
      if (rc != RC_SUCCESS && rc != RC_FILE_IO_ERROR && rc != RC_NO_MEMORY) std::abort();
      if (count < 0 || count > capacity) std::abort();
    }
  }
  std::fclose(image);
  return 0;
}
