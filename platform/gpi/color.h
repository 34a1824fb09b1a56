// Colour tables and the resolution of colour values. Internal to the graphics module.
//
// A colour value given to the layer is one of: a raw index 0..255; a named colour (CLR_*,
// SYSCLR_*, negative); or a colour word 0x01RRGGBB. Index surfaces store indices, so named
// colours and colour words go to the nearest entry of the current table there; RGB surfaces
// store 0x00RRGGBB, so raw indices go through the current table.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/base/types.h"

namespace pl::gpi {

struct ColorTable {
  std::array<uint32_t, 256> rgb{};  // 0x00RRGGBB; entries at or above count are black
  int count = 0;

  // The display default: index i is grey level i.
  static const ColorTable& GreyRamp();
  bool operator==(const ColorTable&) const = default;
};

// The entry of least squared RGB distance among the first min(limit, count) entries, the lowest
// index on a tie; 0 for an empty table.
uint8_t NearestIndex(const ColorTable& table, uint32_t rgb, int limit = 256);

// What a colour value means, before a surface is known.
struct ColorValue {
  enum class Kind { Index, Rgb, Bits } kind = Kind::Index;
  uint32_t value = 0;  // the index, 0x00RRGGBB, or for Bits 1 (all on, CLR_TRUE) or 0 (CLR_FALSE)
};

// Classifies a value given to GpiSetColor and friends; nothing for values the layer does not
// define. CLR_DEFAULT has no meaning of its own (the caller picks foreground or background).
std::optional<ColorValue> Classify(LONG colour);

// Whether a value is a colour the layer accepts (CLR_DEFAULT included).
bool IsValidColor(LONG colour);

// The pel to store: an index (masked to indexMask) on index surfaces, 0x00RRGGBB on RGB ones.
uint32_t ResolveForIndexSurface(const ColorValue& v, const ColorTable& table, uint8_t indexMask);
uint32_t ResolveForRgbSurface(const ColorValue& v, const ColorTable& table);

}  // namespace pl::gpi
