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
#include "fuzz/support/reader_check.h"
#include "fuzz/support/scratch.h"
#include "shell/services/taveno.h"

namespace {

// The scratch files of this process.
struct ScratchFiles {
  fuzz::ScratchDirectory directory;
  std::string image = directory.file("IMAGE.VIC");
  std::string label = directory.file("temptext");
};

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
  fuzz::CheckReader(reader, files.image, static_cast<int64_t>(size), invert, halfRows);
  return 0;
}
