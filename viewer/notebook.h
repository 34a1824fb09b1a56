// The information notebook: one notebook control for the whole program, on the main thread, in
// the frame 1049 that the main window makes. Every image opened with View Port has a tab section
// of three pages in it (its picture and identification, "Stats", "Notes"), newest first. The
// image's Telescope makes and removes the pages from its slot thread; the page windows belong to
// that thread. The notebook also runs the Finder: a primary page's "Finder" button
// makes its image's window flash for one second.
//
// Threads: the control and the Finder live on the main thread. The page requests come from slot
// threads and reach the control as synchronous sends, during which the waiting thread serves
// messages sent to its own windows. The page table is guarded by one lock, never held across a
// send, so the main thread's Finder and Exit can never wait on a slot thread that waits on them.
#pragma once

#include <memory>
#include <mutex>

#include "platform/iclui.h"
#include "shell/services/taveno.h"
#include "shell/services/timer_handler.h"
#include "shell/services/window_event_handler.h"

class MainWindow;
class PageBase;
class PagePrimaryImage;
class PageStatistics;
class PageUserNotes;

// One page of an image's section.
struct NotebookPageRecord {
  PageBase* pPage = nullptr;  // not owned: the Telescope made it
  IPageHandle hPage;
  IWindow* pPageWindow = nullptr;  // as the control reports it for hPage
};

struct NotebookPageEntry {
  char szKey[12] = {};  // the image's slot name ("T%04d"); empty when the entry is free
  IWindowHandle hwndImageFrame;
  NotebookPageRecord primary;
  NotebookPageRecord notes;
  NotebookPageRecord statistics;
};

class Notebook : public INotebook, public ICommandHandler, public TimerHandler, public WindowEventHandler {
 public:
  // Builds the notebook in `frame`, sizes it and the frame to the page size of the screen band,
  // and shows it. `rect` keeps its lower-left corner and takes the notebook's size.
  Notebook(IFrameWindow* frame, MainWindow* mainWindow, IRectangle& rect, unsigned long id);
  ~Notebook() override;

  // The three pages of one image, called in this order from the image's slot thread. The first
  // takes the lowest free table entry and throws IInvalidRequest "Unable to create Notebook Page"
  // when all 16 are taken; the other two add their page behind it.
  PagePrimaryImage* CreatePrimaryImagePage(IWindowHandle imageFrame, char* slotName, char* tabText);
  PageStatistics* CreateImageStatisticsPage(char* slotName);
  PageUserNotes* CreateUserNotesPage(char* slotName);
  // Removes the image's tab section and frees its entry; the page objects stay their maker's.
  // Throws IInvalidRequest "Unable to delete Notebook Page" for a key no entry holds.
  void DeleteAllPagesFor(char* slotName);

  // Removes one page by handle when the notebook still holds it (a page object's destructor).
  void RemovePageIfPresent(const IPageHandle& page);

  ISize PageSizeOf() const { return sizePage; }
  NotebookPageEntry EntryOf(long index) const;  // a copy, taken under the table lock

 protected:
  Boolean command(ICommandEvent&) override { return false; }
  Boolean TimeExpired(IEvent& event, IBase::Boolean* stop) override;
  Boolean callback(IEvent& event) override;

 private:
  void CustomizeControlSizes();
  void CreateBackingPage();
  // The entry of a slot name, else the one the last primary page took; -1 when neither is in use.
  LONG EntryIndexFor(const char* slotName) const;
  template <class Page>
  Page* CreateMinorPage(char* slotName, NotebookPageRecord NotebookPageEntry::*after, NotebookPageRecord NotebookPageEntry::*record,
                        const char* tabText);

  // The control's requests, each one send to the control (a direct call on the main thread).
  IPageHandle InsertPage(const IPageHandle& reference, unsigned long attributes, unsigned short order);
  void AttachPageWindow(const IPageHandle& page, IWindow* window, const char* tabText);
  IWindow* PageWindowOf(const IPageHandle& page);

  IFrameWindow* pFrame;
  MainWindow* pMainWindow;
  LONG lTableIndex = -1;
  IWindowHandle hwndFlashing;  // main thread only
  ISize sizeBackingPage;
  ISize sizeNotebook;
  ISize sizePage;
  IPageHandle hBackingPage;
  std::unique_ptr<PageBase> pBackingPage;

  mutable std::mutex tableLock;
  NotebookPageEntry NotebookPageTable[MAX_TELESCOPES];
};
