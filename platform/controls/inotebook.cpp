/*
 * Turns page requests into calls on pl::controls::notebook, naming each page by the id that
 * InsertPage gave it. The four add methods share insert(), which creates the page first and then
 * fills in its texts and window. Methods that take an existing page run check() before they touch
 * it, except containsPage(), which answers false instead of throwing, and the two relative adds,
 * where insert() detects the failure. The object holds no page list; order, top page and sizes are
 * read from the control.
 */
#include "platform/controls/inotebook.h"

#include "platform/controls/controls_api.h"
#include "platform/diag/iexception.h"

namespace nb = pl::controls::notebook;

INotebook::INotebook(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, unsigned long style) {
  create(id, parent, owner, WC_NOTEBOOK, "", style, rect);
}

INotebook::INotebook(unsigned long id, IWindow* parentDialog) : IControl(id, parentDialog, WC_NOTEBOOK) {}

void INotebook::check(const IPageHandle& page) const {
  // Tested first so that a destroyed notebook raises IInvalidRequest; otherwise the page lookup
  // would blame the page handle.
  if (!isValid()) ITHROW(IInvalidRequest("The notebook no longer exists"));
  if (!nb::Contains(handle(), static_cast<ULONG>(page.asUnsigned())))
    ITHROW(IInvalidParameter("The notebook holds no page of that handle"));
}

IPageHandle INotebook::insert(const PageSettings& settings, unsigned long reference, unsigned short order, IWindow* window) {
  if (!isValid()) ITHROW(IInvalidRequest("The notebook no longer exists"));
  // The reference matters for BKA_PREV and BKA_NEXT; first and last pass 0. Attributes are
  // narrowed to 16 bits, so only flags in the low word reach the control.
  ULONG id = nb::InsertPage(handle(), static_cast<ULONG>(reference), static_cast<USHORT>(settings.attributes()), order);
  // Id 0 means that no page was made. Stopping here keeps the calls below from running with an id
  // that names no page.
  if (!id) ITHROW(IInvalidParameter("The notebook holds no page of that handle"));
  // The page already exists at this point, so the texts and window are added to it by id. An empty
  // text is skipped and the page keeps what InsertPage gave it.
  if (!settings.tabText().isEmpty()) nb::SetTabText(handle(), id, settings.tabText().str());
  if (!settings.statusText().isEmpty()) nb::SetStatusText(handle(), id, settings.statusText().str());
  if (window) nb::SetPageWindow(handle(), id, window->handle());
  return IPageHandle(id);
}

IPageHandle INotebook::addFirstPage(const PageSettings& settings, IWindow* window) { return insert(settings, 0, BKA_FIRST, window); }

IPageHandle INotebook::addLastPage(const PageSettings& settings, IWindow* window) { return insert(settings, 0, BKA_LAST, window); }

// No check() of the reference here: a failed insertion comes back as id 0, and insert() throws for
// it.
IPageHandle INotebook::addPageBefore(const PageSettings& settings, const IPageHandle& reference, IWindow* window) {
  return insert(settings, reference.asUnsigned(), BKA_PREV, window);
}

IPageHandle INotebook::addPageAfter(const PageSettings& settings, const IPageHandle& reference, IWindow* window) {
  return insert(settings, reference.asUnsigned(), BKA_NEXT, window);
}

INotebook& INotebook::removePage(const IPageHandle& page) {
  check(page);
  nb::DeletePage(handle(), static_cast<ULONG>(page.asUnsigned()));
  return *this;
}

INotebook& INotebook::removeTabSection(const IPageHandle& page) {
  // Any page of the notebook passes the check, a minor one too; the section then runs from that
  // page onwards, not from the major page before it.
  check(page);
  nb::DeleteTabSection(handle(), static_cast<ULONG>(page.asUnsigned()));
  return *this;
}

INotebook& INotebook::removeAllPages() {
  if (!isValid()) ITHROW(IInvalidRequest("The notebook no longer exists"));
  nb::DeleteAll(handle());
  return *this;
}

bool INotebook::containsPage(const IPageHandle& page) const {
  // A handle of 0 is answered without asking the control, so a default IPageHandle gives false.
  return page.isValid() && nb::Contains(handle(), static_cast<ULONG>(page.asUnsigned()));
}

unsigned long INotebook::totalPages() const { return static_cast<unsigned long>(nb::PageCount(handle())); }

INotebook& INotebook::setTabText(const IPageHandle& page, const IString& text) {
  check(page);
  nb::SetTabText(handle(), static_cast<ULONG>(page.asUnsigned()), text.str());
  return *this;
}

IString INotebook::tabText(const IPageHandle& page) const {
  check(page);
  // TabText may return no value; that becomes an empty string, so callers can't tell it from a
  // page whose tab text is empty.
  return IString(nb::TabText(handle(), static_cast<ULONG>(page.asUnsigned())).value_or(std::string()));
}

INotebook& INotebook::setStatusText(const IPageHandle& page, const IString& text) {
  check(page);
  nb::SetStatusText(handle(), static_cast<ULONG>(page.asUnsigned()), text.str());
  return *this;
}

INotebook& INotebook::setWindow(const IPageHandle& page, IWindow* window) {
  check(page);
  // A null window is passed as handle 0, which leaves the page without a window; insert() instead
  // skips the call for null.
  nb::SetPageWindow(handle(), static_cast<ULONG>(page.asUnsigned()), window ? static_cast<HWND>(window->handle()) : 0);
  return *this;
}

// The page check happens inside windowHandle(), so a wrong page throws here as well and null is
// left to mean that no wrapper was found.
IWindow* INotebook::window(const IPageHandle& page) const { return windowWithHandle(windowHandle(page)); }

IWindowHandle INotebook::windowHandle(const IPageHandle& page) const {
  check(page);
  return nb::PageWindow(handle(), static_cast<ULONG>(page.asUnsigned()));
}

INotebook& INotebook::turnToPage(const IPageHandle& page) {
  check(page);
  nb::TurnToPage(handle(), static_cast<ULONG>(page.asUnsigned()));
  return *this;
}

IPageHandle INotebook::topPage() const { return nb::TopPage(handle()); }
// The reference is 0 because first and last need no starting page. The returned id converts
// implicitly to IPageHandle, and an id of 0 gives a handle whose isValid() is false.
IPageHandle INotebook::firstPage() const { return nb::QueryPage(handle(), 0, BKA_FIRST); }
IPageHandle INotebook::lastPage() const { return nb::QueryPage(handle(), 0, BKA_LAST); }

IPageHandle INotebook::nextPage(const IPageHandle& page) const {
  // The starting page must belong to this notebook, so fetch the neighbour before removing a page
  // in a loop.
  check(page);
  return nb::QueryPage(handle(), static_cast<ULONG>(page.asUnsigned()), BKA_NEXT);
}

IPageHandle INotebook::previousPage(const IPageHandle& page) const {
  check(page);
  return nb::QueryPage(handle(), static_cast<ULONG>(page.asUnsigned()), BKA_PREV);
}

INotebook& INotebook::setMajorTabSize(const ISize& size) {
  // The flag picks the tab kind: true for major, false for minor, here and in TabSize.
  nb::SetTabSize(handle(), true, static_cast<LONG>(size.width()), static_cast<LONG>(size.height()));
  return *this;
}

INotebook& INotebook::setMinorTabSize(const ISize& size) {
  nb::SetTabSize(handle(), false, static_cast<LONG>(size.width()), static_cast<LONG>(size.height()));
  return *this;
}

ISize INotebook::majorTabSize() const {
  SIZEL s = nb::TabSize(handle(), true);
  return {s.cx, s.cy};
}

ISize INotebook::minorTabSize() const {
  SIZEL s = nb::TabSize(handle(), false);
  return {s.cx, s.cy};
}

INotebook& INotebook::setPageBackgroundColor(const IColor& color) {
  nb::SetColor(handle(), BKA_BACKGROUNDPAGECOLOR, color.asRGBLong());
  return *this;
}

INotebook& INotebook::setMajorTabBackgroundColor(const IColor& color) {
  nb::SetColor(handle(), BKA_BACKGROUNDMAJORCOLOR, color.asRGBLong());
  return *this;
}

INotebook& INotebook::setMinorTabBackgroundColor(const IColor& color) {
  nb::SetColor(handle(), BKA_BACKGROUNDMINORCOLOR, color.asRGBLong());
  return *this;
}

IRectangle INotebook::pageRectFor(const IRectangle& notebookRect) const {
  pl::Rect r = notebookRect.asRect();
  // CalcPageRect rewrites r in place; true goes from notebook to page, false the other way. The
  // caller's rectangle stays unchanged because r is a local copy.
  if (!nb::CalcPageRect(handle(), r, true)) ITHROW(IInvalidRequest("The notebook no longer exists"));
  return IRectangle::fromRect(r);
}

IRectangle INotebook::notebookRectFor(const IRectangle& pageRect) const {
  pl::Rect r = pageRect.asRect();
  // With major tabs at the bottom, minor tabs 20 wide and major tabs 30 high, a 300 by 200 page
  // needs a notebook of 328 by 254.
  if (!nb::CalcPageRect(handle(), r, false)) ITHROW(IInvalidRequest("The notebook no longer exists"));
  return IRectangle::fromRect(r);
}

// Only the size is wanted, so the notebook is placed at (0, 0) and the position of the result is
// dropped.
ISize INotebook::pageSize() const { return pageRectFor(IRectangle(IPoint(0, 0), size())).size(); }
