// libFuzzer target of the archive image decoder: the input becomes an archive file, which is
// decoded to a work file. Any result code the decode may return is fine; a crash, a leak, a
// sanitizer report or a code it never returns is not.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formats/huffman_file_decoder.h"
#include "shell/taveno.h"

namespace {

// The scratch files of this process, in memory when /dev/shm is there.
struct ScratchFiles {
  std::string directory, archive, work;
  ScratchFiles() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::is_directory("/dev/shm", error)
                                     ? std::filesystem::path("/dev/shm")
                                     : std::filesystem::temp_directory_path();
    directory = (base / "taveno-fuzz-XXXXXX").string();
    if (!::mkdtemp(directory.data())) std::abort();
    archive = directory + "/input.imq";
    work = directory + "/tempimag";
  }
  ~ScratchFiles() {
    std::error_code ignored;
    std::filesystem::remove_all(directory, ignored);
  }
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

// The decoder writes a diagnostic line to stderr for every record it reads. Unless told
// otherwise, have libFuzzer send the target's stderr to /dev/null (its own messages and the
// sanitizers' reports keep the real stream), so that a run is not spent printing.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  static std::vector<char*> arguments;
  static char closeStderr[] = "-close_fd_mask=2";
  arguments.assign(*argv, *argv + *argc);
  for (char* argument : arguments)
    if (std::strncmp(argument, "-close_fd_mask=", 15) == 0) return 0;
  // Flags must come before the corpus directories, so it goes right after the program name.
  arguments.insert(arguments.begin() + 1, closeStderr);
  arguments.push_back(nullptr);
  *argc = static_cast<int>(arguments.size()) - 1;
  *argv = arguments.data();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScratchFiles& files = Files();
  FILE* archive = std::fopen(files.archive.c_str(), "wb");
  if (!archive) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, archive) != size) std::abort();
  if (std::fclose(archive) != 0) std::abort();
  auto* decoder = new HuffmanFileDecoder;
  LONG rc = decoder->DecodeToFile(files.archive.c_str(), files.work.c_str());
  delete decoder;
  if (!IsDecoderResult(rc)) std::abort();
  return 0;
}
