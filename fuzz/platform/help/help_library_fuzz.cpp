// The help library reader over any bytes: the panel asked for comes from the input's last four
// bytes, the library is the rest.
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/help/viewer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint32_t panel;
  std::memcpy(&panel, data + size - 4, 4);
  std::string title, text;
  std::string_view library(reinterpret_cast<const char*>(data), size - 4);
  if (pl::help::FindPanelInText(library, panel % 100000, title, text) && text.size() > library.size()) __builtin_trap();
  return 0;
}
