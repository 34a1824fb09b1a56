// Statics: text, group boxes, bitmaps and filled rectangles.
//
// Text is drawn in the foreground colour on the background, aligned by its DT_ style, lines
// broken at line feeds; a frame extension may ask for a separator in its top row. A group box
// draws its frame (in PP_BORDERCOLOR when it has one, else etched) with its text cut into the
// top edge. A bitmap static names its bitmap resource in its text ("#700"): it shows the bitmap
// unscaled from its lower-left corner and takes the bitmap's size when made.
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/controls/controls_api.h"
#include "platform/controls/controls_internal.h"
#include "platform/controls/pmcontrols.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/resources/resources.h"
#include "platform/gpi/pmgpi.h"
#include "platform/win/window_table.h"

namespace pl::controls {

namespace {

struct StaticData : ControlData {
  ULONG bitmapId = 0;  // SS_BITMAP: the resource named by the text
};

ULONG KindOf(ULONG style) { return style & 0x1F; }

// "#700" names resource 700; anything else names none.
ULONG BitmapIdOf(const std::string& text) {
  if (text.size() < 2 || text[0] != '#') return 0;
  char* end = nullptr;
  unsigned long v = std::strtoul(text.c_str() + 1, &end, 10);
  return end && *end == 0 && v <= 0xFFFFFFFFul ? static_cast<ULONG>(v) : 0;
}

void PaintText(HPS hps, const pl::Rect& r, const std::string& text, ULONG style, uint32_t fg) {
  pl::chrome::Align align = (style & DT_CENTER) ? pl::chrome::Center : (style & DT_RIGHT) ? pl::chrome::Right : pl::chrome::Left;
  std::vector<std::string> lines;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line, '\n');) lines.push_back(line);
  if (lines.empty()) lines.push_back("");
  int32_t total = kLineHeight * static_cast<int32_t>(lines.size());
  int32_t top = r.cy;  // DT_TOP
  if (lines.size() == 1 || (style & DT_VCENTER)) top = (r.cy + total) / 2;
  else if (style & DT_BOTTOM) top = total;
  for (size_t i = 0; i < lines.size(); ++i) {
    pl::Rect lr{2, top - kLineHeight * static_cast<int32_t>(i + 1), r.cx - 4, kLineHeight};
    pl::chrome::Text(hps, lr, lines[i], fg, align, (style & DT_MNEMONIC) != 0);
  }
}

void PaintGroupBox(HWND hwnd, HPS hps, const pl::Rect& r, const std::string& text, bool enabled) {
  const int32_t edge = r.cy - kLineHeight / 2;  // the top edge runs through the text's middle
  const bool own = WinQueryPresParam(hwnd, PP_BORDERCOLOR, PP_BORDERCOLORINDEX, nullptr, 0, nullptr, QPF_NOINHERIT) != 0;
  pl::Rect frame{0, 0, r.cx, std::max(0, edge + 1)};
  if (own) {
    pl::chrome::Frame(hps, frame, PresColor(hwnd, PP_BORDERCOLOR, PP_BORDERCOLORINDEX, Inherit::No, 0));
  } else {
    // Etched: a shadow line with a light line inside it.
    pl::chrome::Frame(hps, {0, 1, frame.cx - 1, frame.cy - 1}, pl::chrome::kShadow);
    pl::chrome::Frame(hps, {1, 0, frame.cx - 1, frame.cy - 1}, pl::chrome::kLight);
  }
  if (text.empty()) return;
  int32_t width = std::min(pl::chrome::TextWidth(text, true) + 6, std::max(0, r.cx - 12));
  pl::Rect label{6, r.cy - kLineHeight, width, kLineHeight};
  pl::chrome::Fill(hps, label, DialogBackground(hwnd));
  pl::chrome::Text(hps, {label.x + 3, label.y, label.cx - 3, label.cy}, text, ForegroundColor(hwnd, enabled),
                   pl::chrome::Left, true);
}

// Draws the bitmap through a memory surface, so its colour table maps its indices.
void PaintBitmap(HPS target, const pl::res::Bitmap& bm) {
  HDC hdc = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, 0);
  SIZEL page{0, 0};
  HPS hps = hdc ? GpiCreatePS(0, hdc, &page, PU_PELS | GPIA_ASSOC | GPIT_MICRO) : 0;
  if (!hps) {
    if (hdc) DevCloseDC(hdc);
    return;
  }
  BITMAPINFOHEADER2 header{};
  header.cbFix = sizeof header;
  header.cx = static_cast<ULONG>(bm.width);
  header.cy = static_cast<ULONG>(bm.height);
  header.cPlanes = 1;
  header.cBitCount = 8;
  auto info = std::make_unique<BITMAPINFO2>();
  *info = {};
  info->cbFix = sizeof header;
  info->cx = header.cx;
  info->cy = header.cy;
  info->cPlanes = 1;
  info->cBitCount = 8;
  info->cclrUsed = 256;
  for (size_t i = 0; i < bm.colors.size() && i < 256; ++i)
    info->argbColor[i] = RGB2{BYTE(bm.colors[i]), BYTE(bm.colors[i] >> 8), BYTE(bm.colors[i] >> 16), 0};
  // The bitmap calls take rows padded to 4 bytes.
  const size_t stride = (size_t(bm.width) + 3) & ~size_t(3);
  std::vector<BYTE> rows(stride * size_t(bm.height), 0);
  for (int32_t y = 0; y < bm.height; ++y)
    std::copy_n(bm.pels.begin() + ptrdiff_t(y) * bm.width, bm.width, rows.begin() + ptrdiff_t(size_t(y) * stride));
  HBITMAP hbm = GpiCreateBitmap(hps, &header, CBM_INIT, rows.data(), info.get());
  if (hbm && GpiSetBitmap(hps, hbm) != HBM_ERROR) {
    POINTL pts[3] = {{0, 0}, {bm.width, bm.height}, {0, 0}};
    GpiBitBlt(target, hps, 3, pts, ROP_SRCCOPY, BBO_IGNORE);
    GpiSetBitmap(hps, 0);
  }
  if (hbm) GpiDeleteBitmap(hbm);
  GpiDestroyPS(hps);
  DevCloseDC(hdc);
}

void PaintStatic(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  pl::Rect r;
  std::string text;
  ULONG style = 0, bitmapId = 0;
  bool enabled = true, separator = false;
  {
    desktop::Locked lock;
    auto w = win::Find(hwnd);
    if (!w) {
      WinEndPaint(hps);
      return;
    }
    r = {0, 0, w->rect.cx, w->rect.cy};
    text = w->text;
    style = w->style;
    enabled = w->enabled;
    separator = w->separatorTop;
    if (auto* d = DataOf<StaticData>(*w)) bitmapId = d->bitmapId;
  }
  uint32_t bg = DialogBackground(hwnd);
  uint32_t fg = ForegroundColor(hwnd, enabled);
  pl::chrome::Fill(hps, r, bg);
  if (separator) pl::chrome::Line(hps, 0, r.cy - 1, r.cx - 1, r.cy - 1, pl::chrome::kShadow);
  switch (KindOf(style)) {
    case 0:
    case SS_TEXT:
      PaintText(hps, r, text, style, fg);
      break;
    case SS_GROUPBOX:
      PaintGroupBox(hwnd, hps, r, text, enabled);
      break;
    case SS_BITMAP:
      if (auto bm = pl::res::FindBitmap(bitmapId)) PaintBitmap(hps, *bm);
      break;
    case SS_FGNDRECT:
      pl::chrome::Fill(hps, r, fg);
      break;
  }
  WinEndPaint(hps);
}

// A bitmap static takes its bitmap's size, keeping its lower-left corner.
void SizeToBitmap(HWND hwnd) {
  LONG cx = 0, cy = 0;
  {
    desktop::Locked lock;
    auto w = win::Find(hwnd);
    auto* d = w ? DataOf<StaticData>(*w) : nullptr;
    if (!d || KindOf(w->style) != SS_BITMAP) return;
    d->bitmapId = BitmapIdOf(w->text);
    auto bm = pl::res::FindBitmap(d->bitmapId);
    if (!bm) return;
    cx = bm->width;
    cy = bm->height;
  }
  WinSetWindowPos(hwnd, 0, 0, 0, cx, cy, SWP_SIZE);
}

MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // A click on a label goes to the window behind it, as in PM: no mouse or key hooks.
  static const ControlHooks hooks = [] {
    ControlHooks h;
    h.create = [](HWND label, MPARAM) {
      AttachData(label, [](win::Window&) { return std::make_unique<StaticData>(); });
      SizeToBitmap(label);
    };
    h.paint = PaintStatic;
    return h;
  }();
  return ControlProc(hooks, hwnd, msg, mp1, mp2);
}

}  // namespace

void RegisterStaticClass() { WinRegisterClass(0, WC_STATIC, StaticProc, 0, 0); }

}  // namespace pl::controls
