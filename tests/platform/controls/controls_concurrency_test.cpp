// Controls used across threads: notebook pages whose windows a slot thread makes in the main
// thread's notebook, and control requests that complete while the owning thread sleeps.
#include <gtest/gtest.h>

#include <atomic>

#include "dialog_fixture.h"

namespace {

using controlstest::DialogRun;
using PS = INotebook::PageSettings;

IRectangle At(long x, long y, long cx, long cy) { return IRectangle(IPoint(x, y), ISize(cx, cy)); }

class Body : public IThreadFn {
 public:
  explicit Body(std::function<void()> fn) : fn_(std::move(fn)) {}
  void run() override { fn_(); }

 private:
  std::function<void()> fn_;
};

// What a slot thread leaves for the test to check (written before it blocks, read after
// WaitIdle, so the kernel's lock orders the two).
struct SlotPages {
  TID tid = 0;
  IPageHandle primary, stats, notes;
  HWND primaryWindow = 0, statsWindow = 0, notesWindow = 0;
};

// The slot thread's part of an image: three pages in the main thread's notebook, their
// windows made by this thread; then its message loop; at the end its section goes.
void RunSlot(INotebook* book, const char* caption, SlotPages& out) {
  auto make = [&](const char* text) {
    auto w = std::make_unique<IStaticText>(0, book, book, IRectangle());
    w->setText(text);
    return w;
  };
  auto primary = make(caption), stats = make("RECORD_BYTES = 836"), notes = make("notes");
  out.tid = IThread::current().id();
  out.primary = book->addFirstPage(PS(PS::majorTab | PS::autoPageSize | PS::statusTextOn), primary.get());
  book->setTabText(out.primary, caption);
  out.stats = book->addPageAfter(PS(PS::minorTab | PS::autoPageSize | PS::statusTextOn), out.primary, stats.get());
  book->setTabText(out.stats, "Stats");
  out.notes = book->addPageAfter(PS(PS::minorTab | PS::autoPageSize | PS::statusTextOn), out.stats, notes.get());
  book->setTabText(out.notes, "Notes");
  out.primaryWindow = book->window(out.primary)->handle();
  out.statsWindow = book->window(out.stats)->handle();
  out.notesWindow = book->window(out.notes)->handle();
  IApplication::current().run();
  book->removeTabSection(out.primary);
}

TEST(NotebookThreads, PageWindowsOfSlotThreadsInTheMainThreadsNotebook) {
  INotebook* book = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    book = &r.Keep(std::make_unique<INotebook>(1048, &d, &d, At(4, 4, 560, 420),
                                               INotebook::visible | INotebook::spiralBinding | INotebook::majorTabsBottom));
    book->setMajorTabSize(ISize(160, 30));
    book->setMinorTabSize(ISize(80, 25));
  });
  auto& d = run.driver();
  auto& c = run.controls();
  SlotPages a, b;
  run.OnDialogThread([&] { IThread(new Body([&] { RunSlot(book, "c4369805", a); })); });
  run.OnDialogThread([&] { IThread(new Body([&] { RunSlot(book, "c4369806", b); })); });
  ASSERT_NE(a.tid, 0u);
  ASSERT_NE(b.tid, 0u);
  HWND nb = run.control(1048);
  // The newer image's section comes first; its window belongs to its own slot thread.
  auto s = c.Notebook(nb);
  ASSERT_EQ(s->pages.size(), 6u);
  EXPECT_EQ(s->pages[0].id, b.primary);
  EXPECT_EQ(s->pages[3].id, a.primary);
  EXPECT_EQ(d.Info(a.primaryWindow)->tid, a.tid);
  EXPECT_EQ(d.Info(b.statsWindow)->tid, b.tid);
  EXPECT_NE(a.tid, d.Info(nb)->tid);
  EXPECT_EQ(s->top, a.primary);  // the first page made stays shown
  const struct {
    const char* name;
    std::function<void()> act;
    HWND shown;
  } rows[] = {
      {"b's major tab", [&] { c.ClickNotebookTab(nb, b.primary); }, b.primaryWindow},
      {"b's Notes tab", [&] { c.ClickNotebookTab(nb, b.notes); }, b.notesWindow},
      {"a's major tab", [&] { c.ClickNotebookTab(nb, a.primary); }, a.primaryWindow},
      {"a's Stats tab", [&] { c.ClickNotebookTab(nb, a.stats); }, a.statsWindow},
  };
  const HWND all[] = {a.primaryWindow, a.statsWindow, a.notesWindow, b.primaryWindow, b.statsWindow, b.notesWindow};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.act();
    for (HWND h : all) EXPECT_EQ(d.Info(h)->visible, h == row.shown);
    // The shown page is painted by its own thread: its text is on the screen.
    pl::Rect r = d.Info(row.shown)->rect;
    bool text = false;
    for (int32_t y = r.y; y < r.top() && !text; ++y)
      for (int32_t x = r.x; x < r.x + 200 && !text; ++x) text = d.PixelAt(x, y) == 0x000000;
    EXPECT_TRUE(text);
  }
  // Closing image a: its slot thread ends its loop and removes its section.
  WinPostMsg(a.primaryWindow, WM_QUIT, 0, 0);
  d.WaitIdle();
  s = c.Notebook(nb);
  ASSERT_EQ(s->pages.size(), 3u);
  EXPECT_EQ(s->pages[0].id, b.primary);
  EXPECT_EQ(s->top, b.notes);  // the shown page went with nothing after it: the one before shows
  EXPECT_TRUE(d.Info(b.notesWindow)->visible);
  WinPostMsg(b.primaryWindow, WM_QUIT, 0, 0);
  d.WaitIdle();
  EXPECT_EQ(c.Notebook(nb)->pages.size(), 0u);
}

TEST(ControlThreads, RequestsCompleteWhileTheOwningThreadSleeps) {
  ICheckBox* dropLines = nullptr;
  IEntryField* status = nullptr;
  IListBox* list = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    dropLines = &r.Keep(std::make_unique<ICheckBox>(2282, &d, &d, At(20, 300, 200, 20)));
    dropLines->select();
    status = &r.Keep(std::make_unique<IEntryField>(2346, &d, &d, At(20, 250, 300, 22)));
    status->setLimit(60);
    list = &r.Keep(std::make_unique<IListBox>(2344, &d, &d, At(20, 100, 300, 120), IListBox::defaultStyle | IListBox::multipleSelect));
  });
  auto& d = run.driver();
  int64_t slept = -1, worked = -1, woke = -1;
  bool sawSelected = false;
  HEV go = 0;
  DosCreateEventSem(nullptr, &go, 0, FALSE);
  run.OnDialogThread([&] {
    IThread(new Body([&] {
      DosWaitEventSem(go, SEM_INDEFINITE_WAIT);
      // A worker reading and changing main-thread controls while the main thread sleeps.
      sawSelected = dropLines->isSelected();
      status->setText("Saved To: /home/user/SELECTED.001");
      list->addAsLast("c4369805.imq");
      list->select(0);
      worked = d.Now();
    }));
    slept = d.Now();
    DosPostEventSem(go);
    DosSleep(3000);
    woke = d.Now();
  });
  d.WaitIdle();
  DosCloseEventSem(go);
  EXPECT_TRUE(sawSelected);
  EXPECT_EQ(worked, slept);  // done before the sleeper's clock moved at all
  EXPECT_EQ(woke, slept + 3000);
  EXPECT_EQ(status->text(), "Saved To: /home/user/SELECTED.001");
  EXPECT_EQ(run.controls().List(run.control(2344))->selected, std::vector<LONG>{0});
  // The notices went to the main thread as posts, handled after its sleep.
  size_t changes = 0, selects = 0;
  for (const auto& n : run.recorder().notices()) {
    changes += n.id == 2346 && n.code == EN_CHANGE;
    selects += n.id == 2344 && n.code == LN_SELECT;
  }
  EXPECT_EQ(changes, 1u);
  EXPECT_EQ(selects, 1u);
}

}  // namespace
