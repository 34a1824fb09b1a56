// The window tree, visible regions, invalidation and the paint cycle.
#include <algorithm>
#include <cstring>

#include "platform/base/config.h"
#include "platform/base/pels.h"
#include "platform/clock/clock.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/help_instance.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/diag/log.h"
#include "platform/gpi/window_surface.h"
#include "platform/thread/kernel.h"
#include "platform/win/window_table.h"

namespace pl::desktop {

namespace {

// Counts the nested Locked objects of this thread; only the end of the outermost one runs the
// deferred calls and tells the presenter.
thread_local int t_lockDepth = 0;
thread_local std::vector<std::function<void()>> t_deferred;

// Takes the mutex directly, not through Locked: while damage is pending, the end of a Locked would
// call this function again without end. The presenter is called after the release so that it does
// not run under the lock.
void NotifyPresenter() {
  Presenter* presenter;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    presenter = S().presenter;
  }
  if (presenter) presenter->damaged();
}

// The graphics module draws into windows through this.
class Provider : public gpi::WindowSurfaceProvider {
 public:
  std::recursive_mutex& lock() override { return Lock(); }
  // Hands out a raw pointer into the framebuffer, good only while lock() is held, because
  // ResetForSession may reallocate it. A handle without a window yields false.
  bool describe(HWND hwnd, gpi::WindowSurface& out) override {
    auto w = win::Find(hwnd);
    if (!w) return false;
    State& s = S();
    out.pixels = s.framebuffer.data();
    out.stride = s.width;
    out.width = s.width;
    out.height = s.height;
    POINTL o = DesktopOrigin(*w);
    out.originX = o.x;
    out.originY = o.y;
    out.visible = VisibleRegion(*w);
    return true;
  }
  void damage(const pl::Rect& r) override { AddDamage(r); }
};

// Never destroyed: a layer thread may still draw while the process's statics go.
Provider& TheProvider() {
  static auto* p = new Provider;
  return *p;
}

}  // namespace

// Allocated on first use and never freed, so threads still running while statics are destroyed
// keep a valid state.
State& S() {
  static auto* s = new State;
  return *s;
}

Locked::Locked() : lock_(Lock()) { ++t_lockDepth; }

Locked::~Locked() {
  if (--t_lockDepth == 0) {
    // Read while the lock is still held. The unlock must come before RunDeferred, since deferred
    // calls send messages whose handlers may take other locks or wait for another thread.
    bool damaged = !S().damage.empty();
    lock_.unlock();
    RunDeferred();
    if (damaged) NotifyPresenter();
  }
}

// The call runs when this thread's outermost Locked ends; queued without one, it waits for the
// next.
void Defer(std::function<void()> fn) { t_deferred.push_back(std::move(fn)); }

void RunDeferred() {
  while (!t_deferred.empty()) {
    // The batch is moved out first because a function may defer more, or end a Locked of its own
    // and so re-enter this loop. The outer loop goes on until nothing is queued.
    auto fns = std::move(t_deferred);
    t_deferred.clear();
    for (auto& f : fns) f();
  }
}

// For a window of the calling thread the message is sent, but only after the lock is gone; for
// another thread's window it is posted. The handle is captured rather than the window, which may
// be destroyed before the call runs.
void Notify(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto w = win::Find(hwnd);
  if (!w) return;
  auto* self = kernel::CurrentRaw();
  if (self && self->tid == w->tid) {
    Defer([=] { WinSendMsg(hwnd, msg, mp1, mp2); });
  } else {
    WinPostMsg(hwnd, msg, mp1, mp2);  // never wait for another thread
  }
}

// The list is in front-to-back order, the topmost window first. The pointer leads into the live
// list, so it must not be kept after the lock is released or the parent destroyed.
std::vector<HWND>* ChildrenOf(HWND parent) {
  if (parent == HWND_DESKTOP) return &S().topLevel;
  auto p = win::Find(parent);
  return p ? &p->children : nullptr;
}

bool IsFrame(const win::Window& w) { return w.className == "#1"; }

static bool IsFrameControlId(ULONG id) { return id >= 0x8002 && id <= 0x8007; }

// The place of HWND_TOP among the siblings: normally 0, but inside a frame a window that is not a
// frame control goes behind the leading run of controls. With siblings 0x8002, 0x8005 and 5 the
// answer is 2.
size_t TopIndexFor(HWND parent, HWND hwnd) {
  auto p = win::Find(parent);
  std::vector<HWND>* siblings = ChildrenOf(parent);
  auto self = win::Find(hwnd);
  if (!p || !siblings || !IsFrame(*p) || !self || IsFrameControlId(self->id)) return 0;
  size_t i = 0;
  while (i < siblings->size()) {
    auto s = win::Find((*siblings)[i]);
    if (!s || !IsFrameControlId(s->id)) break;
    ++i;
  }
  return i;
}

// Each rectangle is relative to its parent, so the positions add up along the chain: a child at
// (10, 5) in a window at (100, 50) has its origin at (110, 55).
POINTL DesktopOrigin(const win::Window& w) {
  POINTL o{w.rect.x, w.rect.y};
  HWND p = w.parent;
  while (p != HWND_DESKTOP && p != HWND_OBJECT && p != 0) {
    auto pw = win::Find(p);
    if (!pw) break;
    o.x += pw->rect.x;
    o.y += pw->rect.y;
    p = pw->parent;
  }
  return o;
}

pl::Rect DesktopRect(const win::Window& w) {
  POINTL o = DesktopOrigin(w);
  return {o.x, o.y, w.rect.cx, w.rect.cy};
}

// Every ancestor must be visible and not minimized. The window's own minimized state does not
// count, so a minimized window still occupies its area while its children do not show.
bool IsShowingTree(const win::Window& w) {
  if (w.parent == HWND_OBJECT || !w.visible) return false;
  HWND p = w.parent;
  while (p != HWND_DESKTOP) {
    auto pw = win::Find(p);
    if (!pw || !pw->visible || pw->minimized) return false;
    p = pw->parent;
  }
  return true;
}

// Outdates all cached visible regions at once. Any change of position, visibility or order must be
// followed by this call, or VisibleRegion keeps returning the old shape.
void GeometryChanged() { S().geometryGeneration++; }

static pl::Region ClippedArea(const win::Window& w) {
  if (!IsShowingTree(w)) return {};
  pl::Region reg(DesktopRect(w));
  reg.intersect(pl::Rect{0, 0, S().width, S().height});
  HWND cur = w.hwnd;
  HWND parent = w.parent;
  // Climbs from the window to the desktop: at each level the visible siblings in front are cut
  // out, then the rest is clipped to the parent, which becomes the next window to compare.
  // Siblings behind cover nothing, so the inner loop stops at cur.
  for (;;) {
    std::vector<HWND>* siblings = ChildrenOf(parent);
    if (siblings) {
      for (HWND s : *siblings) {
        if (s == cur) break;
        auto sw = win::Find(s);
        if (sw && sw->visible) reg.subtract(DesktopRect(*sw));
      }
    }
    if (parent == HWND_DESKTOP) break;
    auto pw = win::Find(parent);
    if (!pw) return {};
    reg.intersect(DesktopRect(*pw));
    cur = parent;
    parent = pw->parent;
  }
  return reg;
}

// Includes the area of the window's own children, which VisibleRegion takes out.
pl::Region OccupiedRegion(const win::Window& w) { return ClippedArea(w); }

pl::Region VisibleRegion(const win::Window& w) {
  State& s = S();
  if (w.visibleGeneration == s.geometryGeneration) return w.visibleCache;
  pl::Region reg = ClippedArea(w);
  // The children of a minimized window do not show, so their area stays with the window.
  if (!reg.empty() && !w.minimized) {
    for (HWND c : w.children) {
      auto cw = win::Find(c);
      if (cw && cw->visible) reg.subtract(DesktopRect(*cw));
    }
  }
  // Only the cache is written, but through a const reference, so even a caller that merely asks
  // for the region must hold the lock.
  auto& mw = const_cast<win::Window&>(w);
  mw.visibleCache = reg;
  mw.visibleGeneration = s.geometryGeneration;
  return reg;
}

// Clipping to the screen matters beyond saving work: TakeDamageTopDown copies these rectangles
// without checking bounds.
void AddDamage(const pl::Rect& r) {
  pl::Rect c = Intersect(r, {0, 0, S().width, S().height});
  if (!c.empty()) S().damage.add(c);
}

// The region is in desktop coordinates, and null stands for the whole window. A window with
// nothing showing gets no pending paint, yet its children are still visited, as they may be what
// covers it.
void InvalidateWindow(win::Window& w, const pl::Region* r, bool children) {
  pl::Region add = VisibleRegion(w);
  if (r) add.intersect(*r);
  if (!add.empty()) {
    w.update.add(add);
    win::AddPaintPending(w);
  }
  if (children) {
    for (HWND c : w.children)
      if (auto cw = win::Find(c)) InvalidateWindow(*cw, r, true);
  }
}

static void FillDesktopBackground(const pl::Region& r) {
  State& s = S();
  for (const pl::Rect& rc : r.rects()) {
    pl::Rect c = Intersect(rc, {0, 0, s.width, s.height});
    if (c.empty()) continue;
    pl::FillPelRows(s.framebuffer.data() + int64_t(c.y) * s.width + c.x, s.width, size_t(c.cx), size_t(c.cy),
                    s.background);
    AddDamage(c);
  }
}

// Divides the region between windows, which are marked for painting, and bare desktop, which is
// filled at once. OccupiedRegion is subtracted rather than VisibleRegion, or the areas of child
// windows would be filled as background.
void InvalidateDesktop(const pl::Region& r) {
  if (r.empty()) return;
  pl::Region uncovered = r;
  uncovered.intersect(pl::Rect{0, 0, S().width, S().height});
  std::function<void(HWND)> walk = [&](HWND h) {
    auto w = win::Find(h);
    if (!w || !w->visible) return;
    InvalidateWindow(*w, &r, false);
    if (!w->minimized)
      for (HWND c : w->children) walk(c);
  };
  for (HWND h : S().topLevel) {
    auto w = win::Find(h);
    if (w && w->visible) uncovered.subtract(OccupiedRegion(*w));
    walk(h);
  }
  FillDesktopBackground(uncovered);
}

// The search starts with the window itself, so a frame is its own containing frame; 0 means there
// is none.
HWND ContainingFrame(HWND hwnd) {
  for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT;) {
    auto w = win::Find(h);
    if (!w) return 0;
    if (IsFrame(*w)) return h;
    h = w->parent;
  }
  return 0;
}

HWND TopLevelOf(HWND hwnd) {
  HWND last = 0;
  for (HWND h = hwnd; h && h != HWND_DESKTOP && h != HWND_OBJECT;) {
    auto w = win::Find(h);
    if (!w) return 0;
    last = h;
    h = w->parent;
  }
  return last;
}

// The window must already be in the table, because TopIndexFor looks it up by handle. A sibling
// named in insertBehind that is not found leaves the window at the top; object windows enter no
// list.
void Link(win::Window& w, HWND insertBehind) {
  Locked lock;
  if (w.parent == HWND_OBJECT) return;
  std::vector<HWND>* siblings = ChildrenOf(w.parent);
  if (!siblings) return;
  auto it = siblings->begin() + static_cast<std::ptrdiff_t>(TopIndexFor(w.parent, w.hwnd));
  if (insertBehind == HWND_BOTTOM) {
    it = siblings->end();
  } else if (insertBehind != HWND_TOP && insertBehind != 0) {
    auto b = std::find(siblings->begin(), siblings->end(), insertBehind);
    if (b != siblings->end()) it = b + 1;
  }
  siblings->insert(it, w.hwnd);
  GeometryChanged();
}

static void UnlinkAndForget(win::Window& w) {
  if (std::vector<HWND>* siblings = ChildrenOf(w.parent))
    siblings->erase(std::remove(siblings->begin(), siblings->end(), w.hwnd), siblings->end());
  State& s = S();
  if (s.focus == w.hwnd) s.focus = 0;
  if (s.active == w.hwnd) s.active = 0;
  if (s.capture == w.hwnd) s.capture = 0;
  GeometryChanged();
}

// Parents come before their children. The shared pointers keep the windows alive while Destroy
// takes them out of the table.
static void CollectSubtree(HWND h, std::vector<WindowPtr>& out) {
  auto w = win::Find(h);
  if (!w) return;
  out.push_back(w);
  for (HWND c : w->children) CollectSubtree(c, out);
}

void Destroy(HWND hwnd) {
  std::vector<WindowPtr> doomed;
  pl::Region exposed;
  {
    Locked lock;
    auto w = win::Find(hwnd);
    if (!w) return;
    CollectSubtree(hwnd, doomed);
    // Taken before anything is unlinked: once the window is out of the tree, what it covered can
    // no longer be worked out.
    exposed = OccupiedRegion(*w);
  }
  // WM_DESTROY runs only when the caller owns the window, children after their parent.
  auto* self = kernel::CurrentRaw();
  for (auto& d : doomed)
    if (self && self->tid == d->tid) win::Dispatch(d->hwnd, WM_DESTROY, 0, 0);
  Locked lock;
  // A WM_DESTROY handler ran without this lock and may have destroyed the window itself, so it is
  // looked up again; the destroyed flag keeps the teardown below to once per window.
  if (win::Find(hwnd)) UnlinkAndForget(*win::Find(hwnd));
  for (auto& d : doomed) {
    if (d->destroyed) continue;
    d->destroyed = true;
    win::RemovePaintPending(*d);
    pl::clock::StopTimersOf(d->hwnd);
    if (d->persistentPs) gpi::DestroyWindowPresSpace(d->persistentPs);
    d->persistentPs = 0;
    win::Table().remove(d->hwnd);
  }
  // Owned windows lose their owner; they stay.
  win::Table().forEach([&](HWND, const WindowPtr& o) {
    for (auto& d : doomed)
      if (o->owner == d->hwnd) o->owner = 0;
  });
  InvalidateDesktop(exposed);
}

kernel::Windows& KernelWindows() {
  class Windows : public kernel::Windows {
   public:
    MRESULT dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) override { return win::Dispatch(hwnd, msg, mp1, mp2); }
    void threadEnding(TID tid) override { DestroyWindowsOfThread(tid); }
  };
  static auto* windows = new Windows;
  return *windows;
}

void DestroyWindowsOfThread(TID tid) {
  // Handles are collected first because Destroy removes entries from the table being walked. It is
  // then called without the lock, so that WM_DESTROY handlers do not run under it.
  std::vector<HWND> mine;
  {
    Locked lock;
    win::Table().forEach([&](HWND h, const WindowPtr& w) {
      if (w->tid != tid || w->destroyed) return;
      // Only the highest window of this thread on each branch; its children go with it.
      auto p = win::Find(w->parent);
      if (!p || p->tid != tid) mine.push_back(h);
    });
  }
  for (HWND h : mine) Destroy(h);
}

namespace {

bool OnOverlayFrame(const State::Overlay& o, int32_t x, int32_t y) {
  const pl::Rect& r = o.rect;
  if (!r.contains(x, y)) return false;
  return x < r.x + o.border || x >= r.right() - o.border || y < r.y + o.border || y >= r.top() - o.border;
}

// The overlay's frame over one row segment of the picture: each pel inverted, so the frame
// shows on any image.
void ComposeOverlayRow(const State& s, int32_t y, int32_t x0, int32_t x1, uint32_t* row) {
  if (!s.overlay || y < s.overlay->rect.y || y >= s.overlay->rect.top()) return;
  // The row starts at x0, not at the screen's left edge, which is why pels are addressed by x -
  // x0.
  const int32_t from = std::max(x0, s.overlay->rect.x), to = std::min(x1, s.overlay->rect.right());
  for (int32_t x = from; x < to; ++x)
    if (OnOverlayFrame(*s.overlay, x, y)) row[x - x0] ^= 0x00FFFFFF;
}

void DamageOverlay(const std::optional<State::Overlay>& o) {
  if (o) AddDamage(o->rect);
}

}  // namespace

// Copies the damaged parts into a full-size image of width * height pels and forgets them, so
// damage is reported once. The returned rectangles still count from the bottom.
std::vector<pl::Rect> TakeDamageTopDown(uint32_t* image) {
  Locked lock;
  State& s = S();
  std::vector<pl::Rect> rects = s.damage.rects();
  s.damage.clear();
  for (const pl::Rect& r : rects) {
    // The framebuffer's row 0 is the bottom of the screen; the image's is the top.
    for (int32_t y = r.y; y < r.top(); ++y) {
      const uint32_t* src = s.framebuffer.data() + int64_t(y) * s.width + r.x;
      // Turns the row upside down: on a screen 480 high, row 0 goes to image row 479.
      uint32_t* dst = image + int64_t(s.height - 1 - y) * s.width + r.x;
      std::memcpy(dst, src, size_t(r.cx) * 4);
      ComposeOverlayRow(s, y, r.x, r.right(), dst);
    }
  }
  return rects;
}

void SetOverlay(const std::optional<State::Overlay>& overlay) {
  Locked lock;
  State& s = S();
  // The old place is damaged too, so the next copy from the framebuffer, which never holds the
  // overlay, wipes the old frame.
  DamageOverlay(s.overlay);
  s.overlay = overlay;
  DamageOverlay(s.overlay);
}

std::vector<uint32_t> ComposedFramebuffer() {
  Locked lock;
  const State& s = S();
  std::vector<uint32_t> out = s.framebuffer;
  if (s.overlay)
    for (int32_t y = std::max(0, s.overlay->rect.y); y < std::min(s.height, s.overlay->rect.top()); ++y)
      ComposeOverlayRow(s, y, 0, s.width, out.data() + int64_t(y) * s.width);
  return out;
}

void WarpPointer(int32_t x, int32_t y) {
  Presenter* presenter;
  {
    Locked lock;
    State& s = S();
    // The clamped position is both stored and passed on, and the presenter is called after the
    // lock is released.
    s.pointerPos = {std::clamp(x, 0, s.width - 1), std::clamp(y, 0, s.height - 1)};
    presenter = s.presenter;
    x = s.pointerPos.x;
    y = s.pointerPos.y;
  }
  if (presenter) presenter->warpPointer(x, y);
}

void ResetForSession() {
  ResetHelpInstances();
  Locked lock;
  State& s = S();
  const auto& cfg = pl::config::Get();
  s.width = cfg.desktopWidth;
  s.height = cfg.desktopHeight;
  s.framebuffer.assign(size_t(s.width) * s.height, s.background);
  s.topLevel.clear();
  // The whole screen counts as damaged, so the first picture is complete. The regions cached for
  // the old screen size are outdated by GeometryChanged below.
  s.damage = pl::Region(pl::Rect{0, 0, s.width, s.height});
  s.focus = s.active = s.capture = 0;
  s.pointer = 0;
  s.overlay.reset();
  s.pointerPos = {s.width / 2, s.height / 2};
  GeometryChanged();
  gpi::SetWindowSurfaceProvider(&TheProvider());
}

}  // namespace pl::desktop

HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx,
                     LONG cy, HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID) {
  auto self = pl::kernel::Current();
  if (!self || !self->queue) return 0;  // a window needs its thread's queue
  const pl::win::WindowClass* cls = pszClass ? pl::win::FindClass(pszClass) : nullptr;
  if (!cls) return 0;
  if (hwndParent != HWND_DESKTOP && hwndParent != HWND_OBJECT && !pl::win::Find(hwndParent)) return 0;

  auto w = std::make_shared<pl::win::Window>();
  w->id = id;
  w->className = cls->name;
  w->proc = cls->proc;
  // WS_VISIBLE is held back until WM_CREATE has run, so the window does not show half made;
  // WinShowWindow then shows it.
  w->style = flStyle & ~WS_VISIBLE;
  w->parent = hwndParent ? hwndParent : HWND_DESKTOP;
  // An unknown owner is dropped, whereas an unknown parent makes the call fail.
  w->owner = pl::win::Find(hwndOwner) ? hwndOwner : 0;
  w->rect = {x, y, cx, cy};
  w->text = pszName ? pszName : "";
  w->tid = self->tid;
  w->queue = self->queue;
  // Rounds the bytes up to whole pointer-sized words and adds one: with 8-byte words, 10 bytes
  // give 3 words and 0 bytes give 1.
  w->words.assign((cls->windowWords + sizeof(uintptr_t) - 1) / sizeof(uintptr_t) + 1, 0);
  w->enabled = (flStyle & WS_DISABLED) == 0;
  HWND hwnd = pl::win::Table().insert(w);
  w->hwnd = hwnd;
  pl::desktop::Link(*w, hwndInsertBehind);

  WinSendMsg(hwnd, WM_CREATE, MPFROMP(pCtlData), 0);
  if (!pl::win::Find(hwnd)) return 0;  // destroyed during WM_CREATE
  if (flStyle & WS_VISIBLE) WinShowWindow(hwnd, TRUE);
  return hwnd;
}

BOOL WinDestroyWindow(HWND hwnd) {
  auto w = pl::win::Find(hwnd);
  if (!w) return FALSE;
  pl::desktop::Destroy(hwnd);
  return TRUE;
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
  auto self = pl::kernel::Current();
  if (!self || !self->queue || hmq != WinQueryQueueHandle(self->tid)) return FALSE;
  // The windows go first, while the queue they point to still exists.
  pl::desktop::DestroyWindowsOfThread(self->tid);
  return pl::win::DestroyQueue(hmq);
}
