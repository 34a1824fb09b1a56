// Notebooks: the page-rectangle arithmetic, pages in order with handles never reused, tab
// sections, turning pages by clicking tabs, and page windows sized to the page.
#include <gtest/gtest.h>

#include <set>

#include "dialog_fixture.h"

namespace {

using controlstest::DialogRun;
using PS = INotebook::PageSettings;

// Builds dialogs with notebooks in them and looks at the result from two sides: the INotebook
// calls, and the state the control itself reports through the run's controls and driver. Each
// DialogRun takes a builder that creates the controls and stores pointers to them in the test's
// locals, and the test body then works through those pointers. The controls are handed to the run
// with Keep, so the pointers are of use only while the run lives. The expected rectangles rest on
// the tab sizes set while building, so changing those shifts the numbers in the tests.
IRectangle At(long x, long y, long cx, long cy) { return IRectangle(IPoint(x, y), ISize(cx, cy)); }

// The information notebook's styles and tab sizes.
constexpr unsigned long kStyle = INotebook::visible | INotebook::spiralBinding | INotebook::roundedTabs |
                                 INotebook::majorTabsBottom | INotebook::tabTextLeft | INotebook::statusTextCenter;

// The id 1048 is how the tests find the control again with run.control. With these tab sizes and
// tabs at the bottom, the 560 x 420 window loses 88 pels of width and 54 of height, which leaves a
// page of 472 x 366.
INotebook& MakeNotebook(DialogRun& r, IFrameWindow& d, unsigned long style = kStyle) {
  auto& nb = r.Keep(std::make_unique<INotebook>(1048, &d, &d, At(4, 4, 560, 420), style));
  nb.setMajorTabSize(ISize(160, 30));
  nb.setMinorTabSize(ISize(80, 25));
  return nb;
}

TEST(Notebook, PageRectangleArithmetic) {
  INotebook *bottom = nullptr, *right = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    bottom = &MakeNotebook(r, d);
    right = &r.Keep(std::make_unique<INotebook>(1049, &d, &d, At(4, 4, 300, 200), INotebook::visible | INotebook::majorTabsRight));
    right->setMajorTabSize(ISize(160, 30));
    right->setMinorTabSize(ISize(80, 25));
  });
  // Major tabs at the bottom: notebook = page + (2 x 4 + 80, 2 x 4 + 30 + 16) = page + (88, 54),
  // the page 4 in from the left and 4 + 30 up from the bottom.
  const struct {
    INotebook* book;
    ISize page;
    // Given by its corners, not by a size: (-4, -34, 584, 262) is 588 wide and 296 high, that is
    // 500 + 88 by 242 + 54.
    IRectangle notebook;
  } rows[] = {
      {bottom, ISize(500, 242), IRectangle(-4, -34, 584, 262)},
      {bottom, ISize(650, 242), IRectangle(-4, -34, 734, 262)},
      {bottom, ISize(800, 242), IRectangle(-4, -34, 884, 262)},
      {bottom, ISize(900, 242), IRectangle(-4, -34, 984, 262)},
      // Major tabs at the right (PM's default): page + (8 + 160 + 16, 8 + 25), binding at the left.
      {right, ISize(800, 242), IRectangle(-20, -29, 964, 246)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page.width());
    IRectangle page(IPoint(0, 0), row.page);
    IRectangle nb = row.book->notebookRectFor(page);
    EXPECT_EQ(nb.asRect(), row.notebook.asRect());
    // The two calls must undo each other: the notebook rectangle just computed goes back in and
    // has to give the page at (0, 0) again.
    EXPECT_EQ(row.book->pageRectFor(nb).asRect(), page.asRect());
  }
  // The same through BKM_CALCPAGERECT, and the notebook's own page area.
  RECTL rc{0, 0, 800, 242};
  // FALSE asks for the notebook rectangle around a given page. The answer overwrites the page in
  // rc, which is why rc is compared afterwards, now as origin and size: 800 + 88 = 888 and 242 +
  // 54 = 296.
  run.OnDialogThread([&] { WinSendMsg(run.control(1048), BKM_CALCPAGERECT, MPFROMP(&rc), FALSE); });
  EXPECT_EQ(pl::Rect::fromRectl(rc), (pl::Rect{-4, -34, 888, 296}));
  EXPECT_EQ(bottom->pageSize().width(), 560 - 88);
  EXPECT_EQ(bottom->pageSize().height(), 420 - 54);
  EXPECT_EQ(run.controls().Notebook(run.control(1048))->pageRect, (pl::Rect{4, 34, 472, 366}));
}

// Starts with a backing page that stays last while sections are put in front of it, then removes
// pages and adds one more, so that a reused handle would show.
TEST(Notebook, PagesKeepTheirOrderAndHandlesAreNeverReused) {
  INotebook* nb = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) { nb = &MakeNotebook(r, d); });
  const unsigned long major = PS::majorTab | PS::autoPageSize | PS::statusTextOn;
  const unsigned long minor = PS::minorTab | PS::autoPageSize | PS::statusTextOn;
  // Takes the ids from the control's own page list, not from the INotebook object.
  auto order = [&] {
    std::vector<unsigned long> ids;
    auto state = run.controls().Notebook(run.control(1048));
    for (const auto& p : state->pages) ids.push_back(p.id);
    return ids;
  };
  std::set<unsigned long> seen;
  // The insert reports false for a handle already in the set. Handles of removed pages stay in it,
  // so page c is held against those too.
  auto fresh = [&](IPageHandle h) {
    EXPECT_TRUE(h.isValid());
    EXPECT_TRUE(seen.insert(h).second) << "handle " << h.asUnsigned() << " given twice";
    return h;
  };
  IPageHandle backing = fresh(nb->addLastPage(PS(major)));
  IPageHandle a = fresh(nb->addFirstPage(PS(major)));
  IPageHandle aStats = fresh(nb->addPageAfter(PS(minor), a));
  IPageHandle aNotes = fresh(nb->addPageAfter(PS(minor), aStats));
  nb->setTabText(a, "c4369805");
  nb->setTabText(aStats, "Stats");
  nb->setTabText(aNotes, "Notes");
  // A second image's section goes in front of the first.
  IPageHandle b = fresh(nb->addFirstPage(PS(major)));
  IPageHandle bStats = fresh(nb->addPageAfter(PS(minor), b));
  EXPECT_EQ(order(), (std::vector<unsigned long>{b, bStats, a, aStats, aNotes, backing}));
  EXPECT_EQ(nb->tabText(aStats), "Stats");
  EXPECT_EQ(nb->firstPage(), b);
  // The page order runs on across sections: bStats ends b's section, and the page after it is a's
  // major page.
  EXPECT_EQ(nb->nextPage(bStats), a);
  // Removing a's section takes its major page and the minor pages behind it.
  nb->removeTabSection(a);
  // The section ends before the next major tab, so backing survives.
  EXPECT_EQ(order(), (std::vector<unsigned long>{b, bStats, backing}));
  EXPECT_FALSE(nb->containsPage(a));
  EXPECT_FALSE(nb->containsPage(aNotes));
  EXPECT_TRUE(nb->containsPage(bStats));
  nb->removePage(backing);
  IPageHandle c = fresh(nb->addLastPage(PS(major)));  // never one given before
  EXPECT_EQ(order(), (std::vector<unsigned long>{b, bStats, c}));
  // Requests with a handle the notebook does not hold throw and change nothing.
  EXPECT_THROW(nb->removePage(a), IInvalidParameter);
  EXPECT_THROW(nb->addPageAfter(PS(minor), aStats), IInvalidParameter);
  EXPECT_THROW(nb->setTabText(IPageHandle(0), "x"), IInvalidParameter);
  EXPECT_THROW(nb->turnToPage(aNotes), IInvalidParameter);
  // The pages b, bStats and c are still there after the four refused calls.
  EXPECT_EQ(nb->totalPages(), 3u);
  nb->removeAllPages();
  EXPECT_EQ(nb->totalPages(), 0u);
  EXPECT_FALSE(nb->topPage().isValid());
}

TEST(Notebook, TabClicksTurnPagesAndPageWindowsFillThePage) {
  INotebook* nb = nullptr;
  IPageHandle a, aStats, b;
  std::vector<IWindow*> windows;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    nb = &MakeNotebook(r, d);
    // The windows start with an empty rectangle, so the size they show later comes from the
    // notebook. The order of the calls fixes their index: A is 0, A stats is 1 and B is 2.
    auto page = [&](const char* text) {
      auto& w = r.Keep(std::make_unique<IStaticText>(0, nb, nb, IRectangle()));
      w.setText(text);
      windows.push_back(&w);
      return &w;
    };
    a = nb->addLastPage(PS("c4369805", "", PS::majorTab | PS::autoPageSize | PS::statusTextOn), page("A"));
    aStats = nb->addPageAfter(PS("Stats", "", PS::minorTab | PS::autoPageSize | PS::statusTextOn), a, page("A stats"));
    b = nb->addLastPage(PS("c4369806", "", PS::majorTab | PS::autoPageSize | PS::statusTextOn), page("B"));
  });
  auto& c = run.controls();
  auto& d = run.driver();
  HWND book = run.control(1048);
  // The control reports its page area relative to itself. Adding the notebook's own position makes
  // it comparable with the rectangles that Info gives for the page windows.
  auto pageRect = [&] {
    auto s = c.Notebook(book);
    auto info = d.Info(book);
    return s->pageRect.translated(info->rect.x, info->rect.y);
  };
  auto shown = [&] {
    std::vector<std::string> out;
    for (IWindow* w : windows)
      if (d.Info(w->handle())->visible) out.push_back(d.Text(w->handle()));
    return out;
  };
  EXPECT_EQ(nb->topPage(), a);  // the first page of an empty notebook shows
  EXPECT_EQ(nb->window(aStats), windows[1]);
  // This covers the two hidden page windows as well as the one on top.
  for (IWindow* w : windows) EXPECT_EQ(d.Info(w->handle())->rect, pageRect());
  const struct {
    const char* name;
    std::function<void()> act;
    IPageHandle* top;
    std::vector<std::string> shown;
  } rows[] = {
      {"at the start", [] {}, &a, {"A"}},
      {"a click on the Stats tab", [&] { c.ClickNotebookTab(book, aStats); }, &aStats, {"A stats"}},
      {"a click on the second major tab", [&] { c.ClickNotebookTab(book, b); }, &b, {"B"}},
      {"the previous-page button", [&] { c.ClickNotebookTurnButton(book, false); }, &aStats, {"A stats"}},
      {"Page Up on the notebook", [&] { d.Key(IKeyboardEvent::pageUp); }, &a, {"A"}},
      {"turnToPage from the test's thread", [&] { nb->turnToPage(b); }, &b, {"B"}},
      {"removing the shown page turns to the one before", [&] { nb->removePage(b); }, &aStats, {"A stats"}},
  };
  // Each row goes on from the page the row before left on top, so the rows can't be reordered. The
  // previous-page button, for example, reaches aStats only because b was on top.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.act();
    d.WaitIdle();
    EXPECT_EQ(nb->topPage(), *row.top);
    EXPECT_EQ(shown(), row.shown);
  }
  // A resized notebook sizes its page windows again.
  nb->sizeTo(ISize(600, 400));
  d.WaitIdle();
  // Page a is hidden at this point, with aStats on top, yet its window has to follow the new size.
  EXPECT_EQ(d.Info(windows[0]->handle())->rect, pageRect());
  EXPECT_EQ(pageRect().cx, 600 - 88);
}

}  // namespace
