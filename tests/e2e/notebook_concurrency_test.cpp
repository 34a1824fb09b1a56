// The notebook across threads: slot threads making and removing their pages at once while the
// main thread turns pages, and Exit while a slot thread is in the middle of its page requests.
// Each page request of a slot thread is a send to the main thread's notebook, served there while
// the main thread runs its loop or waits for the other threads at Exit.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>

#include "platform/os2.h"
#include "shell/process.h"
#include "shell/services/taveno.h"
#include "support/load_helpers.h"
#include "support/main_window_access.h"
#include "support/program.h"
#include "support/thread_body.h"
#include "viewer/notebook.h"
#include "viewer/notebook_pages.h"

namespace {

using Access = uiApplicationWindowTestAccess;

using Body = test::ThreadBody;

// One image's pages, made, filled, read, checked for their order and removed, as a Telescope
// does for a load and a close. Faults are counted, not asserted: this runs on a slot thread.
struct PageRound {
  PagePrimaryImage* primary = nullptr;
  PageStatistics* statistics = nullptr;
  PageUserNotes* notes = nullptr;

  void Make(Notebook& book, char* key, std::atomic<int>& faults) {
    char caption[] = "[0436980] [VOYAGER_1] [SATURN_ENCOUNTER]";
    char label[] = "RECORD_BYTES = 836\n";
    char note[] = "rim";
    primary = book.CreatePrimaryImagePage(0, key, caption);
    statistics = book.CreateImageStatisticsPage(key);
    statistics->UpdateStatistics(label);
    notes = book.CreateUserNotesPage(key);
    notes->AddText(note);
    char id[] = "IMAGE ID: 0436980\nFILE NAME: frame.img";
    primary->PlaceTextOnPage(id);
    // The section stays whole whatever the other threads insert meanwhile.
    const IPageHandle p = primary->PageHandleOf();
    if (book.nextPage(p) != book.EntryOf(EntryIndex(book, key)).statistics.hPage) faults++;
    if (std::string(statistics->TextOf().c_str()) != label) faults++;
    if (std::string(notes->TextOf().c_str()) != "\n\nrim") faults++;
  }
  void Remove(Notebook& book, char* key) {
    book.DeleteAllPagesFor(key);
    delete primary;
    delete statistics;
    delete notes;
  }
  static long EntryIndex(Notebook& book, const char* key) {
    for (long i = 0; i < static_cast<long>(MAX_TELESCOPES); ++i)
      if (std::string(book.EntryOf(i).szKey) == key) return i;
    return -1;
  }
};

// Turns the notebook to its next page on the main thread, again and again until told to stop,
// and presses the Finder of the page it left (the notebook then looks the page up in its table).
class PageTurner : public IHandler {
 public:
  static constexpr ULONG kTurn = WM_USER + 0x7F10;
  explicit PageTurner(Notebook& book) : book_(book) {}
  Boolean dispatchHandlerEvent(IEvent& event) override {
    if (event.eventId() != kTurn) return false;
    const IPageHandle top = book_.topPage();
    const IPageHandle next = top.isValid() && book_.containsPage(top) ? book_.nextPage(top) : IPageHandle();
    const IPageHandle to = next.isValid() ? next : book_.firstPage();
    if (to.isValid()) book_.turnToPage(to);
    WinPostMsg(book_.handle(), WM_USER_FIND_IMAGE, MPFROMLONG(static_cast<LONG>(top.asUnsigned())), 0);
    turns++;
    if (!stop) event.window()->postEvent(kTurn);
    return true;
  }
  std::atomic<bool> stop{false};
  std::atomic<int> turns{0};

 private:
  Notebook& book_;
};

TEST(NotebookThreads, SlotThreadsMakePagesAtOnceWhileTheMainThreadTurnsThem) {
  test::ProgramRun run;
  auto& d = run.driver();
  auto& w = test::MainWindowObject(run);
  Notebook& book = *Access::NotebookOf(w);
  PageTurner turner(book);
  turner.handleEventsFor(&w);
  WinPostMsg(run.MainWindow(), PageTurner::kTurn, 0, 0);

  constexpr int kThreads = 4, kRounds = 12;
  std::atomic<int> faults{0}, finished{0};
  std::vector<std::unique_ptr<IThread>> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.push_back(std::make_unique<IThread>(new Body([&, t] {
      char key[12];
      std::snprintf(key, sizeof key, "T%04d", t);
      for (int round = 0; round < kRounds; ++round) {
        PageRound pages;
        pages.Make(book, key, faults);
        pages.Remove(book, key);
      }
      finished++;
    })));
  ASSERT_TRUE(d.WaitUntil([&] { return finished.load() == kThreads; }));
  turner.stop = true;
  d.WaitIdle();
  turner.stopHandlingEventsFor(&w);
  EXPECT_EQ(faults.load(), 0);
  EXPECT_GT(turner.turns.load(), 0);
  EXPECT_EQ(book.totalPages(), 0u);
  for (long i = 0; i < static_cast<long>(MAX_TELESCOPES); ++i) EXPECT_EQ(book.EntryOf(i).szKey[0], '\0') << i;
  threads.clear();
  auto result = run.Exit();
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(result.forced) << d.LayerLog();
}

// A slot thread that starts its page requests only once the main thread is inside Exit's wait
// for the other threads: the wait serves every request, the thread then sees its quit, removes
// its pages (more requests) and ends, and the program ends on its own.
TEST(NotebookThreads, ExitWhileASlotThreadIsInsideItsNotebookRequests) {
  test::ProgramOptions options;
  options.manualClock = true;  // the clock stays put: Exit's bound cannot run out while we look
  test::ProgramRun run(options);
  auto& d = run.driver();
  auto& w = test::MainWindowObject(run);
  Notebook& book = *Access::NotebookOf(w);

  HEV go = 0;
  DosCreateEventSem(nullptr, &go, 0, FALSE);
  std::atomic<bool> waiting{false}, made{false}, removed{false};
  std::atomic<int> faults{0};
  TelescopeInterface& record = Access::Slot(w, 3);
  record.ulStatus = TELESCOPE_IN_USE;
  record.pThread = new IThread(new Body([&] {
    IObjectWindow window;
    record.pObjectWindow = &window;
    char key[] = "T0003";
    waiting = true;
    DosWaitEventSem(go, SEM_INDEFINITE_WAIT);
    PageRound first, second;
    first.Make(book, key, faults);
    first.Remove(book, key);
    second.Make(book, key, faults);
    made = true;
    IApplication::current().run();  // its quit is queued already
    second.Remove(book, key);
    removed = true;
    record.pObjectWindow = nullptr;
  }));
  ASSERT_TRUE(d.WaitUntil([&] { return waiting.load(); }));
  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), 108));
  d.WaitIdle();
  EXPECT_FALSE(d.Exited());
  EXPECT_FALSE(made.load());
  DosPostEventSem(go);
  auto result = d.WaitForExit();
  DosCloseEventSem(go);
  EXPECT_TRUE(made.load());
  EXPECT_TRUE(removed.load());
  EXPECT_EQ(faults.load(), 0);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(result.forced) << d.LayerLog();
  EXPECT_TRUE(result.threadsLeft.empty());
}

}  // namespace
