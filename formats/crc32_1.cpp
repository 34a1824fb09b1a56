// CRC-32, table driven. The tables are compile-time data (nothing is built on first use, so
// decoders on several threads share them safely). Eight tables let the loop take eight bytes per
// step ("slicing by 8"); the value is the same as the byte-wise table loop gives.
#include "formats/crc32_1.h"

#include <array>
#include <bit>
#include <cstring>

namespace {

using CRCTables = std::array<std::array<uint32_t, 256>, 8>;

constexpr CRCTables BuildCRC32Table() {
  CRCTables t{};
  for (uint32_t n = 0; n < 256; n++) {
    uint32_t c = n;
    for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (uint32_t n = 0; n < 256; n++)
    for (int k = 1; k < 8; k++) t[k][n] = t[0][t[k - 1][n] & 0xFF] ^ (t[k - 1][n] >> 8);
  return t;
}

constexpr CRCTables kCRCTables = BuildCRC32Table();
// The check entry of the byte-wise table: a wrong polynomial or build shows here.
static_assert(kCRCTables[0][255] == 0x2D02EF8Du);

}  // namespace

ULONG UpdateCRC32(ULONG running, const BYTE* bytes, size_t count) {
  uint32_t c = running;
  const auto& t = kCRCTables;
  if constexpr (std::endian::native == std::endian::little) {
    while (count >= 8) {
      uint32_t lo, hi;
      std::memcpy(&lo, bytes, 4);
      std::memcpy(&hi, bytes + 4, 4);
      lo ^= c;
      c = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^
          t[3][hi & 0xFF] ^ t[2][(hi >> 8) & 0xFF] ^ t[1][(hi >> 16) & 0xFF] ^ t[0][hi >> 24];
      bytes += 8;
      count -= 8;
    }
  }
  while (count-- > 0) c = t[0][(c ^ *bytes++) & 0xFF] ^ (c >> 8);
  return c;
}
