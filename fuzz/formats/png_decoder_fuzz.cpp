// Fuzzes the PNG decoder through its entry, DecodePNGFile, with the work files in a directory of
// this process. The input is read from memory (fmemopen), so the file is exactly the input.
#include <stdio.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "formats/pngproc.h"

static std::string dir;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  dir = "/tmp/taveno-png-fuzz-" + std::to_string(getpid());
  mkdir(dir.c_str(), 0700);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  // One processor for the process, as a reader's is for its file: every decode clears the record
  // and starts afresh, keeping only the inflate tables.
  static IMG_INFO info{};
  static auto* processor = new PNGFileProcessor(nullptr, &info);
  LONG rc = processor->DecodePNGFile(f, dir);
  fclose(f);
  switch (rc) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 8: case 9: case 10: break;  // 11 needs a stop request
    default: abort();  // not a code of the decoder
  }
  return 0;
}
