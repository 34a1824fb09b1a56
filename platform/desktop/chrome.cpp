/*
 * Draws simple shapes and texts by turning rectangles and RGB values into Gpi and Win calls. Frame
 * and Bevel are built from Line, which leaves its colour, line type and position set in the
 * presentation space.
 */
#include "platform/desktop/chrome.h"

#include "platform/gpi/pmgpi.h"
#include "platform/gpi/text.h"

namespace pl::chrome {

namespace {
// Whatever stood in the top byte is replaced by 1: 0x000080 becomes 0x01000080.
LONG Rgb(uint32_t rgb) { return static_cast<LONG>(0x01000000u | (rgb & 0xFFFFFF)); }
}  // namespace

void Fill(HPS hps, const pl::Rect& r, uint32_t rgb) {
  if (r.empty()) return;
  RECTL rc = r.toRectl();
  WinFillRect(hps, &rc, Rgb(rgb));
}

void Line(HPS hps, int32_t x0, int32_t y0, int32_t x1, int32_t y1, uint32_t rgb) {
  GpiSetColor(hps, Rgb(rgb));
  GpiSetLineType(hps, LINETYPE_SOLID);
  POINTL a{x0, y0}, b{x1, y1};
  GpiMove(hps, &a);
  GpiLine(hps, &b);
}

void Frame(HPS hps, const pl::Rect& r, uint32_t rgb) {
  if (r.empty()) return;
  // right() and top() lie one past the rectangle, so the outline runs at - 1 to stay inside it.
  Line(hps, r.x, r.y, r.right() - 1, r.y, rgb);
  Line(hps, r.right() - 1, r.y, r.right() - 1, r.top() - 1, rgb);
  Line(hps, r.right() - 1, r.top() - 1, r.x, r.top() - 1, rgb);
  Line(hps, r.x, r.top() - 1, r.x, r.y, rgb);
}

void Bevel(HPS hps, const pl::Rect& r, bool raised, int32_t width) {
  uint32_t tl = raised ? kLight : kShadow;
  uint32_t br = raised ? kDark : kLight;
  // Each ring lies one pel inside the last, stopping when nothing is left. Bottom and right are
  // drawn last and so own the corners they share with the other edges.
  for (int32_t i = 0; i < width; ++i) {
    pl::Rect e{r.x + i, r.y + i, r.cx - 2 * i, r.cy - 2 * i};
    if (e.empty()) break;
    Line(hps, e.x, e.top() - 1, e.right() - 1, e.top() - 1, tl);  // top
    Line(hps, e.x, e.y, e.x, e.top() - 1, tl);                    // left
    Line(hps, e.x, e.y, e.right() - 1, e.y, br);                  // bottom
    Line(hps, e.right() - 1, e.y, e.right() - 1, e.top() - 1, br);  // right
  }
}

void Text(HPS hps, const pl::Rect& r, const std::string& text, uint32_t rgb, Align align, bool mnemonic) {
  if (text.empty() || r.empty()) return;
  RECTL rc = r.toRectl();
  ULONG flags = DT_VCENTER | (align == Center ? DT_CENTER : align == Right ? DT_RIGHT : DT_LEFT);
  if (mnemonic) flags |= DT_MNEMONIC;
  WinDrawText(hps, static_cast<LONG>(text.size()), const_cast<char*>(text.c_str()), &rc, Rgb(rgb), 0, flags);
}

int32_t TextWidth(const std::string& text, bool mnemonic) {
  if (!mnemonic) return pl::gpi::TextWidth(text.data(), text.size());
  std::string shown;
  // The marks are not drawn, so they are not measured: "~Open" is as wide as "Open".
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != '~') shown += text[i];
  return pl::gpi::TextWidth(shown.data(), shown.size());
}

}  // namespace pl::chrome
