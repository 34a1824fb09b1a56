// Static text: its text in the foreground colour on its background, aligned by its DT_ style;
// lines break at line feeds. A frame extension may ask for a separator in its top row.
#include <sstream>

#include "platform/controls/pmcontrols.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/gpi/pmgpi.h"
#include "platform/win/window_table.h"

namespace {

uint32_t Color(HWND hwnd, ULONG id, uint32_t fallback) {
  ULONG v = 0;
  return WinQueryPresParam(hwnd, id, 0, nullptr, sizeof v, &v, 0) ? v : fallback;
}

void PaintStatic(HWND hwnd) {
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  pl::Rect r;
  std::string text;
  ULONG style = 0;
  bool enabled = true, separator = false;
  {
    pl::desktop::Locked lock;
    auto w = pl::win::Find(hwnd);
    if (!w) return;
    r = {0, 0, w->rect.cx, w->rect.cy};
    text = w->text;
    style = w->style;
    enabled = w->enabled;
    separator = w->separatorTop;
  }
  uint32_t bg = Color(hwnd, PP_BACKGROUNDCOLOR, pl::chrome::kFace);
  uint32_t fg = enabled ? Color(hwnd, PP_FOREGROUNDCOLOR, pl::chrome::kText) : pl::chrome::kDisabledText;
  pl::chrome::Fill(hps, r, bg);
  if (separator) pl::chrome::Line(hps, 0, r.cy - 1, r.cx - 1, r.cy - 1, pl::chrome::kShadow);
  ULONG kind = style & 0x1F;
  if (kind == SS_TEXT || kind == 0) {
    pl::chrome::Align align = (style & DT_CENTER) ? pl::chrome::Center : (style & DT_RIGHT) ? pl::chrome::Right : pl::chrome::Left;
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line, '\n');) lines.push_back(line);
    if (lines.empty()) lines.push_back("");
    const int32_t lineHeight = 16;
    int32_t total = lineHeight * static_cast<int32_t>(lines.size());
    int32_t top = r.cy;  // DT_TOP
    if (lines.size() == 1 || (style & DT_VCENTER)) top = (r.cy + total) / 2;
    else if (style & DT_BOTTOM) top = total;
    for (size_t i = 0; i < lines.size(); ++i) {
      pl::Rect lr{2, top - lineHeight * static_cast<int32_t>(i + 1), r.cx - 4, lineHeight};
      pl::chrome::Text(hps, lr, lines[i], fg, align, (style & DT_MNEMONIC) != 0);
    }
  } else if (kind == SS_FGNDRECT) {
    pl::chrome::Fill(hps, r, fg);
  }
  WinEndPaint(hps);
}

MRESULT StaticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_PAINT:
      PaintStatic(hwnd);
      return 0;
    case WM_BUTTON1DOWN:
    case WM_BUTTON2DOWN:
      // A click on a label goes to the window behind it, as in PM.
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

namespace pl::controls {
void RegisterStaticClass() { WinRegisterClass(0, WC_STATIC, StaticProc, 0, 0); }
}  // namespace pl::controls
