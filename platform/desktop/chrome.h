// Drawing of the layer's own chrome (borders, title bars, buttons, menus, texts) through a
// window's presentation space. Colours are RGB (0x00RRGGBB).
#pragma once

#include <string>

#include "platform/base/geometry.h"
#include "platform/base/types.h"

namespace pl::chrome {

inline constexpr uint32_t kFace = 0xCCCCCC;        // dialog background (204, 204, 204)
inline constexpr uint32_t kLight = 0xFFFFFF;
inline constexpr uint32_t kShadow = 0x808080;
inline constexpr uint32_t kDark = 0x404040;
inline constexpr uint32_t kText = 0x000000;
inline constexpr uint32_t kDisabledText = 0x8C8C8C;
inline constexpr uint32_t kActiveTitle = 0x000080;
inline constexpr uint32_t kInactiveTitle = 0x808080;
inline constexpr uint32_t kActiveTitleText = 0xFFFFFF;
inline constexpr uint32_t kInactiveTitleText = 0xD4D4D4;
inline constexpr uint32_t kHighlight = 0x000080;
inline constexpr uint32_t kHighlightText = 0xFFFFFF;

enum Align : unsigned { Left = 0, Center = 1, Right = 2 };

void Fill(HPS hps, const pl::Rect& r, uint32_t rgb);
void Frame(HPS hps, const pl::Rect& r, uint32_t rgb);  // a one-pel outline
void Line(HPS hps, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb);
// A 3-D edge: raised (light top-left, dark bottom-right) or sunken.
void Bevel(HPS hps, const pl::Rect& r, bool raised, int32_t width = 1);
// Text in a rectangle, vertically centred; '~' underlines the next character when mnemonic.
void Text(HPS hps, const pl::Rect& r, const std::string& text, uint32_t rgb, Align align, bool mnemonic = false);
int32_t TextWidth(const std::string& text, bool mnemonic = false);

}  // namespace pl::chrome
