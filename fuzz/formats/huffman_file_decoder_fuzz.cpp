// libFuzzer target of the archive image decoder: the input becomes an archive file, which is
// decoded to a work file. Any result code the decode may return is fine; a crash, a leak, a
// sanitizer report or a code it never returns is not.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/huffman_file_decoder.h"
#include "fuzz/support/scratch.h"
#include "shell/services/taveno.h"

namespace {

// The scratch files of this process.
struct ScratchFiles {
  fuzz::ScratchDirectory directory;
  std::string archive = directory.file("input.imq");
  std::string work = directory.file("tempimag");
};

ScratchFiles& Files() {
  static ScratchFiles files;
  return files;
}

bool IsDecoderResult(LONG rc) {
  switch (rc) {
    case RC_SUCCESS:
    case RC_VARIABLE_BLOCK_ERROR:
    case RC_HUFFMAN_DECODE_FAILED:
    case RC_DECODER_NO_MEMORY:
    case RC_WORK_FILE_WRITE_ERROR:
      return true;
    default:
      return false;  // 107 and 115 cannot happen: both files are ours
  }
}

}  // namespace

// The decoder writes a diagnostic line to stderr for every record it reads.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietStderr(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScratchFiles& files = Files();
  fuzz::WriteFile(files.archive, data, size);
  // One decoder for the process: each decode starts from its own cleared state.
  static auto* decoder = new HuffmanFileDecoder;
  LONG rc = decoder->DecodeToFile(files.archive.c_str(), files.work.c_str());
  if (!IsDecoderResult(rc)) std::abort();
  return 0;
}
