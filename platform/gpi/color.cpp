#include "platform/gpi/color.h"

#include <algorithm>

#include "platform/gpi/pmgpi.h"

namespace pl::gpi {

namespace {

constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return (r << 16) | (g << 8) | b; }

// PM's sixteen standard colours, CLR_BACKGROUND (-100) to CLR_PALEGRAY (-115).
constexpr uint32_t kStandard[16] = {
    Rgb(255, 255, 255), Rgb(0, 0, 255),   Rgb(255, 0, 0),   Rgb(255, 0, 255),  Rgb(0, 255, 0),   Rgb(0, 255, 255),
    Rgb(255, 255, 0),   Rgb(0, 0, 0),     Rgb(128, 128, 128), Rgb(0, 0, 128),  Rgb(128, 0, 0),   Rgb(128, 0, 128),
    Rgb(0, 128, 0),     Rgb(0, 128, 128), Rgb(128, 128, 0), Rgb(204, 204, 204)};

// System colours, SYSCLR_SHADOWHILITEBGND (-50) to SYSCLR_HELPHILITE (-10). The dialog
// background, window and window text values are fixed by the controls' colour rules; the rest
// match the class library's system colours (title bars navy and grey, menus and buttons grey).
constexpr uint32_t kSystem[41] = {
    Rgb(128, 128, 128),  // -50 SHADOWHILITEBGND
    Rgb(0, 0, 0),        // -49 SHADOWHILITEFGND
    Rgb(128, 128, 128),  // -48 SHADOWTEXT
    Rgb(255, 255, 255),  // -47 ENTRYFIELD
    Rgb(128, 128, 128),  // -46 MENUDISABLEDTEXT
    Rgb(255, 255, 255),  // -45 MENUHILITE
    Rgb(0, 0, 128),      // -44 MENUHILITEBGND
    Rgb(255, 255, 255),  // -43 PAGEBACKGROUND
    Rgb(204, 204, 204),  // -42 FIELDBACKGROUND
    Rgb(255, 255, 255),  // -41 BUTTONLIGHT
    Rgb(204, 204, 204),  // -40 BUTTONMIDDLE
    Rgb(128, 128, 128),  // -39 BUTTONDARK
    Rgb(0, 0, 0),        // -38 BUTTONDEFAULT
    Rgb(128, 128, 128),  // -37 TITLEBOTTOM
    Rgb(128, 128, 128),  // -36 SHADOW
    Rgb(255, 255, 255),  // -35 ICONTEXT
    Rgb(204, 204, 204),  // -34 DIALOGBACKGROUND
    Rgb(255, 255, 255),  // -33 HILITEFOREGROUND
    Rgb(0, 0, 128),      // -32 HILITEBACKGROUND
    Rgb(128, 128, 128),  // -31 INACTIVETITLETEXTBGND
    Rgb(0, 0, 128),      // -30 ACTIVETITLETEXTBGND
    Rgb(204, 204, 204),  // -29 INACTIVETITLETEXT
    Rgb(255, 255, 255),  // -28 ACTIVETITLETEXT
    Rgb(0, 0, 0),        // -27 OUTPUTTEXT
    Rgb(0, 0, 0),        // -26 WINDOWSTATICTEXT
    Rgb(192, 192, 192),  // -25 SCROLLBAR
    Rgb(0, 128, 128),    // -24 BACKGROUND (the desktop)
    Rgb(0, 0, 128),      // -23 ACTIVETITLE
    Rgb(128, 128, 128),  // -22 INACTIVETITLE
    Rgb(204, 204, 204),  // -21 MENU
    Rgb(255, 255, 255),  // -20 WINDOW
    Rgb(0, 0, 0),        // -19 WINDOWFRAME
    Rgb(0, 0, 0),        // -18 MENUTEXT
    Rgb(0, 0, 0),        // -17 WINDOWTEXT
    Rgb(255, 255, 255),  // -16 TITLETEXT
    Rgb(204, 204, 204),  // -15 ACTIVEBORDER
    Rgb(204, 204, 204),  // -14 INACTIVEBORDER
    Rgb(255, 255, 255),  // -13 APPWORKSPACE
    Rgb(255, 255, 255),  // -12 HELPBACKGROUND
    Rgb(0, 0, 128),      // -11 HELPTEXT
    Rgb(128, 0, 0),      // -10 HELPHILITE
};
static_assert(sizeof(kSystem) / sizeof(kSystem[0]) == SYSCLR_HELPHILITE - SYSCLR_SHADOWHILITEBGND + 1);

ColorTable MakeGreyRamp() {
  ColorTable t;
  for (uint32_t i = 0; i < 256; ++i) t.rgb[i] = Rgb(i, i, i);
  t.count = 256;
  return t;
}

}  // namespace

const ColorTable& ColorTable::GreyRamp() {
  static const ColorTable ramp = MakeGreyRamp();
  return ramp;
}

uint8_t NearestIndex(const ColorTable& table, uint32_t rgb, int limit) {
  int n = std::min(limit, table.count);
  int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
  int best = 0;
  int64_t bestDistance = INT64_MAX;
  for (int i = 0; i < n; ++i) {
    uint32_t e = table.rgb[i];
    int dr = int((e >> 16) & 0xFF) - r, dg = int((e >> 8) & 0xFF) - g, db = int(e & 0xFF) - b;
    int64_t d = int64_t(dr) * dr + int64_t(dg) * dg + int64_t(db) * db;
    if (d < bestDistance) {  // strict: the lowest index wins a tie
      bestDistance = d;
      best = i;
      if (d == 0) break;
    }
  }
  return static_cast<uint8_t>(best);
}

std::optional<ColorValue> Classify(LONG colour) {
  using K = ColorValue::Kind;
  if (colour >= 0 && colour <= 255) return ColorValue{K::Index, static_cast<uint32_t>(colour)};
  if ((static_cast<uint32_t>(colour) >> 24) == PC_RESERVED)
    return ColorValue{K::Rgb, static_cast<uint32_t>(colour) & 0xFFFFFF};
  if (colour >= CLR_PALEGRAY && colour <= CLR_BACKGROUND)
    return ColorValue{K::Rgb, kStandard[CLR_BACKGROUND - colour]};
  if (colour >= SYSCLR_SHADOWHILITEBGND && colour <= SYSCLR_HELPHILITE)
    return ColorValue{K::Rgb, kSystem[colour - SYSCLR_SHADOWHILITEBGND]};
  switch (colour) {
    case CLR_WHITE: return ColorValue{K::Rgb, 0xFFFFFF};
    case CLR_BLACK: return ColorValue{K::Rgb, 0};
    // All bits on or off, whatever the table holds.
    case CLR_TRUE: return ColorValue{K::Bits, 1};
    case CLR_FALSE: return ColorValue{K::Bits, 0};
    default: return std::nullopt;
  }
}

bool IsValidColor(LONG colour) { return colour == CLR_DEFAULT || Classify(colour).has_value(); }

uint32_t ResolveForIndexSurface(const ColorValue& v, const ColorTable& table, uint8_t indexMask) {
  if (v.kind == ColorValue::Kind::Index) return v.value & indexMask;
  if (v.kind == ColorValue::Kind::Bits) return v.value ? indexMask : 0;
  return NearestIndex(table, v.value, int(indexMask) + 1);
}

uint32_t ResolveForRgbSurface(const ColorValue& v, const ColorTable& table) {
  if (v.kind == ColorValue::Kind::Rgb) return v.value;
  if (v.kind == ColorValue::Kind::Bits) return v.value ? 0xFFFFFF : 0;
  return static_cast<int>(v.value) < table.count ? table.rgb[v.value] : 0;
}

}  // namespace pl::gpi
