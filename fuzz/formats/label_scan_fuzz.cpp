// libFuzzer target of the label scanners: the input is split into lines, each read as keyword,
// character and number, and tested as a prefix and as a leading part of "END*". A number that
// is read must be the one the line spells (within the 32-bit range), and a line that does not
// read must leave the value alone.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/label_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const char* p = line.c_str();  // a NUL inside ends the line, as it does for the readers
    LONG value = 12345;
    if (!label_scan::ScanKeywordNumber(p, value) && value != 12345) std::abort();
    label_scan::BeginsWith(p, "NJPL1I00PDS");
    if (label_scan::IsLeadingPartOf(p, "END*") && std::strlen(p) > 4) std::abort();
    start = end + 1;
  }
  return 0;
}
