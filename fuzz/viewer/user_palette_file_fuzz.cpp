// The palette-file reader on arbitrary bytes: any result is fine, a fault is not.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "viewer/user_palette_file_type_a.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "rb");
  if (!f) return 0;
  std::vector<LONG> map(512, 0);
  ReadUserPaletteFile(f, 256, map.data());
  std::fclose(f);
  return 0;
}
