/*
 * Wraps a WC_BUTTON window as a push button. Text, clicks and the default state go through window
 * and button calls, while the help state is a style bit that the two helpers change and read
 * directly in the window table under the desktop lock.
 */
#include "platform/controls/ipushbutton.h"

#include "platform/controls/controls_api.h"
#include "platform/controls/wrapper_support.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/win/window_table.h"

namespace {

// Sets or clears style bits of a window under the desktop lock, and repaints it.
void SetStyleBits(HWND hwnd, ULONG bits, bool on) {
  // Held to the end, so that the lookup and the read-change-write of the style form one step for
  // others who take the lock.
  pl::desktop::Locked lock;
  auto w = pl::win::Find(hwnd);
  if (!w) return;
  ULONG style = on ? (w->style | bits) : (w->style & ~bits);
  // Nothing changed, so no repaint is requested; enabling help twice invalidates the window once.
  if (style == w->style) return;
  w->style = style;
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

bool HasStyleBits(HWND hwnd, ULONG bits) {
  pl::desktop::Locked lock;
  auto w = pl::win::Find(hwnd);
  // All requested bits must be set: style 1 with bits 3 gives false. A missing window gives false
  // too.
  return w && (w->style & bits) == bits;
}

}  // namespace

IPushButton::IPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, unsigned long style) {
  create(id, parent, owner, WC_BUTTON, "", pl::controls::wrappers::WithKind(style, BS_PUSHBUTTON), rect);
}

IPushButton::IPushButton(unsigned long id, IWindow* parentDialog) : IControl(id, parentDialog, WC_BUTTON) {}

IPushButton& IPushButton::setText(const IString& text) {
  WinSetWindowText(handle(), text);
  return *this;
}

IPushButton& IPushButton::click() {
  pl::controls::button::Click(handle());
  return *this;
}

IPushButton& IPushButton::enableDefault(bool on) {
  pl::controls::button::SetDefault(handle(), on);
  return *this;
}

bool IPushButton::isDefault() const { return pl::controls::button::IsDefault(handle()); }

IPushButton& IPushButton::enableHelp(bool on) {
  SetStyleBits(handle(), BS_HELP, on);
  return *this;
}

bool IPushButton::isHelp() const { return HasStyleBits(handle(), BS_HELP); }
