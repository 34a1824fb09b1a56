/*
 * Keeps a notebook with one section per image: a primary page followed by its statistics and notes
 * pages. NotebookPageTable ties each slot name to its image frame and page handles, and tableLock
 * guards it because slot threads create pages concurrently. Creation reserves or finds an entry
 * under the lock, talks to the control without it, then locks again to store the result. The
 * primary page must come first, then statistics, then notes. Find requests look up the frame by
 * page handle, and a timer ends the flash.
 */
#include "viewer/notebook.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "platform/os2.h"
#include "shell/services/display.h"
#include "viewer/notebook_pages.h"

namespace {

constexpr unsigned long kStyle = INotebook::spiralBinding | INotebook::roundedTabs | INotebook::majorTabsBottom |
                                 INotebook::tabTextLeft | INotebook::statusTextCenter;
constexpr unsigned long kMajorPage = BKA_MAJOR | BKA_AUTOPAGESIZE | BKA_STATUSTEXTON;
constexpr unsigned long kMinorPage = BKA_MINOR | BKA_AUTOPAGESIZE | BKA_STATUSTEXTON;
constexpr unsigned long kBackingPageId = 1001;  // no template has this id: a plain frame

// Page sizes by screen height. Screens taller than 1024 take the last band, which keeps
// the notebook inside every supported screen.
struct PageBand {
  LONG upToHeight;
  LONG width, height;
};
constexpr PageBand kPageBands[] = {{480, 500, 242}, {600, 650, 242}, {768, 800, 242}, {1024, 900, 242}};

// The point starts at zero, so a frame that does not fill it in counts as having no border.
POINTL BorderSizeOf(HWND frame) {
  POINTL b{0, 0};
  WinSendMsg(frame, WM_QUERYBORDERSIZE, MPFROMP(&b), 0);
  return b;
}

}  // namespace

// rect is both input and output: its lower left corner is kept and its size is replaced by the
// measured one, so the caller sees the final rectangle.
Notebook::Notebook(IFrameWindow* frame, MainWindow* mainWindow, IRectangle& rect, unsigned long id)
    : INotebook(id, frame, frame, rect, kStyle), WindowEventHandler(nullptr), pFrame(frame), pMainWindow(mainWindow) {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::handleEventsFor(this);
  WindowEventHandler::handleEventsFor(this);
  TimerHandler::handleEventsFor(this);
  setMajorTabSize(ISize(160, 30));
  setMinorTabSize(ISize(80, 25));
  // This sets sizePage and sizeBackingPage, which the backing page and the measurement below
  // depend on.
  CustomizeControlSizes();
  CreateBackingPage();
  sizeNotebook = notebookRectFor(IRectangle(IPoint(0, 0), sizeBackingPage)).size();
  rect = IRectangle(rect.minXMinY(), sizeNotebook);
  const POINTL border = BorderSizeOf(pFrame->handle());
  pFrame->sizeTo(ISize(sizeNotebook.width() + 2 * border.x,
                       sizeNotebook.height() + border.y + 2 + pDisplay->TitleBarHeightOf()));
  moveSizeTo(rect);
  // The backing page has served: it only measured the notebook.
  removePage(hBackingPage);
  // The control has let go of the page by now, so the window behind it can be destroyed.
  hBackingPage = IPageHandle();
  pBackingPage.reset();
  setPageBackgroundColor(IColor(IColor::dialogBackground));
  setMajorTabBackgroundColor(IColor(128, 128, 128));  // CLR_DARKGRAY
  setMinorTabBackgroundColor(IColor(0, 255, 255));
  // An empty szKey marks an entry as free, so this makes the whole table available.
  for (NotebookPageEntry& entry : NotebookPageTable) entry = NotebookPageEntry();
  show();
}

Notebook::~Notebook() {
  IFUNCTRACE_DEVELOP();
  // Pages can be removed only while the control's window still exists.
  if (isValid()) removeAllPages();
  TimerHandler::stopHandlingEventsFor(this);
  WindowEventHandler::stopHandlingEventsFor(this);
  ICommandHandler::stopHandlingEventsFor(this);
}

// Takes the first band whose limit is not below the screen height: 768 gives 800 by 242, and 1080
// passes every limit and keeps the preset last band. With a border of 4 and a title bar of 20, the
// 768 case makes a backing page of 808 by 270.
void Notebook::CustomizeControlSizes() {
  const LONG H = pDisplay->ScreenHeightOf();
  const PageBand* band = &kPageBands[std::size(kPageBands) - 1];
  for (const PageBand& b : kPageBands)
    if (H <= b.upToHeight) {
      band = &b;
      break;
    }
  sizePage = ISize(band->width, band->height);
  const LONG b = BorderSizeOf(pFrame->handle()).y;
  sizeBackingPage = ISize(sizePage.width() + 2 * b, sizePage.height() + 2 * b + pDisplay->TitleBarHeightOf());
}

void Notebook::CreateBackingPage() {
  pBackingPage = std::make_unique<PageBase>(this, this, kBackingPageId, IString("X"), IString("X"));
  pBackingPage->sizeTo(sizeBackingPage);
  hBackingPage = addLastPage(PageSettings(kMajorPage), pBackingPage.get());
}

// ---------------------------------------------------------------------------------------------
// The control's requests. WinSendMsg is a direct call on the control's own thread and a
// synchronous send from any other; no lock of ours is held here.

IPageHandle Notebook::InsertPage(const IPageHandle& reference, unsigned long attributes, unsigned short order) {
  const ULONG page = static_cast<ULONG>(reinterpret_cast<uintptr_t>(
      WinSendMsg(handle(), BKM_INSERTPAGE, MPFROMLONG(static_cast<LONG>(reference.asUnsigned())),
                 MPFROM2SHORT(static_cast<int>(attributes), order))));
  if (!page) ITHROW(IInvalidRequest("The notebook did not take the page"));
  return IPageHandle(page);
}

void Notebook::AttachPageWindow(const IPageHandle& page, IWindow* window, const char* tabText) {
  const MPARAM id = MPFROMLONG(static_cast<LONG>(page.asUnsigned()));
  WinSendMsg(handle(), BKM_SETPAGEWINDOWHWND, id, MPFROMHWND(window->handle()));
  WinSendMsg(handle(), BKM_SETTABTEXT, id, MPFROMP(tabText));
}

IWindow* Notebook::PageWindowOf(const IPageHandle& page) {
  const HWND hwnd = HWNDFROMMP(WinSendMsg(handle(), BKM_QUERYPAGEWINDOWHWND, MPFROMLONG(static_cast<LONG>(page.asUnsigned())), 0));
  return IWindow::windowWithHandle(hwnd);
}

// BKA_SINGLE deletes this page alone, unlike the BKA_TAB used for a whole section. An invalid
// handle is ignored.
void Notebook::RemovePageIfPresent(const IPageHandle& page) {
  if (!page.isValid()) return;
  WinSendMsg(handle(), BKM_DELETEPAGE, MPFROMLONG(static_cast<LONG>(page.asUnsigned())), MPFROMSHORT(BKA_SINGLE));
}

// ---------------------------------------------------------------------------------------------
// The pages

NotebookPageEntry Notebook::EntryOf(long index) const {
  std::lock_guard<std::mutex> lock(tableLock);
  if (index < 0 || index >= static_cast<long>(MAX_TELESCOPES)) return NotebookPageEntry();
  return NotebookPageTable[index];
}

PagePrimaryImage* Notebook::CreatePrimaryImagePage(IWindowHandle imageFrame, char* slotName, char* tabText) {
  IFUNCTRACE_DEVELOP();
  LONG index = -1;
  {
    // The entry is taken at once, key and all, so that a creation on another slot thread
    // cannot choose it while this one talks to the control.
    std::lock_guard<std::mutex> lock(tableLock);
    // Cleared first, so that a creation that finds the table full leaves no earlier image as the
    // fallback of EntryIndexFor.
    lTableIndex = -1;
    for (LONG i = 0; i < static_cast<LONG>(MAX_TELESCOPES); ++i)
      if (!NotebookPageTable[i].szKey[0]) {
        index = i;
        break;
      }
    if (index >= 0) {
      NotebookPageEntry& entry = NotebookPageTable[index];
      entry = NotebookPageEntry();
      std::snprintf(entry.szKey, sizeof entry.szKey, "%s", slotName ? slotName : "");
      if (!entry.szKey[0]) entry.szKey[0] = ' ';  // a nameless image still holds its entry
      entry.hwndImageFrame = imageFrame;
      lTableIndex = index;
    }
  }
  if (index < 0) ITHROW(IInvalidRequest("Unable to create Notebook Page"));
  auto* page = new PagePrimaryImage(this, this, index);
  // BKA_FIRST needs no reference page, hence the empty handle; the newest image's section goes to
  // the front.
  const IPageHandle handle = InsertPage(IPageHandle(), kMajorPage, BKA_FIRST);
  AttachPageWindow(handle, page, tabText ? tabText : "");
  page->SetPage(handle);
  page->sizeTo(sizePage);
  IWindow* window = PageWindowOf(handle);
  // The lock is taken again only after the sends. Holding it across them could deadlock: a send
  // from a slot thread waits for the control's thread, which may itself be waiting for tableLock
  // in callback.
  std::lock_guard<std::mutex> lock(tableLock);
  NotebookPageTable[index].primary = {page, handle, window};
  return page;
}

// The caller must hold tableLock; this does not take it. An exact name match wins; otherwise the
// last primary page's entry is used if it is still occupied. If that entry was 2 and has since
// been deleted, its key is empty and the result is -1.
LONG Notebook::EntryIndexFor(const char* slotName) const {
  if (slotName && slotName[0])
    for (LONG i = 0; i < static_cast<LONG>(MAX_TELESCOPES); ++i)
      if (std::strcmp(NotebookPageTable[i].szKey, slotName) == 0) return i;
  return lTableIndex >= 0 && NotebookPageTable[lTableIndex].szKey[0] ? lTableIndex : -1;
}

// The two member pointers choose the page to insert behind and the record to fill. Statistics goes
// behind primary and notes behind statistics, which gives the order primary, Stats, Notes. If the
// page to follow has no valid handle yet, the call throws before creating anything.
template <class Page>
Page* Notebook::CreateMinorPage(char* slotName, NotebookPageRecord NotebookPageEntry::*after,
                                NotebookPageRecord NotebookPageEntry::*record, const char* tabText) {
  // The entry is the image's own: several slot threads may be making pages at once, so the
  // last primary page made need not be this image's.
  LONG index;
  IPageHandle reference;
  {
    std::lock_guard<std::mutex> lock(tableLock);
    index = EntryIndexFor(slotName);
    if (index >= 0) reference = (NotebookPageTable[index].*after).hPage;
  }
  if (index < 0 || !reference.isValid()) ITHROW(IInvalidRequest("Unable to create Notebook Page"));
  auto* page = new Page(this, this, index);
  const IPageHandle handle = InsertPage(reference, kMinorPage, BKA_NEXT);
  AttachPageWindow(handle, page, tabText);
  page->sizeTo(sizePage);
  IWindow* window = PageWindowOf(handle);
  {
    std::lock_guard<std::mutex> lock(tableLock);
    NotebookPageTable[index].*record = {page, handle, window};
  }
  // Setup runs once the record is stored and the lock released, so it can look up its own entry
  // through EntryOf without blocking on itself.
  page->Setup(window);
  return page;
}

PageStatistics* Notebook::CreateImageStatisticsPage(char* slotName) {
  IFUNCTRACE_DEVELOP();
  return CreateMinorPage<PageStatistics>(slotName, &NotebookPageEntry::primary, &NotebookPageEntry::statistics, "Stats");
}

PageUserNotes* Notebook::CreateUserNotesPage(char* slotName) {
  IFUNCTRACE_DEVELOP();
  return CreateMinorPage<PageUserNotes>(slotName, &NotebookPageEntry::statistics, &NotebookPageEntry::notes, "Notes");
}

// The handle is copied out and the entry freed under the lock; the control is told afterwards. A
// null or unknown name throws.
void Notebook::DeleteAllPagesFor(char* slotName) {
  IFUNCTRACE_DEVELOP();
  IPageHandle section;
  bool found = false;
  {
    std::lock_guard<std::mutex> lock(tableLock);
    for (NotebookPageEntry& entry : NotebookPageTable)
      if (slotName && entry.szKey[0] && std::strcmp(entry.szKey, slotName) == 0) {
        section = entry.primary.hPage;
        entry = NotebookPageEntry();
        found = true;
        break;
      }
  }
  if (!found) ITHROW(IInvalidRequest("Unable to delete Notebook Page"));
  // BKA_TAB on a major page also deletes the minor pages behind it, so the primary handle is
  // enough to remove the statistics and notes pages.
  if (section.isValid())
    WinSendMsg(handle(), BKM_DELETEPAGE, MPFROMLONG(static_cast<LONG>(section.asUnsigned())), MPFROMSHORT(BKA_TAB));
}

// ---------------------------------------------------------------------------------------------
// The Finder: one image flashes at a time, for one second.

IBase::Boolean Notebook::callback(IEvent& event) {
  if (event.eventId() != WM_USER_FIND_IMAGE) return false;
  const unsigned long page = event.parameter1().asUnsignedLong();
  IWindowHandle frame;
  if (page) {
    std::lock_guard<std::mutex> lock(tableLock);
    for (const NotebookPageEntry& entry : NotebookPageTable)
      if (entry.szKey[0] && entry.primary.hPage.asUnsigned() == page) {
        frame = entry.hwndImageFrame;
        break;
      }
  }
  // A valid hwndFlashing means a flash is running. A request 400 ms into it is dropped, not
  // queued, and the first flash still ends at its own time.
  if (frame.isValid() && !hwndFlashing.isValid()) {
    hwndFlashing = frame;
    WinPostMsg(frame, WM_USER_FIND_IMAGE, 0, 0);
    StartTimer(this, NOTEBOOK_TIMER_ID, 1000);
  }
  return true;
}

// Other timers' events are passed on. Clearing hwndFlashing lets the next find request through and
// keeps a further expiry from posting a second end.
IBase::Boolean Notebook::TimeExpired(IEvent& event, IBase::Boolean*) {
  if (event.parameter1().asUnsignedLong() != NOTEBOOK_TIMER_ID) return false;
  if (hwndFlashing.isValid()) WinPostMsg(hwndFlashing, WM_USER_END_FLASH, 0, 0);
  hwndFlashing = IWindowHandle();
  return true;
}
