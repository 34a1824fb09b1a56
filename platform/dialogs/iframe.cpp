/*
 * Creates and drives frame windows, object windows, static texts and the menu bar wrapper through
 * Win calls and the desktop layer. The frame constructors that take an id meet in create(), which
 * picks a template dialog, a dialog frame or a standard frame and passes the new handle to
 * startHandlingEventsFor(). After that the frame methods work on handle() and read window state
 * back from the system. Only the modal state is kept here: showModally() waits on dismissed_, and
 * dismiss() sets it together with result_.
 */
#include "platform/dialogs/iframe.h"

#include "platform/controls/pmcontrols.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/modal.h"
#include "platform/resources/resources.h"
#include "platform/gpi/pmgpi.h"
#include "platform/menus/pmmenu.h"
#include "platform/diag/iexception.h"
#include "platform/thread/kernel.h"
#include "platform/win/window_table.h"

const IFrameWindow::Style IFrameWindow::noStyle{0, 0};
const IFrameWindow::Style IFrameWindow::titleBar{FCF_TITLEBAR, 0};
const IFrameWindow::Style IFrameWindow::systemMenu{FCF_SYSMENU, 0};
const IFrameWindow::Style IFrameWindow::minimizeButton{FCF_MINBUTTON, 0};
const IFrameWindow::Style IFrameWindow::maximizeButton{FCF_MAXBUTTON, 0};
const IFrameWindow::Style IFrameWindow::sizingBorder{FCF_SIZEBORDER, 0};
const IFrameWindow::Style IFrameWindow::dialogBorder{FCF_DLGBORDER, 0};
const IFrameWindow::Style IFrameWindow::border{FCF_BORDER, 0};
const IFrameWindow::Style IFrameWindow::menuBar{FCF_MENU, 0};
const IFrameWindow::Style IFrameWindow::visible{0, WS_VISIBLE};
// Carries neither a frame flag nor a window style, only bit 1 of the extra part. The constructors
// test that bit with extra() & 1 to ask create() for a dialog frame.
const IFrameWindow::Style IFrameWindow::dialogBackground{0, 0, 1};
const IFrameWindow::Style IFrameWindow::shellPosition{FCF_SHELLPOSITION, 0};
const IFrameWindow::Style IFrameWindow::windowList{FCF_TASKLIST, 0};
const IFrameWindow::Style IFrameWindow::noMoveWithOwner{FCF_NOMOVEWITHOWNER, 0};
const IFrameWindow::Style IFrameWindow::accelerator{FCF_ACCELTABLE, 0};
const IFrameWindow::Style IFrameWindow::minimizedIcon{0, 0};
const IFrameWindow::Style IFrameWindow::classDefaultStyle{0, 0};

// Leaves out visible and menuBar, so a caller who wants either combines it with this set.
IFrameWindow::Style IFrameWindow::defaultStyle() {
  return titleBar | systemMenu | minimizeButton | maximizeButton | sizingBorder | shellPosition | windowList;
}

// Makes no window; the derived class has to supply one before the methods that use handle() make
// sense.
IFrameWindow::IFrameWindow() = default;

IFrameWindow::IFrameWindow(const IResourceId& id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                           const Style& style, const char* title) {
  create(id, parent ? static_cast<HWND>(parent->handle()) : HWND_DESKTOP, owner ? static_cast<HWND>(owner->handle()) : 0,
         rect, style, title, style.extra() & 1);
}

// The empty rectangle makes create() choose the position, and the null title makes it look for a
// string resource.
IFrameWindow::IFrameWindow(const IResourceId& id, IWindow* owner) {
  create(id, HWND_DESKTOP, owner ? static_cast<HWND>(owner->handle()) : 0, IRectangle(), defaultStyle(), nullptr,
         false);
}

IFrameWindow::IFrameWindow(const IResourceId& id, const Style& style) {
  create(id, HWND_DESKTOP, 0, IRectangle(), style, nullptr, style.extra() & 1);
}

IFrameWindow::IFrameWindow(const char* title, const IResourceId& id, const Style& style) {
  create(id, HWND_DESKTOP, 0, IRectangle(), style, title, style.extra() & 1);
}

// Needs a message queue on the calling thread. Each failure throws out of the constructor, so no
// frame object without a window results.
void IFrameWindow::create(const IResourceId& id, HWND parent, HWND owner, const IRectangle& rect, const Style& style,
                          const char* title, bool dialog) {
  auto self = pl::kernel::Current();
  if (!self || !self->queue) ITHROW(IInvalidRequest("A window needs its thread's message queue"));
  // A registered template wins even when dialog is false; only the parent, owner, id and title
  // reach it.
  if (pl::dialogs::FindDialogTemplate(static_cast<ULONG>(id.id()))) {
    HWND dialogFrame = pl::dialogs::CreateDialogFrame(parent, owner, static_cast<ULONG>(id.id()), title);
    if (!dialogFrame) ITHROW(IInvalidRequest("The dialog could not be made from its template"));
    startHandlingEventsFor(dialogFrame);
    return;
  }
  std::string text;
  // An empty but non-null title counts as given and stops the lookup. A missing string resource is
  // not an error.
  if (title) text = title;
  else pl::res::FindString(id.id(), text);  // the title from the string of the frame's id
  pl::Rect r = rect.asRect();
  if (r.empty()) {
    // The shell's place for a new frame: a cascade inside the parent.
    LONG cx = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), cy = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
    // Derived from the screen size alone: 1024 by 768 gives 128, 96, 768 and 576.
    r = {cx / 8, cy / 8, cx * 3 / 4, cy * 3 / 4};
  }
  const ULONG flags = static_cast<ULONG>(style.frameFlags()), windowStyle = static_cast<ULONG>(style.windowStyle());
  HWND hwnd = dialog ? pl::dialogs::CreateDialogFrameWindow(parent, owner, flags, windowStyle, static_cast<ULONG>(id.id()), text, r)
                     : pl::desktop::CreateFrame(parent, owner, flags, windowStyle, static_cast<ULONG>(id.id()), text, r);
  if (!hwnd) ITHROW(IInvalidRequest("The frame window could not be created"));
  startHandlingEventsFor(hwnd);
}

IFrameWindow::~IFrameWindow() = default;

IFrameWindow& IFrameWindow::addExtension(IWindow* extension, Location location, unsigned long height,
                                         SeparatorType separator) {
  if (extension)
    pl::desktop::AddFrameExtension(handle(), extension->handle(), location != aboveClient, static_cast<int32_t>(height),
                                   separator != none);
  return *this;
}

// A null argument keeps the present client. The window's own id is replaced by FID_CLIENT, so
// afterwards it can no longer be found under its former id.
IFrameWindow& IFrameWindow::setClient(IWindow* c) {
  if (!c) return *this;
  {
    // The lock covers both lookups and the use of what they return. The id is changed first so
    // that FormatFrame() already finds the new client marked; repainting is requested after the
    // lock is released.
    pl::desktop::Locked lock;
    if (auto w = pl::win::Find(c->handle())) w->id = FID_CLIENT;
    if (auto f = pl::win::Find(handle())) pl::desktop::FormatFrame(*f);
  }
  WinInvalidateRect(handle(), nullptr, TRUE);
  return *this;
}

IWindow* IFrameWindow::client() const { return windowWithHandle(WinWindowFromID(handle(), FID_CLIENT)); }

// The zeros are placeholders, since neither SWP_MOVE nor SWP_SIZE is set. Unlike minimize() and
// restore(), this also raises the frame to the top.
IFrameWindow& IFrameWindow::maximize() {
  WinSetWindowPos(handle(), HWND_TOP, 0, 0, 0, 0, SWP_MAXIMIZE | SWP_ZORDER);
  return *this;
}

IFrameWindow& IFrameWindow::minimize() {
  WinSetWindowPos(handle(), 0, 0, 0, 0, 0, SWP_MINIMIZE);
  return *this;
}

IFrameWindow& IFrameWindow::restore() {
  WinSetWindowPos(handle(), 0, 0, 0, 0, 0, SWP_RESTORE);
  return *this;
}

bool IFrameWindow::isMinimized() const {
  SWP swp;
  // swp is uninitialized until the query succeeds, so the flag is tested second; a failed query
  // reads as not minimized.
  return WinQueryWindowPos(handle(), &swp) && (swp.fl & SWP_MINIMIZE);
}

bool IFrameWindow::isMaximized() const {
  SWP swp;
  return WinQueryWindowPos(handle(), &swp) && (swp.fl & SWP_MAXIMIZE);
}

IFrameWindow& IFrameWindow::beginFlashing() {
  WinFlashWindow(handle(), TRUE);
  return *this;
}

IFrameWindow& IFrameWindow::endFlashing() {
  WinFlashWindow(handle(), FALSE);
  return *this;
}

bool IFrameWindow::isFlashing() const { return pl::desktop::IsFlashing(handle()); }

IFrameWindow& IFrameWindow::setText(const IString& title) {
  WinSetWindowText(handle(), title);
  return *this;
}

IString IFrameWindow::text() const {
  LONG n = WinQueryWindowTextLength(handle());
  // One extra byte holds the terminator the call writes, and resize() drops it again: a title of 5
  // characters uses a buffer of 6.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  WinQueryWindowText(handle(), n + 1, s.data());
  s.resize(static_cast<size_t>(n));
  return IString(s);
}

IRectangle IFrameWindow::frameRectFor(const IRectangle& clientRect) const {
  RECTL r = clientRect.asRECTL();
  // FALSE means the rectangle passed in is a client area to be turned into a frame, in place;
  // clientRectFor() passes TRUE for the reverse.
  WinCalcFrameRect(handle(), &r, FALSE);
  return {r.xLeft, r.yBottom, r.xRight, r.yTop};
}

IRectangle IFrameWindow::clientRectFor(const IRectangle& frameRect) const {
  RECTL r = frameRect.asRECTL();
  WinCalcFrameRect(handle(), &r, TRUE);
  return {r.xLeft, r.yBottom, r.xRight, r.yTop};
}

IFrameWindow& IFrameWindow::moveSizeToClient(const IRectangle& clientRect) {
  moveSizeTo(frameRectFor(clientRect));
  return *this;
}

// The object must outlive the nested loop, because the condition and the lines after it use its
// members. If the window goes away without dismiss(), the value returned is whatever result_ held
// before, initially 0.
unsigned long IFrameWindow::showModally() {
  modal_ = true;
  // Cleared before show(), so an earlier dismissal cannot end this run at once and one made while
  // showing is not lost.
  dismissed_ = false;
  HWND owner = WinQueryWindow(handle(), QW_OWNER);
  show();
  pl::dialogs::RunModalFor(handle(), owner, [this] { return dismissed_ || !isValid(); });
  modal_ = false;
  return result_;
}

// Hides the window without destroying it, so the same frame can be shown modally again. The loop
// ends when its condition is next tested.
IFrameWindow& IFrameWindow::dismiss(unsigned long result) {
  result_ = result;
  dismissed_ = true;
  hide();
  return *this;
}

IObjectWindow::IObjectWindow() {
  // HWND_OBJECT as parent keeps the window off the screen, so it needs no size, style or owner.
  HWND hwnd = WinCreateWindow(HWND_OBJECT, "#pl_object", "", 0, 0, 0, 0, 0, 0, HWND_BOTTOM, 0, nullptr, nullptr);
  if (!hwnd) ITHROW(IInvalidRequest("An object window needs its thread's message queue"));
  startHandlingEventsFor(hwnd);
}

IObjectWindow::~IObjectWindow() = default;

const unsigned long IStaticText::defaultStyle = WS_VISIBLE | SS_TEXT | DT_LEFT | DT_VCENTER;

// Without an owner the parent takes that role, and without a parent the desktop does. The text
// starts empty.
IStaticText::IStaticText(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, unsigned long style) {
  HWND p = parent ? static_cast<HWND>(parent->handle()) : HWND_DESKTOP;
  HWND o = owner ? static_cast<HWND>(owner->handle()) : p;
  // Zero selects the default style; any other value replaces it whole, so it must include
  // WS_VISIBLE if the text is to show.
  ULONG s = static_cast<ULONG>(style ? style : defaultStyle);
  HWND hwnd = WinCreateWindow(p, WC_STATIC, "", s, static_cast<LONG>(rect.left()), static_cast<LONG>(rect.bottom()),
                              static_cast<LONG>(rect.width()), static_cast<LONG>(rect.height()), o, HWND_TOP,
                              static_cast<ULONG>(id), nullptr, nullptr);
  if (!hwnd) ITHROW(IInvalidRequest("The static text control could not be created"));
  startHandlingEventsFor(hwnd);
}

// Wraps a window that already exists. A null dialog gives handle 0 and ends in the same exception
// as an unknown id.
IStaticText::IStaticText(unsigned long id, IWindow* dialog)
    : IWindow(dialog ? WinWindowFromID(dialog->handle(), static_cast<ULONG>(id)) : HWND(0)) {
  if (!handle().isValid()) ITHROW(IInvalidRequest("The dialog has no static text of that id"));
}

IStaticText& IStaticText::setText(const IString& text) {
  WinSetWindowText(handle(), text);
  return *this;
}

IString IStaticText::text() const {
  LONG n = WinQueryWindowTextLength(handle());
  std::string s(static_cast<size_t>(n) + 1, '\0');
  WinQueryWindowText(handle(), n + 1, s.data());
  s.resize(static_cast<size_t>(n));
  return IString(s);
}

// Relies on the order of the Alignment values, three per row from top to bottom: centerRight is 5,
// so 5 % 3 = 2 picks DT_RIGHT and 5 / 3 = 1 picks DT_VCENTER.
IStaticText& IStaticText::setAlignment(Alignment a) {
  static constexpr ULONG kHorizontal[] = {DT_LEFT, DT_CENTER, DT_RIGHT};
  static constexpr ULONG kVertical[] = {DT_TOP, DT_VCENTER, DT_BOTTOM};
  pl::desktop::Locked lock;
  if (auto w = pl::win::Find(handle())) {
    // The old alignment bits are cleared first, or they would combine with the new ones. DT_LEFT
    // and DT_TOP are zero and need no clearing.
    w->style = (w->style & ~ULONG(DT_CENTER | DT_RIGHT | DT_VCENTER | DT_BOTTOM)) | kHorizontal[a % 3] | kVertical[a / 3];
    pl::desktop::InvalidateWindow(*w, nullptr, false);
  }
  return *this;
}

// The menu is looked up once, here; a null frame or one without a menu leaves the handle 0.
IMenuBar::IMenuBar(IFrameWindow* frame) : hwnd_(frame ? WinWindowFromID(frame->handle(), FID_MENU) : 0) {}

IMenuBar& IMenuBar::enableItem(unsigned long id, bool enable) {
  // Item ids are 16 bits wide, so a larger id would be cut to its low half.
  pl::menus::SetItemEnabled(hwnd_, static_cast<USHORT>(id), enable);
  return *this;
}

bool IMenuBar::isItemEnabled(unsigned long id) const { return pl::menus::IsItemEnabled(hwnd_, static_cast<USHORT>(id)); }
