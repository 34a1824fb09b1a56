// Presentation spaces: creation and association, window PSs for the desktop, the locking of
// one call and the canvas a PS draws into.
#include <algorithm>
#include <map>

#include "platform/base/config.h"
#include "platform/diag/log.h"
#include "platform/gpi/gpi_internal.h"

namespace pl::gpi {

namespace {

// Creates, associates and destroys presentation spaces, and gives each call the locks, colour
// table and canvas it needs. A call turns its handle into a shared pointer, builds a CallLock and
// checks ok() before touching the PS. Locks are taken in a fixed order: the desktop for window
// targets, then PS mutexes, then bitmap mutexes, with DC and palette mutexes taken briefly inside.
// Window PSs draw into pixels described by the registered WindowSurfaceProvider, memory PSs into
// their selected bitmap. The handle tables and the provider pointer are shared by the whole
// process.
std::atomic<WindowSurfaceProvider*> g_provider{nullptr};

constexpr ULONG kUnitsMask = 0x00FC;

}  // namespace

// The table is created on first use and never destroyed, so code that runs during program exit can
// still look up handles. The other three tables work the same way.
DeviceTable& Devices() {
  static auto* t = new DeviceTable;
  return *t;
}
PresSpaceTable& PresSpaces() {
  static auto* t = new PresSpaceTable;
  return *t;
}
BitmapTable& Bitmaps() {
  static auto* t = new BitmapTable;
  return *t;
}
PaletteTable& Palettes() {
  static auto* t = new PaletteTable;
  return *t;
}

void SetWindowSurfaceProvider(WindowSurfaceProvider* provider) { g_provider.store(provider); }
WindowSurfaceProvider* GetWindowSurfaceProvider() { return g_provider.load(); }

// ---------------------------------------------------------------------------------------------

void CallLock::MutexSet::addUnique(std::mutex* m) {
  // Null and repeated pointers are skipped, because locking a std::mutex twice from one thread is
  // undefined. Repeats are possible when the extra bitmap is also the selected one.
  if (m && std::find(at.begin(), at.begin() + std::ptrdiff_t(count), m) == at.begin() + std::ptrdiff_t(count))
    at[count++] = m;
}

// Locks only the entries from first onwards, leaving earlier ones held. std::lock avoids deadlock
// when two calls name the same pair in opposite order. The default case takes exactly three, the
// most a stage can add: two selected bitmaps and the extra one.
void CallLock::MutexSet::lockFrom(size_t first) {
  switch (count - first) {
    case 0: break;
    case 1: at[first]->lock(); break;
    case 2: std::lock(*at[first], *at[first + 1]); break;
    default: std::lock(*at[first], *at[first + 1], *at[first + 2]); break;
  }
}

// Leaves count at 0, so the constructor can fill the set again after a restart.
void CallLock::MutexSet::unlockAll() {
  while (count > 0) at[--count]->unlock();
}

CallLock::CallLock(const std::shared_ptr<PresSpace>& a, const std::shared_ptr<PresSpace>& b,
                   const std::shared_ptr<Bitmap>& extra) {
  // The same PS passed as source and target is treated as one.
  PresSpace* second = (b && b != a) ? b.get() : nullptr;
  // Read here without the PS's lock, so the answer is only a first guess and is tested again once
  // the locks are held.
  auto isWindow = [&] { return (a && a->windowTarget.load()) || (second && second->windowTarget.load()); };
  bool wantDesktop = isWindow();
  for (;;) {
    if (wantDesktop && !desktop_.owns_lock()) {
      provider_ = GetWindowSurfaceProvider();
      if (provider_) desktop_ = std::unique_lock<std::recursive_mutex>(provider_->lock());
    }
    if (a) held_.addUnique(&a->mutex);
    if (second) held_.addUnique(&second->mutex);
    held_.lockFrom(0);
    // The target kind changes only under the PS's lock: if it became a window meanwhile, start
    // again with the desktop locked first.
    if (isWindow() && !desktop_.owns_lock() && GetWindowSurfaceProvider()) {
      // The desktop lock must come before any PS lock. Waiting for it with a PS still held could
      // deadlock against a thread that has the desktop and wants that PS.
      held_.unlockAll();
      wantDesktop = true;
      continue;
    }
    break;
  }
  // Bitmaps form a second stage because a PS's bitmap pointer can be read reliably only once that
  // PS is locked.
  const size_t presSpaces = held_.count;
  if (a && a->bitmap) held_.addUnique(&a->bitmap->mutex);
  if (second && second->bitmap) held_.addUnique(&second->bitmap->mutex);
  if (extra) held_.addUnique(&extra->mutex);
  held_.lockFrom(presSpaces);
  // A PS destroyed after the caller's lookup is still alive through its shared pointer, and this
  // is where it is noticed. An absent PS does not count as a failure.
  ok_ = (!a || !a->destroyed) && (!second || !second->destroyed);
}

// The body runs before the members are destroyed, so PS and bitmap mutexes are released before the
// desktop lock.
CallLock::~CallLock() { held_.unlockAll(); }

// ---------------------------------------------------------------------------------------------

const ColorTable& CurrentTable(const PresSpace& ps) {
  // Precedence is palette, logical table, then the table of an indexed bitmap on a memory DC. The
  // result can refer into any of these objects, so use it only while the call's locks are held.
  if (ps.palette) return ps.palette->table;
  if (ps.logical) return *ps.logical;
  if (ps.bitmap && ps.bitmap->isIndex() && ps.dc && ps.dc->kind == DeviceKind::Memory) return ps.bitmap->table;
  return ColorTable::GreyRamp();
}

// Must make the same tests in the same order as CurrentTable, or the reported source will not
// match the table in use.
TableSource CurrentTableSource(const PresSpace& ps) {
  if (ps.palette) return TableSource::Palette;
  if (ps.logical) return TableSource::LogicalTable;
  if (ps.bitmap && ps.bitmap->isIndex() && ps.dc && ps.dc->kind == DeviceKind::Memory) return TableSource::Bitmap;
  return TableSource::Default;
}

namespace {
// floor(v * num / den) without overflow for 32-bit v.
int64_t Scale(int64_t v, int64_t num, int64_t den) {
  int64_t p = v * num;
  int64_t q = p / den;
  // Division truncates toward zero, so negative inexact results are moved down by one. At 96 dpi,
  // -1 twip gives -96 / 1440 = 0 with a remainder and becomes -1. Without this, -14..14 would all
  // land on pel 0.
  if ((p % den) != 0 && p < 0) --q;
  return q;
}
}  // namespace

// Only twips PSs are scaled, at 1440 units per inch: with 96 dpi, 30 twips become 2 pels. Other
// PSs pass coordinates through unchanged.
int64_t ToDeviceX(const PresSpace& ps, int64_t x) { return ps.twips() ? Scale(x, ps.dpiX(), 1440) : x; }
int64_t ToDeviceY(const PresSpace& ps, int64_t y) { return ps.twips() ? Scale(y, ps.dpiY(), 1440) : y; }
int64_t FromDeviceX(const PresSpace& ps, int64_t x) { return ps.twips() ? Scale(x, 1440, ps.dpiX()) : x; }
int64_t FromDeviceY(const PresSpace& ps, int64_t y) { return ps.twips() ? Scale(y, 1440, ps.dpiY()) : y; }

// The canvas points straight into the bitmap's pel storage, so it must not outlive the bitmap's
// lock. Just one of the two pel pointers is set, matching the format.
Canvas Bitmap::canvas() {
  Canvas c;
  c.format = isIndex() ? Canvas::Format::Index : Canvas::Format::Rgb;
  c.index = isIndex() ? index.data() : nullptr;
  c.rgb = isIndex() ? nullptr : rgb.data();
  c.stride = cx;
  c.indexMask = indexMask();
  c.clip.push_back({0, 0, cx, cy});
  return c;
}

Canvas CanvasOf(PresSpace& ps, WindowSurfaceProvider* provider, POINTL* origin) {
  Canvas c;
  if (ps.destroyed) return c;
  if (ps.windowTarget.load()) {
    WindowSurface ws;
    // A stride below the width would make rows overlap, so such a surface gets the untouched
    // canvas.
    if (!provider || !provider->describe(ps.hwnd, ws) || !ws.pixels || ws.stride < ws.width) return c;
    c.format = Canvas::Format::Rgb;
    c.rgb = ws.pixels;
    c.stride = ws.stride;
    c.offsetX = ws.originX;
    c.offsetY = ws.originY;
    // The visible region, within the paint clip and never outside the framebuffer, built
    // straight into the canvas's clip: every drawing call makes one.
    const Rect framebuffer{0, 0, ws.width, ws.height};
    // Without a paint clip the framebuffer stands in as a single rectangle, so one loop serves
    // both cases. A paint clip with no rectangles gives a count of 0 and leaves nothing to draw
    // on.
    const Rect* within = &framebuffer;
    size_t count = 1;
    if (ps.paintClip) {
      within = ps.paintClip->rects().data();
      count = ps.paintClip->rects().size();
    }
    c.clip.reserve(ws.visible.rects().size());
    for (const Rect& v : ws.visible.rects()) {
      const Rect shown = Intersect(v, framebuffer);
      if (shown.empty()) continue;
      for (size_t i = 0; i < count; ++i) {
        const Rect r = Intersect(shown, within[i]);
        // Clip rectangles are kept relative to the window. With origin (100, 50), a visible {100,
        // 50, 300, 200} is stored as {0, 0, 200, 150}.
        if (!r.empty()) c.clip.push_back(r.translated(-ws.originX, -ws.originY));
      }
    }
    if (origin) *origin = {ws.originX, ws.originY};
    return c;
  }
  if (ps.bitmap && ps.dc && ps.dc->kind == DeviceKind::Memory) return ps.bitmap->canvas();
  return c;
}

// Damage is collected in window coordinates, so the origin that CanvasOf returned is added to get
// back to the framebuffer. Memory targets report nothing.
void ReportDamage(const PresSpace& ps, const Canvas& canvas, WindowSurfaceProvider* provider, POINTL origin) {
  if (!ps.windowTarget.load() || !provider || canvas.damage.empty()) return;
  provider->damage(canvas.damage.translated(origin.x, origin.y));
}

uint32_t ResolveColor(const PresSpace& ps, const Canvas& canvas, LONG colour, LONG fallback) {
  if (colour == CLR_DEFAULT) colour = fallback;
  std::optional<ColorValue> v = Classify(colour);
  // An unrecognised colour is drawn in the fallback. The fallback itself must be one that Classify
  // accepts, because the result is dereferenced next.
  if (!v) v = Classify(fallback);
  if (canvas.format == Canvas::Format::Index) return ResolveForIndexSurface(*v, CurrentTable(ps), canvas.indexMask);
  return ResolveForRgbSurface(*v, CurrentTable(ps));
}

// Clears both sides of the bitmap and DC links, so each can be used by another PS afterwards. The
// caller must hold the PS's lock.
void Disassociate(PresSpace& ps) {
  if (ps.bitmap) {  // its lock is held by the caller's CallLock
    ps.bitmap->selectedIn = 0;
    ps.bitmap.reset();
    ps.hbm = 0;
  }
  if (ps.dc) {
    std::lock_guard<std::mutex> lock(ps.dc->mutex);
    // Several PSs can share a window DC, so it keeps a count, while other kinds record the single
    // PS that owns them.
    if (ps.dc->kind == DeviceKind::Window) ps.dc->windowUsers--;
    else ps.dc->associated = 0;
  }
  ps.dc.reset();
  ps.hdc = 0;
  ps.windowTarget.store(false);
}

// Used on destruction: besides the DC and bitmap, it gives up the palette's selection count,
// without which GpiDeletePalette would keep refusing.
void ReleaseSelections(PresSpace& ps) {
  Disassociate(ps);
  if (ps.palette) {
    std::lock_guard<std::mutex> lock(ps.palette->mutex);
    ps.palette->selections--;
  }
  ps.palette.reset();
  ps.hpal = 0;
}

// ---------------------------------------------------------------------------------------------
// Window DCs: one per window, dropped once the desktop no longer knows the window.

namespace {

std::mutex g_windowDcMutex;
std::map<HWND, HDC>& WindowDcs() {
  static auto* m = new std::map<HWND, HDC>;
  return *m;
}

// With the desktop locked.
HDC WindowDcFor(WindowSurfaceProvider& provider, HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_windowDcMutex);
  auto& dcs = WindowDcs();
  for (auto it = dcs.begin(); it != dcs.end();) {
    WindowSurface ws;
    // Entries of windows the provider can no longer describe are swept on each request. The
    // requested window is skipped because the callers have already described it.
    if (it->first != hwnd && !provider.describe(it->first, ws)) {
      Devices().remove(it->second);
      it = dcs.erase(it);
    } else {
      ++it;
    }
  }
  auto it = dcs.find(hwnd);
  // A remembered handle is reused only if the device table still knows it; otherwise a new DC
  // replaces the entry.
  if (it != dcs.end() && Devices().find(it->second)) return it->second;
  auto dc = std::make_shared<DeviceContext>();
  dc->kind = DeviceKind::Window;
  dc->hwnd = hwnd;
  HDC hdc = Devices().insert(dc);
  dcs[hwnd] = hdc;
  return hdc;
}

SIZEL DefaultPage(ULONG units) {
  const auto& cfg = pl::config::Get();
  if (units == PU_TWIPS) return {cfg.desktopWidth * 15, cfg.desktopHeight * 15};  // 1440 / 96
  return {cfg.desktopWidth, cfg.desktopHeight};
}

}  // namespace

// Forgets only the window-to-handle map; the device table is not touched here.
void ResetWindowDcs() {
  std::lock_guard<std::mutex> lock(g_windowDcMutex);
  WindowDcs().clear();
}

HPS CreateWindowPresSpace(HWND hwnd) {
  WindowSurfaceProvider* provider = GetWindowSurfaceProvider();
  if (!provider) return 0;
  std::lock_guard<std::recursive_mutex> desktop(provider->lock());
  WindowSurface ws;
  if (!provider->describe(hwnd, ws)) return 0;
  HDC hdc = WindowDcFor(*provider, hwnd);
  auto dc = Devices().find(hdc);
  if (!dc) return 0;
  auto ps = std::make_shared<PresSpace>();
  // This flag makes GpiDestroyPS and GpiAssociate refuse the PS, leaving DestroyWindowPresSpace to
  // end it.
  ps->desktopOwned = true;
  ps->options = PU_PELS | GPIT_MICRO | GPIA_ASSOC;
  ps->page = DefaultPage(PU_PELS);
  ps->hwnd = hwnd;
  ps->dc = dc;
  ps->hdc = hdc;
  ps->windowTarget.store(true);
  {
    std::lock_guard<std::mutex> lock(dc->mutex);
    dc->windowUsers++;
  }
  return PresSpaces().insert(ps);
}

// The region is copied into the PS. A null clip lifts the restriction, whereas an empty region
// blocks all drawing to the window.
void SetPaintClip(HPS hps, const pl::Region* clip) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return;
  CallLock lock(ps);
  if (!lock.ok()) return;
  if (clip) ps->paintClip = *clip;
  else ps->paintClip.reset();
}

void DestroyWindowPresSpace(HPS hps) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return;
  CallLock lock(ps);
  if (!lock.ok() || !ps->desktopOwned) return;
  ReleaseSelections(*ps);
  // Set under the lock, so a call that has already found the PS and is waiting fails its ok()
  // check.
  ps->destroyed = true;
  PresSpaces().remove(hps);
}

}  // namespace pl::gpi

// ---------------------------------------------------------------------------------------------

using namespace pl::gpi;

HDC WinOpenWindowDC(HWND hwnd) {
  WindowSurfaceProvider* provider = GetWindowSurfaceProvider();
  if (!provider) return 0;
  std::lock_guard<std::recursive_mutex> desktop(provider->lock());
  WindowSurface ws;
  if (!provider->describe(hwnd, ws)) return 0;
  return WindowDcFor(*provider, hwnd);
}

HPS GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions) {
  if (CreatePresSpaceShouldFail()) return 0;
  ULONG units = flOptions & kUnitsMask;
  if (units == 0 || units == PU_ARBITRARY) units = PU_PELS;
  if (units != PU_PELS && units != PU_TWIPS) {
    pl::log::Write("GpiCreatePS: page units 0x%x are not supported\n", unsigned(units));
    return 0;
  }
  std::shared_ptr<DeviceContext> dc;
  if (hdc) {
    dc = Devices().find(hdc);
    if (!dc) return 0;
  }
  bool associate = (flOptions & GPIA_ASSOC) != 0;
  // Association needs a DC. A DC passed without GPIA_ASSOC is only checked for existence and is
  // not linked.
  if (associate && !dc) return 0;

  auto ps = std::make_shared<PresSpace>();
  // The units actually chosen are stored: GPIA_ASSOC with no units becomes 0x4008.
  ps->options = (flOptions & ~kUnitsMask) | units;
  SIZEL page = psizlSize ? *psizlSize : SIZEL{0, 0};
  if (page.cx <= 0 || page.cy <= 0) page = DefaultPage(units);
  ps->page = page;
  if (!associate) return PresSpaces().insert(ps);

  // Held from the checks to the link, so two threads cannot both claim a DC that allows one PS.
  std::lock_guard<std::mutex> lock(dc->mutex);
  if (dc->closed) return 0;
  if (dc->kind != DeviceKind::Window && dc->associated) return 0;  // one PS per DC
  ps->dc = dc;
  ps->hdc = hdc;
  if (dc->kind == DeviceKind::Window) {
    ps->hwnd = dc->hwnd;
    ps->windowTarget.store(true);
    dc->windowUsers++;
    return PresSpaces().insert(ps);
  }
  // The DC records the PS's handle, which exists only after insertion.
  HPS hps = PresSpaces().insert(ps);
  dc->associated = hps;
  return hps;
}

BOOL GpiDestroyPS(HPS hps) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return FALSE;
  CallLock lock(ps);
  // Of two simultaneous calls, the later one finds the PS destroyed and returns FALSE, so
  // selections are released once.
  if (!lock.ok() || ps->desktopOwned) return FALSE;
  ReleaseSelections(*ps);
  ps->destroyed = true;
  PresSpaces().remove(hps);
  return TRUE;
}

BOOL GpiAssociate(HPS hps, HDC hdc) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return FALSE;
  std::shared_ptr<DeviceContext> dc;
  if (hdc) {
    dc = Devices().find(hdc);
    if (!dc) return FALSE;
  }
  CallLock lock(ps);
  if (!lock.ok() || ps->desktopOwned) return FALSE;
  if (!hdc) {
    if (!ps->dc) return FALSE;
    Disassociate(*ps);  // the palette and the logical table stay
    return TRUE;
  }
  // A PS must be disassociated before it can take another DC, even the same one.
  if (ps->dc) return FALSE;
  std::lock_guard<std::mutex> dcLock(dc->mutex);
  if (dc->closed || (dc->kind != DeviceKind::Window && dc->associated)) return FALSE;
  ps->dc = dc;
  ps->hdc = hdc;
  if (dc->kind == DeviceKind::Window) {
    ps->hwnd = dc->hwnd;
    dc->windowUsers++;
    // Changed under the PS's lock, which the second target test in CallLock depends on.
    ps->windowTarget.store(true);
  } else {
    dc->associated = hps;
  }
  return TRUE;
}

HDC GpiQueryDevice(HPS hps) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return HDC_ERROR;
  CallLock lock(ps);
  if (!lock.ok()) return HDC_ERROR;
  return ps->hdc;
}

ULONG GpiQueryPS(HPS hps, PSIZEL psizlSize) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return GPI_ERROR;
  CallLock lock(ps);
  if (!lock.ok()) return GPI_ERROR;
  if (psizlSize) *psizlSize = ps->page;
  // Reports the settled units, so a PS created with none shows PU_PELS.
  return ps->options;
}
