/*
 * Builds message boxes from a dialog frame, a static text, an icon window and an OK button, and
 * runs them modally on the calling thread. WinMessageBox sizes the frame from its text, records
 * the box, attaches a handler and enters the modal loop; a WM_COMMAND sets the handler's result,
 * which ends that loop. AnswerMessageBox takes the same path by posting the command. The records
 * outlive their boxes and are shared between threads under g_mutex.
 */
#include "platform/dialogs/msgbox.h"

#include <algorithm>
#include <mutex>
#include <sstream>

#include "platform/base/config.h"
#include "platform/controls/pmcontrols.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/dialogs/modal.h"
#include "platform/diag/log.h"
#include "platform/gpi/pmgpi.h"
#include "platform/thread/kernel.h"
#include "platform/win/ihandler.h"
#include "platform/win/window_table.h"

namespace pl::dialogs {

namespace {

std::mutex g_mutex;
std::vector<MessageBoxRecord>& Records() {
  static auto* r = new std::vector<MessageBoxRecord>;
  return *r;
}

// Matches open records only, so if a window handle is used again, the answer stored for an
// earlier, closed box stays as it was.
void Update(HWND hwnd, bool open, ULONG answer) {
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto& r : Records())
    if (r.hwnd == hwnd && r.open) {
      r.open = open;
      r.answer = answer;
    }
}

// Ends the box on a press of one of its buttons.
class BoxHandler : public IHandler {
 public:
  ULONG result = 0;
  Boolean dispatchHandlerEvent(IEvent& e) override {
    if (e.eventId() != WM_COMMAND) return false;
    ULONG id = e.parameter1().number1();
    // Zero means "no answer yet" to the modal loop, so a command with id 0 does not end the box.
    result = id == DID_CANCEL ? MBID_CANCEL : id;
    return true;
  }
};

constexpr int32_t kIconSize = 32;

MRESULT IconProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  HPS hps = WinBeginPaint(hwnd, 0, nullptr);
  ULONG kind = 0;
  {
    pl::desktop::Locked lock;
    // The icon kind travels in bits 4 to 7 of the window's style, the same bits as in the message
    // box flags.
    if (auto w = pl::win::Find(hwnd)) kind = w->style & 0xF0;
  }
  pl::chrome::Fill(hps, {0, 0, kIconSize, kIconSize}, pl::chrome::kFace);
  if (kind == MB_ICONHAND) {
    // A red disc with a white cross.
    for (int y = 0; y < kIconSize; ++y)
      for (int x = 0; x < kIconSize; ++x) {
        // Doubled coordinates put the centre between pixels 15 and 16 without fractions: x = 0
        // gives -31 and x = 31 gives 31. The pixel (0, 15) has 961 + 1 = 962, within the limit of
        // 1016, and is filled; the corner (0, 0) has 1922 and is not.
        int dx = 2 * x - kIconSize + 1, dy = 2 * y - kIconSize + 1;
        if (dx * dx + dy * dy <= kIconSize * kIconSize - 8) pl::chrome::Fill(hps, {x, y, 1, 1}, 0xD01818);
      }
    for (int i = 9; i < kIconSize - 9; ++i) {
      pl::chrome::Fill(hps, {i, i, 2, 2}, 0xFFFFFF);
      pl::chrome::Fill(hps, {i, kIconSize - 2 - i, 2, 2}, 0xFFFFFF);
    }
  } else if (kind == MB_ICONEXCLAMATION) {
    // A yellow triangle with an exclamation mark.
    for (int y = 0; y < kIconSize - 2; ++y) {
      // Rows narrow upwards from the lower edge: y = 0 gives half = 15, a row 30 wide, and y = 28
      // gives half = 1, a row 2 wide.
      int half = (kIconSize - 2 - y) / 2;
      pl::chrome::Fill(hps, {kIconSize / 2 - half, y + 1, 2 * half, 1}, 0xF0C000);
    }
    pl::chrome::Fill(hps, {kIconSize / 2 - 1, 10, 3, 12}, 0x000000);
    pl::chrome::Fill(hps, {kIconSize / 2 - 1, 4, 3, 3}, 0x000000);
  } else if (kind != 0) {
    pl::chrome::Fill(hps, {4, 4, kIconSize - 8, kIconSize - 8}, 0x2050C0);
    pl::chrome::Text(hps, {0, 0, kIconSize, kIconSize}, kind == MB_ICONQUESTION ? "?" : "i", 0xFFFFFF, pl::chrome::Center);
  }
  WinEndPaint(hps);
  return 0;
}

// Splits at newlines. Empty text still gives one empty line, so the box keeps the height of a
// line; a newline at the very end adds none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string line; std::getline(ss, line, '\n');) out.push_back(line);
  if (out.empty()) out.push_back("");
  return out;
}

}  // namespace

std::vector<MessageBoxRecord> MessageBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Returned as a copy made under the lock, so the caller can read it while other threads open and
  // close boxes.
  return Records();
}

void ClearMessageBoxes() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Records().clear();
}

// Turns MBID_CANCEL into DID_CANCEL, which BoxHandler turns back. The result tells whether the
// message was posted, not that the box has closed.
bool AnswerMessageBox(HWND box, ULONG mbid) {
  return WinPostMsg(box, WM_COMMAND, MPFROMSHORT(static_cast<int>(mbid == MBID_CANCEL ? DID_CANCEL : mbid)),
                    MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE)) != 0;
}

// Has to run before a box with an icon is shown, since WinMessageBox creates its icon window from
// this class.
void RegisterMessageBoxClasses() { WinRegisterClass(0, "#pl_icon", IconProc, 0, 0); }

}  // namespace pl::dialogs

using namespace pl::dialogs;

ULONG WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
  auto self = pl::kernel::Current();
  // The modal loop reads the calling thread's queue, so a thread without one cannot show a box.
  if (!self || !self->queue) return MBID_ERROR;
  std::string text = pszText ? pszText : "";
  std::string title;
  if (pszCaption) {
    title = pszCaption;
  } else {
    // Without a title the box takes its owner frame's, or "Message".
    char buf[256] = {0};
    HWND frame = pl::desktop::ContainingFrame(hwndOwner);
    if (frame) WinQueryWindowText(frame, sizeof buf, buf);
    title = buf[0] ? buf : "Message";
  }

  std::vector<std::string> lines = Lines(text);
  int32_t textWidth = 0;
  for (const auto& l : lines) textWidth = std::max(textWidth, pl::chrome::TextWidth(l));
  const bool icon = (flStyle & 0xF0) != 0;
  const int32_t margin = 16, lineHeight = 16, buttonW = 80, buttonH = 26;
  const int32_t contentX = margin + (icon ? kIconSize + 12 : 0);
  const int32_t textHeight = lineHeight * static_cast<int32_t>(lines.size());
  const int32_t clientW = std::max(contentX + textWidth + margin, 2 * margin + buttonW + 40);
  // From the bottom up: margin, button, a gap of 14, the taller of text and icon, margin. One line
  // without an icon gives 16 + 26 + 14 + 16 + 16 = 88; with an icon it is 104.
  const int32_t clientH = margin + buttonH + 14 + std::max(textHeight, icon ? kIconSize : 0) + margin;
  const int32_t border = 4;
  const int32_t frameW = clientW + 2 * border, frameH = clientH + 2 * border + pl::desktop::kTitleBarHeight;
  int32_t dw, dh;
  {
    pl::desktop::Locked lock;
    dw = pl::desktop::S().width;
    dh = pl::desktop::S().height;
  }
  // A frame larger than the desktop starts at 0 instead of at a negative position.
  pl::Rect rect{std::max(0, (dw - frameW) / 2), std::max(0, (dh - frameH) / 2), frameW, frameH};
  HWND box = CreateDialogFrameWindow(HWND_DESKTOP, hwndOwner, FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER, 0, idWindow,
                                     title, rect);
  if (!box) return MBID_ERROR;
  // Positions count from the frame's lower edge. With clientH = 88, textTop is 4 + 88 - 16 = 76
  // and a single line starts at 60, which is 14 above the button's top at 46.
  const int32_t top = border + clientH;
  const int32_t textTop = top - margin;
  HWND label = WinCreateWindow(box, WC_STATIC, text.c_str(), WS_VISIBLE | SS_TEXT | DT_LEFT | DT_TOP, border + contentX,
                               textTop - textHeight, textWidth + 8, textHeight, box, HWND_TOP, 0xFFFE, nullptr, nullptr);
  (void)label;
  if (icon)
    WinCreateWindow(box, "#pl_icon", "", WS_VISIBLE | (flStyle & 0xF0), border + margin, textTop - kIconSize, kIconSize,
                    kIconSize, box, HWND_TOP, 0xFFFD, nullptr, nullptr);
  HWND ok = WinCreateWindow(box, WC_BUTTON, "OK", WS_VISIBLE | BS_PUSHBUTTON | BS_DEFAULT, border + (clientW - buttonW) / 2,
                            border + margin, buttonW, buttonH, box, HWND_TOP, MBID_OK, nullptr, nullptr);
  SetCancelButton(box, MBID_OK);  // an OK-only box: Esc and Close answer OK

  {
    // Recorded before the automatic answer is considered, so those boxes are listed too.
    std::lock_guard<std::mutex> lock(g_mutex);
    Records().push_back({box, title, text, flStyle, hwndOwner, self->tid, true, 0});
  }
  if (pl::config::Get().autoAnswerMessageBoxes) {
    pl::log::Write("message box \"%s\": %s -> OK", title.c_str(), text.c_str());
    Update(box, false, MBID_OK);
    WinDestroyWindow(box);
    return MBID_OK;
  }
  BoxHandler handler;
  handler.handleEventsFor(box);
  WinShowWindow(box, TRUE);
  // Set before RunModalFor, which looks for a tab stop only if the frame itself has the focus.
  WinSetFocus(HWND_DESKTOP, ok);
  RunModalFor(box, hwndOwner, [&] { return handler.result != 0; });
  // The result is still 0 when WM_QUIT ended the loop.
  ULONG result = handler.result ? handler.result : MBID_ERROR;
  Update(box, false, result);
  // The handler lives on this stack frame, so it must be detached before the function returns.
  handler.stopHandlingEventsFor(box);
  WinDestroyWindow(box);
  return result;
}
