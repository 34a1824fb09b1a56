// Notebooks: pages in order, each with an optional major or minor tab and a page window.
//
// Geometry: a 4-pel rim, the major tabs on their side, the minor tabs of the
// shown section on the next side clockwise (right of the page for major tabs at the bottom or
// top, below it for major tabs at the right or left), and a 16-pel binding opposite the major
// tabs. With major tabs at the bottom the notebook is the page plus (2 x 4 + minor-tab width,
// 2 x 4 + major-tab height + 16). The corner where the two tab strips meet holds the buttons
// that turn to the previous and next page.
//
// The page window of the shown page is shown and the others hidden; a page with automatic
// size has its window fill the page rectangle. Page windows may belong to other threads than
// the notebook (pages made by slot threads): moving, showing and hiding them never waits for
// those threads. Removing a page leaves its window to its maker, hidden. Page ids are unique
// in the process and never reused.
#include <algorithm>
#include <atomic>

#include "platform/base/region.h"
#include "platform/controls/controls_api.h"
#include "platform/controls/controls_internal.h"
#include "platform/controls/controls_testing.h"
#include "platform/controls/pmcontrols.h"
#include "platform/desktop/chrome.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/gpi/pmgpi.h"
#include "platform/win/ievent.h"

namespace pl::controls {

namespace {

constexpr int32_t kRim = 4;
constexpr int32_t kBinding = 16;
// Distance from the start of one ring to the start of the next along a spiral binding.
constexpr int32_t kRingStep = 12;

enum class Side { Bottom, Top, Right, Left };

// `id` is never 0 for a page in a notebook, so 0 can stand for "no page". `window` is 0 until one
// is set, and may also name a window that has since been destroyed, so each use looks it up first.
struct Page {
  ULONG id = 0;
  USHORT attributes = 0;
  std::string tab, status;
  HWND window = 0;
  bool major() const { return attributes & BKA_MAJOR; }
  bool minor() const { return attributes & BKA_MINOR; }
};

struct NotebookData : ControlData {
  std::vector<Page> pages;
  // The id of the shown page, 0 for none. An id rather than an index, so inserting or removing
  // other pages does not change which page is shown.
  ULONG top = 0;
  SIZEL major{100, 25}, minor{80, 25};
  uint32_t pageColor = pl::chrome::kFace, majorColor = pl::chrome::kFace, minorColor = pl::chrome::kFace;
  // An ordinal, not an index into `pages`: with the pages major, minor, minor, major, the value 1
  // means the page at index 3.
  size_t firstMajor = 0;  // the first major tab in view, counted among the major pages

  // Returns -1 for an id that is not in this notebook. That includes 0, as ids start at 1, so
  // callers can pass `top` without testing it first.
  LONG indexOf(ULONG id) const {
    for (size_t i = 0; i < pages.size(); ++i)
      if (pages[i].id == id) return static_cast<LONG>(i);
    return -1;
  }
};

ULONG NextPageId() {
  // Shared by the notebooks of all threads, hence atomic. Counting starts at 1 to keep 0 free as
  // the "no page" value.
  static std::atomic<ULONG> next{1};
  return next++;
}

// Takes the lock and runs f(window, data, page) for a page of a notebook; `fallback` when
// either is unknown.
template <class R, class F>
R WithPage(HWND hwnd, ULONG page, R fallback, F&& f) {
  // The page is handed over as a reference into `pages`, so `f` must not insert or erase pages
  // while it uses it. The type of `fallback` sets the return type, which is why callers write
  // HWND(0) rather than 0.
  return WithControl<NotebookData>(hwnd, fallback, [&](win::Window& w, NotebookData& d) {
    const LONG i = d.indexOf(page);
    return i < 0 ? fallback : f(w, d, d.pages[static_cast<size_t>(i)]);
  });
}

Side SideOf(ULONG style) {
  // The tests run in order, so a style with several of these bits set takes the first that
  // matches.
  if (style & BKS_MAJORTABBOTTOM) return Side::Bottom;
  if (style & BKS_MAJORTABTOP) return Side::Top;
  if (style & BKS_MAJORTABLEFT) return Side::Left;
  return Side::Right;  // PM's default
}

struct Insets {
  int32_t left, bottom, right, top;
};

// The distance from each window edge to the page. With major tabs at the bottom and the initial
// tab sizes (100 x 25 and 80 x 25) this gives left 4, bottom 29, right 84, top 20. The layout and
// CalcPageRect both start from these numbers, so they agree on where the page is.
Insets InsetsOf(ULONG style, const NotebookData& d) {
  const int32_t MW = d.major.cx, MH = d.major.cy, mw = d.minor.cx, mh = d.minor.cy;
  switch (SideOf(style)) {
    case Side::Bottom: return {kRim, kRim + MH, kRim + mw, kRim + kBinding};
    case Side::Top: return {kRim, kRim + kBinding, kRim + mw, kRim + MH};
    case Side::Right: return {kRim + kBinding, kRim + mh, kRim + MW, kRim};
    case Side::Left: return {kRim + MW, kRim + mh, kRim + kBinding, kRim};
  }
  return {};
}

// The index holds only as long as `pages` is unchanged, so a layout is computed afresh for each
// use and not kept in the notebook.
struct Tab {
  size_t page;  // index into pages
  pl::Rect rect;
};

// All rectangles are in the notebook's own coordinates, with y growing upwards. `majors` and
// `minors` hold just the tabs that are in view.
struct Layout {
  Side side = Side::Right;
  pl::Rect page, binding, corner, prev, next;
  std::vector<Tab> majors, minors;
};

// The index of the major page that begins the section of page `i`, or -1 before any.
LONG SectionOf(const NotebookData& d, LONG i) {
  // The search starts at page `i` itself, so a major page belongs to its own section. Pages before
  // the first major one have no section.
  for (LONG k = i; k >= 0; --k)
    if (d.pages[static_cast<size_t>(k)].major()) return k;
  return -1;
}

// The binding opposite the major tabs and the corner where the two tab strips meet, which
// holds the page-turn buttons.
void PlaceBindingAndCorner(Layout& l, const NotebookData& d) {
  // Reads `side` and `page`, which must be set already. Example with major tabs at the bottom, the
  // initial tab sizes and a 400 x 300 window: the page is {4, 29, 312, 251}, the binding {4, 280,
  // 312, 16}, which ends 4 pels below the top, and the corner {316, 4, 80, 25}, which ends 4 pels
  // from the right.
  const int32_t MW = d.major.cx, MH = d.major.cy, mw = d.minor.cx, mh = d.minor.cy;
  switch (l.side) {
    case Side::Bottom:
      l.binding = {l.page.x, l.page.top(), l.page.cx, kBinding};
      l.corner = {l.page.right(), kRim, mw, MH};
      break;
    case Side::Top:
      l.binding = {l.page.x, kRim, l.page.cx, kBinding};
      l.corner = {l.page.right(), l.page.top(), mw, MH};
      break;
    case Side::Right:
      l.binding = {kRim, l.page.y, kBinding, l.page.cy};
      l.corner = {l.page.right(), kRim, MW, mh};
      break;
    case Side::Left:
      l.binding = {l.page.right(), l.page.y, kBinding, l.page.cy};
      l.corner = {kRim, kRim, MW, mh};
      break;
  }
  // The second button takes the odd pel: a corner 81 pels wide splits into 40 and 41, leaving no
  // gap.
  const int32_t half = l.corner.cx / 2;
  l.prev = {l.corner.x, l.corner.y, half, l.corner.cy};
  l.next = {l.corner.x + half, l.corner.y, l.corner.cx - half, l.corner.cy};
}

// Major tabs from the first in view, as many as the strip holds.
void PlaceMajorTabs(Layout& l, const NotebookData& d) {
  const bool horizontal = l.side == Side::Bottom || l.side == Side::Top;
  const int32_t MW = d.major.cx, MH = d.major.cy;
  // Tabs run along the page's width or height, never into the corner. A strip of 312 pels with
  // tabs 100 wide holds three, at offsets 0, 100 and 200; the fourth would end at 400 and is left
  // out.
  const int32_t strip = horizontal ? l.page.cx : l.page.cy, step = horizontal ? MW : MH;
  size_t counted = 0;
  int32_t along = 0;
  for (size_t i = 0; i < d.pages.size(); ++i) {
    if (!d.pages[i].major()) continue;
    // Every major page is counted, skipped or not, so `counted` is the ordinal that `firstMajor`
    // is compared with.
    if (counted++ < d.firstMajor) continue;
    // A tab is placed whole or not at all. The test for a zero step matters because SetTabSize
    // accepts 0: `along` would then never grow and every tab would land on the same spot.
    if (step <= 0 || along + step > strip) break;
    pl::Rect r;
    switch (l.side) {
      case Side::Bottom: r = {l.page.x + along, kRim, MW, MH}; break;
      case Side::Top: r = {l.page.x + along, l.page.top(), MW, MH}; break;
      // Tabs at the right or left are stacked downwards from the top of the page, so the offset is
      // subtracted.
      case Side::Right: r = {l.page.right(), l.page.top() - along - MH, MW, MH}; break;
      case Side::Left: r = {kRim, l.page.top() - along - MH, MW, MH}; break;
    }
    l.majors.push_back({i, r});
    along += step;
  }
}

// Minor tabs of the shown page's section.
void PlaceMinorTabs(Layout& l, const NotebookData& d) {
  // With no page shown there is no section to list, and the minor strip stays empty.
  LONG top = d.indexOf(d.top);
  if (top < 0) return;
  const bool horizontal = l.side == Side::Bottom || l.side == Side::Top;
  const int32_t mw = d.minor.cx, mh = d.minor.cy;
  const int32_t strip = horizontal ? l.page.cy : l.page.cx, step = horizontal ? mh : mw;
  int32_t along = 0;
  // Starts after the section's major page. When the shown page comes before any major page,
  // SectionOf gives -1 and the loop starts at 0, so those leading pages act as a section of their
  // own.
  for (size_t i = static_cast<size_t>(SectionOf(d, top) + 1); i < d.pages.size(); ++i) {
    if (d.pages[i].major()) break;
    // A page with neither tab stays part of the section but takes no room in the strip.
    if (!d.pages[i].minor()) continue;
    // The minor strip has no counterpart to `firstMajor`: it begins at the section's first minor
    // page, and the tabs that do not fit are left out. Their pages can still be reached with the
    // page-turn buttons and keys.
    if (step <= 0 || along + step > strip) break;
    pl::Rect r = horizontal ? pl::Rect{l.page.right(), l.page.top() - along - mh, mw, mh} : pl::Rect{l.page.x + along, kRim, mw, mh};
    l.minors.push_back({i, r});
    along += step;
  }
}

Layout LayoutOf(const win::Window& w, const NotebookData& d) {
  Layout l;
  l.side = SideOf(w.style);
  const Insets in = InsetsOf(w.style, d);
  // A window smaller than its rim, tabs and binding gets an empty page rather than a negative
  // size. The page must be set before the three calls below, which place everything else relative
  // to it.
  l.page = {in.left, in.bottom, std::max(0, w.rect.cx - in.left - in.right), std::max(0, w.rect.cy - in.bottom - in.top)};
  PlaceBindingAndCorner(l, d);
  PlaceMajorTabs(l, d);
  PlaceMinorTabs(l, d);
  return l;
}

// Under the lock: the major tab of the shown page's section comes into view.
void RevealTab(const win::Window& w, NotebookData& d) {
  LONG top = d.indexOf(d.top);
  LONG section = top < 0 ? -1 : SectionOf(d, top);
  // Without a shown page or a section there is no major tab to reveal, and the strip stays as it
  // was.
  if (section < 0) return;
  size_t ordinal = 0;
  // Counts the major pages before the section's own, which is that tab's ordinal.
  for (LONG i = 0; i < section; ++i) ordinal += d.pages[static_cast<size_t>(i)].major() ? 1 : 0;
  // A tab before the view becomes the first one in view.
  if (ordinal < d.firstMajor) {
    d.firstMajor = ordinal;
    return;
  }
  Layout l = LayoutOf(w, d);
  // Counted as at least 1, for a strip too short to hold even one tab; the tab sought then simply
  // becomes the first.
  const size_t shown = std::max<size_t>(1, l.majors.size());
  // Moves the strip just far enough for the tab to come last in view. With three tabs shown from 0
  // and ordinal 4 sought, `firstMajor` becomes 4 - 3 + 1 = 2, and tabs 2, 3 and 4 show.
  if (ordinal >= d.firstMajor + shown) d.firstMajor = ordinal - shown + 1;
}

// Under the lock: the page rectangle in the coordinates of the page window's parent.
pl::Rect PlaceFor(const win::Window& book, const Layout& l, HWND window) {
  auto pw = win::Find(window);
  // A child of the notebook already uses the notebook's coordinates, so no conversion is needed.
  if (!pw || pw->parent == book.hwnd) return l.page;
  // Otherwise the rectangle goes through desktop coordinates. A notebook at (100, 50) with its
  // page at (4, 29) gives (104, 79); for a parent at (60, 40) that becomes (44, 39).
  POINTL o = desktop::DesktopOrigin(book);
  pl::Rect r = l.page.translated(o.x, o.y);
  if (auto parent = win::Find(pw->parent)) {
    POINTL p = desktop::DesktopOrigin(*parent);
    r = r.translated(-p.x, -p.y);
  }
  return r;
}

// Under the lock: page windows take their places; the shown page's window shows, the rest hide.
void ArrangeWindows(const win::Window& w, NotebookData& d) {
  Layout l = LayoutOf(w, d);
  for (const Page& p : d.pages) {
    // A page keeps its handle after the window is destroyed, so a handle that no longer resolves
    // is passed over.
    if (!p.window || !win::Find(p.window)) continue;
    if (p.attributes & BKA_AUTOPAGESIZE) {
      pl::Rect r = PlaceFor(w, l, p.window);
      // Only the move and size flags are given, so the window's place in the stacking order is
      // left alone.
      WinSetWindowPos(p.window, 0, r.x, r.y, r.cx, r.cy, SWP_MOVE | SWP_SIZE);
    }
    // Comes after the move, so a window that turns visible is already in its place.
    WinShowWindow(p.window, p.id == d.top ? TRUE : FALSE);
  }
}

// Under the lock: turns to a page (0: none); BKN_PAGESELECTED when the shown page changed.
void Turn(win::Window& w, NotebookData& d, ULONG id) {
  // Compared before `top` is overwritten. Turning to the page already shown still rearranges and
  // repaints but sends no notice.
  const bool changed = id != d.top;
  d.top = id;
  RevealTab(w, d);
  ArrangeWindows(w, d);
  desktop::InvalidateWindow(w, nullptr, false);
  // Sent last, when the new page, its tab and its window are in place. Turning to 0, when the last
  // page goes, sends nothing.
  if (changed && id) RaiseNotice(w, BKN_PAGESELECTED);
}

void Remove(win::Window& w, NotebookData& d, LONG from, LONG to) {
  // The range is half-open, `to` excluded. An empty one ends here, so clearing an empty notebook
  // turns nothing.
  if (from < 0 || to <= from) return;
  // Looked up before the erase; afterwards a removed shown page could no longer be found by its
  // id.
  const LONG top = d.indexOf(d.top);
  // The windows are hidden while the pages still hold their handles, since ArrangeWindows sees
  // only the pages that remain.
  for (LONG i = from; i < to; ++i)
    if (HWND win = d.pages[static_cast<size_t>(i)].window) WinShowWindow(win, FALSE);
  d.pages.erase(d.pages.begin() + from, d.pages.begin() + to);
  // After the erase, index `from` names the page that followed the removed ones. With pages A B C
  // D, B shown and B and C removed, `from` is 1 and D is now there. If the removed pages were the
  // last ones, the new last page is taken instead.
  ULONG next = d.top;
  if (top >= from && top < to) {
    // The shown page went: the page after the removed ones, else the one before them.
    if (static_cast<size_t>(from) < d.pages.size()) next = d.pages[static_cast<size_t>(from)].id;
    else next = d.pages.empty() ? 0 : d.pages.back().id;
  }
  const size_t majors = static_cast<size_t>(std::count_if(d.pages.begin(), d.pages.end(), [](const Page& p) { return p.major(); }));
  // Keeps the first tab in view within the major pages that are left: if it was 4 and three
  // remain, it becomes 2. Turn then adjusts it further if the shown section's tab would be out of
  // view.
  d.firstMajor = std::min(d.firstMajor, majors > 0 ? majors - 1 : 0);
  // Called even when the shown page stayed, because the tabs have changed and need repainting. The
  // id is then the same, so no notice goes out.
  Turn(w, d, next);
}

// ---------------------------------------------------------------------------------------------
// Painting

void PaintTab(HPS hps, const pl::Rect& r, Side side, bool rounded, bool front, uint32_t color, const std::string& text,
              ULONG style, uint32_t fg, bool focus) {
  // The tab is filled first and its edges are drawn over the fill. Three sides always get a line;
  // the side towards the page gets one only when the tab is not in front.
  pl::chrome::Fill(hps, r, color);
  // The edge away from the page is drawn; rounded tabs cut their outer corners.
  const int32_t cut = rounded ? 3 : 0;
  const uint32_t edge = pl::chrome::kDark;
  switch (side) {
    case Side::Bottom:
      pl::chrome::Line(hps, r.x, r.top() - 1, r.x, r.y + cut, edge);
      pl::chrome::Line(hps, r.x + cut, r.y, r.right() - 1 - cut, r.y, edge);
      pl::chrome::Line(hps, r.right() - 1, r.y + cut, r.right() - 1, r.top() - 1, edge);
      // This row coincides with the page's frame: a tab at y 4, 25 high, ends at 28, one below a
      // page at 29. The fill has covered the frame there, so a front tab opens into the page while
      // other tabs restore the line.
      if (!front) pl::chrome::Line(hps, r.x, r.top() - 1, r.right() - 1, r.top() - 1, edge);
      break;
    case Side::Top:
      pl::chrome::Line(hps, r.x, r.y, r.x, r.top() - 1 - cut, edge);
      pl::chrome::Line(hps, r.x + cut, r.top() - 1, r.right() - 1 - cut, r.top() - 1, edge);
      pl::chrome::Line(hps, r.right() - 1, r.top() - 1 - cut, r.right() - 1, r.y, edge);
      if (!front) pl::chrome::Line(hps, r.x, r.y, r.right() - 1, r.y, edge);
      break;
    case Side::Right:
      pl::chrome::Line(hps, r.x, r.top() - 1, r.right() - 1 - cut, r.top() - 1, edge);
      pl::chrome::Line(hps, r.right() - 1, r.top() - 1 - cut, r.right() - 1, r.y + cut, edge);
      pl::chrome::Line(hps, r.right() - 1 - cut, r.y, r.x, r.y, edge);
      if (!front) pl::chrome::Line(hps, r.x, r.y, r.x, r.top() - 1, edge);
      break;
    case Side::Left:
      pl::chrome::Line(hps, r.right() - 1, r.top() - 1, r.x + cut, r.top() - 1, edge);
      pl::chrome::Line(hps, r.x, r.top() - 1 - cut, r.x, r.y + cut, edge);
      pl::chrome::Line(hps, r.x + cut, r.y, r.right() - 1, r.y, edge);
      if (!front) pl::chrome::Line(hps, r.right() - 1, r.y, r.right() - 1, r.top() - 1, edge);
      break;
  }
  // The text keeps 5 pels clear at each end; a tab narrower than 10 pels leaves it no width
  // instead of a negative one.
  pl::Rect label{r.x + 5, r.y, std::max(0, r.cx - 10), r.cy};
  pl::chrome::Align align = (style & BKS_TABTEXTCENTER) ? pl::chrome::Center : (style & BKS_TABTEXTRIGHT) ? pl::chrome::Right : pl::chrome::Left;
  pl::chrome::Text(hps, label, text, fg, align);
  if (focus) DottedFrame(hps, {r.x + 3, r.y + 3, r.cx - 6, r.cy - 6}, pl::chrome::kText);
}

void PaintBinding(HPS hps, const pl::Rect& b, bool spiral, bool horizontal) {
  if (!spiral) {
    pl::chrome::Fill(hps, b, pl::chrome::kShadow);
    return;
  }
  // Rings through the page edge: a dark loop with a light highlight, every kRingStep pels.
  const int32_t length = horizontal ? b.cx : b.cy;
  // A ring is 4 pels long and is drawn only if it fits whole. A binding of 50 pels gets rings at
  // 6, 18, 30 and 42; one of 45 pels loses the last, which would end at 46. On an upright binding
  // the offsets count down from the top.
  for (int32_t at = 6; at + 4 <= length; at += kRingStep) {
    pl::Rect ring = horizontal ? pl::Rect{b.x + at, b.y + 2, 4, b.cy - 4} : pl::Rect{b.x + 2, b.top() - at - 4, b.cx - 4, 4};
    pl::chrome::Fill(hps, ring, pl::chrome::kDark);
    pl::Rect shine = horizontal ? pl::Rect{ring.x + 1, ring.y + 1, 1, ring.cy - 2} : pl::Rect{ring.x + 1, ring.y + 2, ring.cx - 2, 1};
    pl::chrome::Fill(hps, shine, pl::chrome::kLight);
  }
}

// The shown page's status text, in the major strip after its tabs (major tabs at the bottom
// or top; beside tabs at the right or left there is no room for it).
void PaintStatus(HPS hps, const Layout& l, const Page& p, ULONG style, uint32_t fg) {
  if (!(p.attributes & BKA_STATUSTEXTON) || p.status.empty() || (l.side != Side::Bottom && l.side != Side::Top)) return;
  // The text starts where the last major tab in view ends, or at the page's edge if none is in
  // view.
  int32_t from = l.majors.empty() ? l.page.x : l.majors.back().rect.right();
  // The corner has the same y and height as the major strip, at the bottom as well as the top, so
  // it supplies both. Taking 8 off the width leaves 4 pels free at each end: with no tabs, a page
  // at 4 and the corner at 316, the text gets 8 to 312.
  pl::Rect strip{from + 4, l.corner.y, std::max(0, l.corner.x - from - 8), l.corner.cy};
  pl::chrome::Align align = (style & BKS_STATUSTEXTCENTER) ? pl::chrome::Center : (style & BKS_STATUSTEXTRIGHT) ? pl::chrome::Right : pl::chrome::Left;
  pl::chrome::Text(hps, strip, p.status, fg, align);
}

// What a paint needs, taken under the lock.
struct View : WindowLook {
  // Its tabs index into `d.pages` below, so layout and pages must come from the same moment and
  // stay together.
  Layout l;
  NotebookData d;  // a copy of the pages, the top page and the colours
};

View Snapshot(const win::Window& w, const NotebookData& data) {
  View v{LookOf(w)};
  // The layout is worked out from the live data. The copy leaves out `firstMajor` and the tab
  // sizes, whose effect is already in the layout, so `v.d` must not be laid out again.
  v.l = LayoutOf(w, data);
  v.d.pages = data.pages;
  v.d.top = data.top;
  v.d.pageColor = data.pageColor;
  v.d.majorColor = data.majorColor;
  v.d.minorColor = data.minorColor;
  return v;
}

void Draw(HWND hwnd, HPS hps, const View& v) {
  const pl::Rect& r = v.r;
  const Layout& l = v.l;
  const NotebookData& d = v.d;
  const ULONG style = v.style;
  const bool enabled = v.enabled, focused = v.focused;
  const uint32_t fg = ForegroundColor(hwnd, enabled);
  // The background around the page area, then the page area with its edge (the page window
  // covers it): no pel is filled twice.
  const uint32_t background = DialogBackground(hwnd);
  pl::Region around(r);
  around.subtract(l.page);
  for (const pl::Rect& part : around.rects()) pl::chrome::Fill(hps, part, background);
  // One pel larger than the page on each side, so the frame lies just outside the page window and
  // is not covered by it.
  pl::Rect edge{l.page.x - 1, l.page.y - 1, l.page.cx + 2, l.page.cy + 2};
  pl::chrome::Fill(hps, l.page, d.pageColor);
  pl::chrome::Frame(hps, edge, pl::chrome::kDark);
  // Polygon tabs are drawn the same way as rounded ones.
  const bool spiral = (style & BKS_SPIRALBIND) != 0, rounded = (style & (BKS_ROUNDEDTABS | BKS_POLYGONTABS)) != 0;
  PaintBinding(hps, l.binding, spiral, l.side == Side::Bottom || l.side == Side::Top);
  const LONG topIndex = d.indexOf(d.top);
  const LONG section = topIndex < 0 ? -1 : SectionOf(d, topIndex);
  // Tabs come after the frame because they paint over the part of it they touch.
  for (const Tab& t : l.majors) {
    const Page& p = d.pages[t.page];
    // The section's major tab is in front even when one of its minor pages is shown. The focus
    // frame is stricter and goes to the tab of the shown page itself.
    const bool front = static_cast<LONG>(t.page) == section;
    PaintTab(hps, t.rect, l.side, rounded, front, front ? d.pageColor : d.majorColor, p.tab, style, fg,
             focused && front && p.id == d.top);
  }
  const Side minorSide = l.side == Side::Bottom || l.side == Side::Top ? Side::Right : Side::Bottom;
  for (const Tab& t : l.minors) {
    const Page& p = d.pages[t.page];
    const bool front = p.id == d.top;
    PaintTab(hps, t.rect, minorSide, rounded, front, front ? d.pageColor : d.minorColor, p.tab, style, fg, focused && front);
  }
  // True for major tabs at the bottom or top, where the arrows point left and right; with tabs at
  // the side they point up and down. The two buttons sit side by side in both cases.
  const bool vertical = l.side == Side::Bottom || l.side == Side::Top;
  // The enabling conditions for both buttons match the tests in Mouse, so a button drawn as
  // disabled for want of a page also does nothing when pressed. Change them together.
  ArrowButton(hps, l.prev, vertical ? Direction::Left : Direction::Up, false, enabled && topIndex > 0);
  ArrowButton(hps, l.next, vertical ? Direction::Right : Direction::Down, false,
              enabled && topIndex >= 0 && static_cast<size_t>(topIndex) + 1 < d.pages.size());
  if (topIndex >= 0) PaintStatus(hps, l, d.pages[static_cast<size_t>(topIndex)], style, fg);
}

void Paint(HWND hwnd) {
  // The first function copies what is needed and the second draws from that copy alone, so pages
  // may change while the drawing goes on.
  PaintControl<NotebookData>(
      hwnd, [](win::Window& w, NotebookData& d) { return Snapshot(w, d); },
      [hwnd](HPS hps, const View& v) { Draw(hwnd, hps, v); });
}

// ---------------------------------------------------------------------------------------------
// Input

MRESULT Mouse(HWND hwnd, MPARAM mp1) {
  const POINTL p = PointOf(mp1);
  // A false result means the window has no notebook data; the press is then answered without
  // taking the focus.
  if (!WithControl<NotebookData>(hwnd, false, [&](win::Window& w, NotebookData& d) {
        Layout l = LayoutOf(w, d);
        LONG top = d.indexOf(d.top);
        auto hit = [&](const std::vector<Tab>& tabs) -> LONG {
          for (const Tab& t : tabs)
            if (t.rect.contains(p.x, p.y)) return static_cast<LONG>(t.page);
          return -1;
        };
        LONG to = hit(l.majors);
        // Each test runs only if the earlier ones found nothing, so a major tab goes before a
        // minor one and the buttons come last.
        if (to < 0) to = hit(l.minors);
        if (to < 0 && l.prev.contains(p.x, p.y) && top > 0) to = top - 1;
        if (to < 0 && l.next.contains(p.x, p.y) && top >= 0 && static_cast<size_t>(top) + 1 < d.pages.size()) to = top + 1;
        if (to >= 0) Turn(w, d, d.pages[static_cast<size_t>(to)].id);
        // True even when nothing was hit, so a press anywhere in the notebook goes on to take the
        // focus.
        return true;
      }))
    return TRUE;
  MouseGrab{.focus = true}.apply(hwnd);
  return TRUE;
}

MRESULT KeyInput(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  // Tab handling gets each key first; only what it leaves is looked at here.
  if (HandleTabKey(hwnd, mp1, mp2)) return TRUE;
  Key k = KeyOf(mp1, mp2);
  if (k.isVirtual && (k.vk == IKeyboardEvent::pageUp || k.vk == IKeyboardEvent::pageDown)) {
    // The release is swallowed too, so the default procedure does not see half of a key stroke.
    if (!k.down) return TRUE;
    return WithControl<NotebookData>(hwnd, MRESULT(TRUE), [&](win::Window& w, NotebookData& d) -> MRESULT {
      LONG top = d.indexOf(d.top), to = top + (k.vk == IKeyboardEvent::pageUp ? -1 : 1);
      // The test of `top` is needed: with no page shown it is -1, and page down would otherwise
      // compute 0 and turn to the first page. At either end the key is taken but nothing turns;
      // there is no wrapping.
      if (top >= 0 && to >= 0 && static_cast<size_t>(to) < d.pages.size()) Turn(w, d, d.pages[static_cast<size_t>(to)].id);
      return TRUE;
    });
  }
  return WinDefWindowProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT NotebookMessage(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  using namespace notebook;
  // Most of these messages carry a page id in mp1. Those for dimensions, colours and the page
  // rectangle use mp1 for something else and read it again themselves.
  const ULONG id = ULONGFROMMP(mp1);
  switch (msg) {
    case BKM_INSERTPAGE: return InsertPage(hwnd, id, SHORT1FROMMP(mp2), SHORT2FROMMP(mp2));
    case BKM_DELETEPAGE:
      switch (SHORT1FROMMP(mp2)) {
        case BKA_ALL: return DeleteAll(hwnd) ? TRUE : FALSE;
        case BKA_TAB: return DeleteTabSection(hwnd, id) ? TRUE : FALSE;
        // Any value other than the two above removes just the one page.
        default: return DeletePage(hwnd, id) ? TRUE : FALSE;
      }
    case BKM_TURNTOPAGE: return TurnToPage(hwnd, id) ? TRUE : FALSE;
    case BKM_QUERYPAGECOUNT: return static_cast<MRESULT>(PageCount(hwnd));
    case BKM_QUERYPAGEID: return QueryPage(hwnd, id, SHORT1FROMMP(mp2));
    case BKM_QUERYPAGEWINDOWHWND: return PageWindow(hwnd, id);
    case BKM_SETPAGEWINDOWHWND: return SetPageWindow(hwnd, id, static_cast<HWND>(mp2)) ? TRUE : FALSE;
    case BKM_SETTABTEXT: {
      // A null pointer counts as empty text, since a std::string must not be built from null.
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      return SetTabText(hwnd, id, text ? text : "") ? TRUE : FALSE;
    }
    case BKM_SETSTATUSLINETEXT: {
      const char* text = static_cast<const char*>(PVOIDFROMMP(mp2));
      return SetStatusText(hwnd, id, text ? text : "") ? TRUE : FALSE;
    }
    case BKM_SETDIMENSIONS: {
      USHORT which = SHORT1FROMMP(mp2);
      if (which != BKA_MAJORTAB && which != BKA_MINORTAB) return FALSE;
      // Width and height are the two 16-bit halves of mp1.
      return SetTabSize(hwnd, which == BKA_MAJORTAB, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)) ? TRUE : FALSE;
    }
    // The colour is cut to its low 24 bits here; SetColor itself stores what it is given.
    case BKM_SETNOTEBOOKCOLORS: return SetColor(hwnd, ULONGFROMMP(mp2), ULONGFROMMP(mp1) & 0xFFFFFF) ? TRUE : FALSE;
    case BKM_CALCPAGERECT: {
      auto* rc = static_cast<RECTL*>(PVOIDFROMMP(mp1));
      if (!rc) return FALSE;
      // Works on a copy, so the caller's rectangle is untouched when the calculation fails.
      pl::Rect r = pl::Rect::fromRectl(*rc);
      if (!CalcPageRect(hwnd, r, SHORT1FROMMP(mp2) != 0)) return FALSE;
      *rc = r.toRectl();
      return TRUE;
    }
  }
  // Messages in the notebook's range without a case above are answered with 0 and not passed on.
  return 0;
}

MRESULT NotebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // Built once, on the first message to any notebook, and shared by all of them. The hooks
  // therefore capture nothing and keep all state in the window's NotebookData.
  static const ControlHooks hooks = [] {
    ControlHooks h;
    h.create = [](HWND book, MPARAM) { AttachData(book, [](win::Window&) { return std::make_unique<NotebookData>(); }); };
    h.paint = Paint;
    // A press turns pages; its release and the pointer's moves are the default's.
    h.mouse = [](HWND book, ULONG m, MPARAM p1, MPARAM p2) {
      return m == WM_BUTTON1DOWN || m == WM_BUTTON1DBLCLK ? Mouse(book, p1) : DefControlProc(book, m, p1, p2);
    };
    h.key = KeyInput;
    // A new size changes how many major tabs fit and where the page lies, so the shown section's
    // tab is brought back into view and the page windows are placed again.
    h.size = [](HWND book) {
      WithControl<NotebookData>(book, 0, [](win::Window& w, NotebookData& d) {
        RevealTab(w, d);
        ArrangeWindows(w, d);
        return 0;
      });
    };
    h.own = [](HWND book, ULONG m, MPARAM p1, MPARAM p2, bool& taken) -> MRESULT {
      // Both ends of the range belong to it.
      taken = m >= BKM_CALCPAGERECT && m <= BKM_QUERYSTATUSLINETEXT;
      return taken ? NotebookMessage(book, m, p1, p2) : 0;
    };
    return h;
  }();
  return ControlProc(hooks, hwnd, msg, mp1, mp2);
}

}  // namespace

namespace notebook {

// Returns the new page's id, or 0 if the order is unknown or the reference page is not found. The
// reference matters only for the next and previous orders.
ULONG InsertPage(HWND hwnd, ULONG reference, USHORT attributes, USHORT order) {
  return WithControl<NotebookData>(hwnd, ULONG(0), [&](win::Window& w, NotebookData& d) -> ULONG {
    size_t at;
    switch (order) {
      case BKA_FIRST: at = 0; break;
      case BKA_LAST: at = d.pages.size(); break;
      case BKA_NEXT:
      case BKA_PREV: {
        LONG ref = d.indexOf(reference);
        if (ref < 0) return 0;
        // Insertion happens in front of index `at`: for a reference at index 2, "previous" inserts
        // at 2 and pushes the reference to 3, while "next" inserts at 3.
        at = static_cast<size_t>(ref) + (order == BKA_NEXT ? 1 : 0);
        break;
      }
      default: return 0;
    }
    Page p;
    p.id = NextPageId();
    // Only these four attributes are kept; other bits are dropped.
    p.attributes = attributes & (BKA_MAJOR | BKA_MINOR | BKA_AUTOPAGESIZE | BKA_STATUSTEXTON);
    d.pages.insert(d.pages.begin() + static_cast<ptrdiff_t>(at), p);
    // Inserting before the first major tab in view keeps the same tabs in view.
    size_t ordinal = 0;
    for (size_t i = 0; i < at; ++i) ordinal += d.pages[i].major() ? 1 : 0;
    // With `firstMajor` 2, a new major page at ordinal 1 moves it to 3. One at ordinal 2 leaves
    // it, and the new tab becomes the first in view.
    if (p.major() && ordinal < d.firstMajor) ++d.firstMajor;
    if (!d.top) Turn(w, d, p.id);  // the first page of an empty notebook is shown
    else desktop::InvalidateWindow(w, nullptr, false);
    return p.id;
  });
}

bool DeletePage(HWND hwnd, ULONG page) {
  return WithControl<NotebookData>(hwnd, false, [page](win::Window& w, NotebookData& d) {
    const LONG i = d.indexOf(page);
    if (i < 0) return false;
    Remove(w, d, i, i + 1);
    return true;
  });
}

// Removal runs from the given page up to the next major page and never backwards. For major A,
// minors b and c, major D: giving A removes A, b and c, while giving b removes b and c and keeps
// A.
bool DeleteTabSection(HWND hwnd, ULONG page) {
  return WithControl<NotebookData>(hwnd, false, [page](win::Window& w, NotebookData& d) {
    const LONG i = d.indexOf(page);
    if (i < 0) return false;
    LONG end = i + 1;
    while (static_cast<size_t>(end) < d.pages.size() && !d.pages[static_cast<size_t>(end)].major()) ++end;
    Remove(w, d, i, end);
    return true;
  });
}

bool DeleteAll(HWND hwnd) {
  return WithControl<NotebookData>(hwnd, false, [](win::Window& w, NotebookData& d) {
    Remove(w, d, 0, static_cast<LONG>(d.pages.size()));
    d.firstMajor = 0;
    return true;
  });
}

bool Contains(HWND hwnd, ULONG page) {
  // Id 0 is turned down without taking the lock.
  return page && WithPage(hwnd, page, false, [](win::Window&, NotebookData&, Page&) { return true; });
}

bool SetPageWindow(HWND hwnd, ULONG page, HWND window) {
  return WithPage(hwnd, page, false, [window](win::Window& w, NotebookData& d, Page& p) {
    // Passing 0 detaches the page's window; any other handle must name an existing window, or
    // nothing changes.
    if (window && !win::Find(window)) return false;
    // The old window is hidden here because once replaced it is no longer reached by
    // ArrangeWindows. Setting the same window again skips this and so avoids a needless hide and
    // show.
    if (p.window && p.window != window) WinShowWindow(p.window, FALSE);
    p.window = window;
    ArrangeWindows(w, d);
    return true;
  });
}

HWND PageWindow(HWND hwnd, ULONG page) {
  // A handle whose window has been destroyed is reported as 0, though the page still stores it.
  return WithPage(hwnd, page, HWND(0), [](win::Window&, NotebookData&, Page& p) { return win::Find(p.window) ? p.window : 0; });
}

bool SetTabText(HWND hwnd, ULONG page, const std::string& text) {
  return WithPage(hwnd, page, false, [&](win::Window& w, NotebookData&, Page& p) {
    // Tab sizes are fixed and do not follow the text, so a repaint is enough and no layout
    // changes.
    p.tab = text;
    desktop::InvalidateWindow(w, nullptr, false);
    return true;
  });
}

std::optional<std::string> TabText(HWND hwnd, ULONG page) {
  std::optional<std::string> text;
  // The result travels through `text`, and the 0 is only a filler. An unknown page thus gives no
  // value, while a page without tab text gives an empty string.
  WithPage(hwnd, page, 0, [&](win::Window&, NotebookData&, Page& p) {
    text = p.tab;
    return 0;
  });
  return text;
}

bool SetStatusText(HWND hwnd, ULONG page, const std::string& text) {
  return WithPage(hwnd, page, false, [&](win::Window& w, NotebookData&, Page& p) {
    p.status = text;
    desktop::InvalidateWindow(w, nullptr, false);
    return true;
  });
}

// True for any page of this notebook, including the one already shown.
bool TurnToPage(HWND hwnd, ULONG page) {
  return WithPage(hwnd, page, false, [page](win::Window& w, NotebookData& d, Page&) {
    Turn(w, d, page);
    return true;
  });
}

ULONG TopPage(HWND hwnd) {
  return WithControl<NotebookData>(hwnd, ULONG(0), [](win::Window&, NotebookData& d) { return d.top; });
}

ULONG QueryPage(HWND hwnd, ULONG reference, USHORT which) {
  return WithControl<NotebookData>(hwnd, ULONG(0), [=](win::Window&, NotebookData& d) -> ULONG {
    if (d.pages.empty()) return 0;
    switch (which) {
      case BKA_FIRST: return d.pages.front().id;
      case BKA_LAST: return d.pages.back().id;
      case BKA_TOP: return d.top;
      case BKA_NEXT:
      case BKA_PREV: {
        LONG i = d.indexOf(reference);
        if (i < 0) return 0;
        LONG j = i + (which == BKA_NEXT ? 1 : -1);
        // Stepping past either end gives 0; the order does not wrap around.
        return j >= 0 && static_cast<size_t>(j) < d.pages.size() ? d.pages[static_cast<size_t>(j)].id : 0;
      }
    }
    return 0;
  });
}

LONG PageCount(HWND hwnd) {
  return WithControl<NotebookData>(hwnd, LONG(0), [](win::Window&, NotebookData& d) { return static_cast<LONG>(d.pages.size()); });
}

bool SetTabSize(HWND hwnd, bool major, LONG cx, LONG cy) {
  return WithControl<NotebookData>(hwnd, false, [=](win::Window& w, NotebookData& d) {
    // Negative sizes are refused; 0 is allowed and leaves that kind of tab out where it is the
    // size along the strip.
    if (cx < 0 || cy < 0) return false;
    (major ? d.major : d.minor) = SIZEL{cx, cy};
    RevealTab(w, d);
    // The page rectangle is what the tab strips leave over, so page windows with automatic size
    // must follow a new tab size.
    ArrangeWindows(w, d);
    desktop::InvalidateWindow(w, nullptr, false);
    return true;
  });
}

SIZEL TabSize(HWND hwnd, bool major) {
  return WithControl<NotebookData>(hwnd, SIZEL{0, 0}, [major](win::Window&, NotebookData& d) { return major ? d.major : d.minor; });
}

bool SetColor(HWND hwnd, ULONG area, uint32_t rgb) {
  return WithControl<NotebookData>(hwnd, false, [=](win::Window& w, NotebookData& d) {
    switch (area) {
      case BKA_BACKGROUNDPAGECOLOR: d.pageColor = rgb; break;
      case BKA_BACKGROUNDMAJORCOLOR: d.majorColor = rgb; break;
      case BKA_BACKGROUNDMINORCOLOR: d.minorColor = rgb; break;
      // An unknown area changes no colour and causes no repaint.
      default: return false;
    }
    desktop::InvalidateWindow(w, nullptr, false);
    return true;
  });
}

// Converts between a notebook rectangle and its page rectangle, using this window's style and tab
// sizes but not its actual size. With major tabs at the bottom and the initial sizes, {0, 0, 400,
// 300} becomes {4, 29, 312, 251} and back again. The way back is exact only if the size was not
// cut off at 0.
bool CalcPageRect(HWND hwnd, pl::Rect& r, bool toPage) {
  return WithControl<NotebookData>(hwnd, false, [&](win::Window& w, NotebookData& d) {
    const Insets in = InsetsOf(w.style, d);
    const int32_t dx = in.left + in.right, dy = in.bottom + in.top;
    if (toPage) r = {r.x + in.left, r.y + in.bottom, std::max(0, r.cx - dx), std::max(0, r.cy - dy)};
    else r = {r.x - in.left, r.y - in.bottom, r.cx + dx, r.cy + dy};
    return true;
  });
}

}  // namespace notebook

namespace testing {

std::optional<NotebookState> QueryNotebook(HWND hwnd) {
  return QueryControl<NotebookData>(hwnd, [](win::Window& w, NotebookData& d) {
    NotebookState s;
    for (const Page& p : d.pages) s.pages.push_back({p.id, p.attributes, p.tab, p.status, win::Find(p.window) ? p.window : 0});
    s.top = d.top;
    s.pageRect = LayoutOf(w, d).page;
    s.majorTab = d.major;
    s.minorTab = d.minor;
    s.pageColor = d.pageColor;
    s.majorColor = d.majorColor;
    s.minorColor = d.minorColor;
    return s;
  });
}

// Finds only tabs that are laid out now: one scrolled out of view, or a minor tab of another
// section, gives false and leaves `out` as it was.
bool NotebookTabRect(HWND hwnd, ULONG page, pl::Rect& out) {
  return WithControl<NotebookData>(hwnd, false, [&](win::Window& w, NotebookData& d) {
    Layout l = LayoutOf(w, d);
    for (const auto* tabs : {&l.majors, &l.minors})
      for (const Tab& t : *tabs)
        if (d.pages[t.page].id == page) {
          out = t.rect;
          return true;
        }
    return false;
  });
}

bool NotebookTurnButtonRect(HWND hwnd, bool next, pl::Rect& out) {
  return WithControl<NotebookData>(hwnd, false, [&](win::Window& w, NotebookData& d) {
    Layout l = LayoutOf(w, d);
    // `out` is written before the test, so an empty button rectangle is stored even though the
    // answer is false.
    out = next ? l.next : l.prev;
    return !out.empty();
  });
}

}  // namespace testing

// Must run before a notebook is created by this class name. No extra window bytes are asked for,
// as each notebook's state is attached when it is created.
void RegisterNotebookClass() { WinRegisterClass(0, WC_NOTEBOOK, NotebookProc, 0, 0); }

}  // namespace pl::controls
