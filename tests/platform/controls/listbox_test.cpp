// List boxes and combo boxes driven by clicks and keys, and their PM list messages.
#include <gtest/gtest.h>

#include <cstring>

#include "dialog_fixture.h"

namespace {

using controlstest::DialogRun;
using controlstest::Notice;
using pl::testdrv::ScrollArrow;

// With y as the bottom edge, a box at y 300 and 80 high has its top at 380, a sum the combo box
// test below depends on.
IRectangle At(long x, long y, long cx, long cy) { return IRectangle(IPoint(x, y), ISize(cx, cy)); }

// Twelve names with indexes 0 to 11, in no alphabetical order. The tests use the index both to
// click and to look up the expected text, so inserting a name shifts the expected values.
const char* const kPlanets[] = {"MERCURY", "VENUS", "EARTH", "MARS",   "JUPITER", "SATURN",
                                "URANUS",  "NEPTUNE", "PLUTO", "CERES", "VESTA",   "PALLAS"};

// Each comparison adds 0 or 1, so the result is the number of notices with both this id and this
// code.
size_t Count(const std::vector<Notice>& notices, ULONG id, USHORT code) {
  size_t n = 0;
  for (const Notice& x : notices) n += x.id == id && x.code == code;
  return n;
}

// Notes the id of the control for each select and enter event. Both methods return false, so the
// events are only watched and still reach the other handlers.
class SelectCounter : public ISelectHandler {
 public:
  std::vector<ULONG> selects, enters;

 protected:
  Boolean selected(IControlEvent& e) override {
    selects.push_back(static_cast<ULONG>(e.controlId()));
    return false;
  }
  Boolean enter(IControlEvent& e) override {
    enters.push_back(static_cast<ULONG>(e.controlId()));
    return false;
  }
};

TEST(ListBox, SingleSelectionByClicksAndKeys) {
  IListBox* list = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    list = &r.Keep(std::make_unique<IListBox>(51, &d, &d, At(20, 200, 180, 100)));
    for (const char* p : kPlanets) list->addAsLast(p);
  });
  auto& c = run.controls();
  auto& d = run.driver();
  HWND hwnd = run.control(51);
  // Adding items selects none of them.
  EXPECT_EQ(list->selection(), LIT_NONE);
  // The rows follow on from each other: Up goes from 11 to 10 because PALLAS was chosen just
  // before, and Page Down starts from the 0 that Home left. The visibleRows value in the Page Down
  // row is read once, while the table is built.
  const struct {
    const char* name;
    std::function<void()> act;
    std::vector<LONG> selected;
  } rows[] = {
      {"a click on EARTH", [&] { c.ClickListItem(hwnd, 2); }, {2}},
      {"a click on SATURN", [&] { c.ClickListItem(hwnd, 5); }, {5}},
      {"PALLAS, scrolled into view by the arrows", [&] { c.ClickListItem(hwnd, 11); }, {11}},
      {"Up", [&] { d.Key(IKeyboardEvent::up); }, {10}},
      {"Home", [&] { d.Key(IKeyboardEvent::home); }, {0}},
      {"Page Down", [&] { d.Key(IKeyboardEvent::pageDown); }, {c.List(hwnd)->visibleRows}},
      {"deselectAll", [&] { list->deselectAll(); }, {}},
      {"select(7) from the test's thread", [&] { list->select(7); }, {7}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Cleared for each row, so the count below covers that row's action alone.
    run.recorder().clear();
    row.act();
    d.WaitIdle();
    auto s = c.List(hwnd);
    EXPECT_EQ(s->selected, row.selected);
    // Exactly one notice for each action, whether it came from the mouse, the keyboard or a call,
    // and also when the selection is taken away.
    EXPECT_EQ(Count(run.recorder().notices(), 51, LN_SELECT), 1u);
    // The visible items run from top up to, but not including, top + visibleRows. After
    // deselectAll there is nothing to check and the loop does not run.
    for (LONG i : row.selected) EXPECT_TRUE(i >= s->top && i < s->top + s->visibleRows) << "selected item out of view";
  }
  EXPECT_EQ(list->selection(), 7);
  EXPECT_EQ(list->itemText(7), "NEPTUNE");
  // 12 is the first index past the end of the list. It must throw rather than return an empty
  // text.
  EXPECT_THROW(list->itemText(12), IInvalidParameter);
}

TEST(ListBox, MultipleSelectionTogglesAndIsWalkedFromTheFirst) {
  IListBox* list = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    list = &r.Keep(std::make_unique<IListBox>(52, &d, &d, At(20, 200, 180, 120), IListBox::defaultStyle | IListBox::multipleSelect));
    for (const char* p : kPlanets) list->addAsLast(p);
  });
  auto& c = run.controls();
  HWND hwnd = run.control(52);
  // After these clicks 0 and 4 are selected. The Space on 2 makes it 0, 2 and 4, two Downs bring
  // the cursor to 4, and the last Space clears that one, leaving 0 and 2.
  for (LONG i : {0, 2, 4, 2}) c.ClickListItem(hwnd, i);  // the second click on 2 clears it
  run.driver().Key(IKeyboardEvent::space);                // the cursor is on 2: selects it again
  run.driver().Key(IKeyboardEvent::down);
  run.driver().Key(IKeyboardEvent::down);
  run.driver().Key(IKeyboardEvent::space);  // 4: cleared
  run.driver().WaitIdle();
  EXPECT_EQ(c.List(hwnd)->selected, (std::vector<LONG>{0, 2}));
  std::vector<long> walked;
  // The keyboard cursor is on 4 at this point, so a walk that began there instead of at the first
  // item would miss both selected items.
  IListBox::Cursor cursor(*list, IListBox::Cursor::selectedItems);
  for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) walked.push_back(cursor.asIndex());
  EXPECT_EQ(walked, (std::vector<long>{0, 2}));
  EXPECT_EQ(list->numberOfSelections(), 2u);
}

TEST(ListBox, PmListMessages) {
  DialogRun run([](DialogRun& r, IFrameWindow& d) { r.Keep(std::make_unique<IListBox>(53, &d, &d, At(20, 200, 180, 120))); });
  HWND list = run.control(53);
  struct Row {
    const char* name;
    ULONG msg;
    MPARAM mp1, mp2;
    LONG result;
  };
  char buffer[6] = {};
  // One list goes through all the rows, so each result depends on the rows before it. The inserts
  // leave A4 Queue, LPT1, Laser, PDF Printer: "LPT1" sorts before "Laser" because capitals come
  // before small letters. Deleting item 0 then moves the selected PDF Printer from 3 to 2.
  const Row rows[] = {
      {"insert at the end", LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("LPT1"), 0},
      {"insert at the end again", LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("PDF Printer"), 1},
      {"insert sorted", LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP("Laser"), 1},
      {"insert at 0", LM_INSERTITEM, MPFROMSHORT(0), MPFROMP("A4 Queue"), 0},
      {"insert past the end", LM_INSERTITEM, MPFROMSHORT(9), MPFROMP("x"), LIT_ERROR},
      {"count", LM_QUERYITEMCOUNT, 0, 0, 4},
      {"nothing selected", LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0, LIT_NONE},
      {"select 2", LM_SELECTITEM, MPFROMSHORT(2), TRUE, TRUE},
      {"the selection", LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0, 2},
      {"after the selection", LM_QUERYSELECTION, MPFROMSHORT(2), 0, LIT_NONE},
      {"select 3: single selection moves", LM_SELECTITEM, MPFROMSHORT(3), TRUE, TRUE},
      {"the selection moved", LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0, 3},
      {"text cut to the buffer", LM_QUERYITEMTEXT, MPFROM2SHORT(3, sizeof buffer), MPFROMP(buffer), 5},
      {"text length", LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(3), 0, 11},
      {"text of a missing item", LM_QUERYITEMTEXT, MPFROM2SHORT(7, sizeof buffer), MPFROMP(buffer), 0},
      {"select a missing item", LM_SELECTITEM, MPFROMSHORT(7), TRUE, FALSE},
      {"delete 0", LM_DELETEITEM, MPFROMSHORT(0), 0, 3},
      {"the selection follows", LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0, 2},
      {"deselect all", LM_SELECTITEM, MPFROMSHORT(LIT_NONE), FALSE, TRUE},
      {"delete all", LM_DELETEALL, 0, 0, TRUE},
      {"count after", LM_QUERYITEMCOUNT, 0, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    LONG result = 0;
    // The message is sent on the dialog's own thread, and result is read straight afterwards, so
    // the call has to return only when the send is done.
    run.OnDialogThread([&] { result = LONGFROMMR(WinSendMsg(list, row.msg, row.mp1, row.mp2)); });
    EXPECT_EQ(result, row.result);
    // Leaves out the missing item, whose result is 0. For the other, the 6-byte buffer holds 5
    // characters and the end mark, so "PDF Printer" becomes "PDF P" and the message returns 5.
    if (row.msg == LM_QUERYITEMTEXT && row.result > 0) {
      EXPECT_STREQ(buffer, "PDF P");
    }
  }
}

TEST(ListBox, DoubleClickAndEnterGiveTheEnterNotice) {
  // Comes before the run because the dialog's list holds on to this handler until it is detached
  // at the end.
  SelectCounter counter;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    auto& list = r.Keep(std::make_unique<IListBox>(54, &d, &d, At(20, 200, 180, 120)));
    for (const char* p : kPlanets) list.addAsLast(p);
    counter.handleEventsFor(&list);
    // The dialog needs a default button so that Enter in the list has something to press. Its id,
    // 1, is the command expected below.
    r.Keep(std::make_unique<IPushButton>(1, &d, &d, At(20, 20, 90, 30), IPushButton::defaultStyle | IPushButton::defaultButton));
  });
  auto& c = run.controls();
  c.DoubleClickListItem(run.control(54), 3);
  // A double click is two presses, but only the first changes the selection, so there is one
  // select event and not two.
  EXPECT_EQ(counter.selects, std::vector<ULONG>{54});  // the first press selected MARS
  EXPECT_EQ(counter.enters, std::vector<ULONG>{54});
  EXPECT_EQ(c.List(run.control(54))->selected, std::vector<LONG>{3});
  // Enter on the list: its enter notice, then the dialog's default button.
  run.driver().Key(IKeyboardEvent::enter);
  run.driver().WaitIdle();
  EXPECT_EQ(counter.enters, (std::vector<ULONG>{54, 54}));
  // Just the one command: the double click gave an enter notice but did not press the default
  // button.
  EXPECT_EQ(run.recorder().commands(), std::vector<ULONG>{1});
  counter.stopHandlingEventsFor(run.control(54));
}

TEST(ListBox, HorizontalScrollBar) {
  DialogRun run([](DialogRun& r, IFrameWindow& d) {
    // The single item has 38 characters, far too wide for 120 pels, so there is room to scroll at
    // least three steps.
    auto& list = r.Keep(std::make_unique<IListBox>(55, &d, &d, At(20, 200, 120, 100), IListBox::defaultStyle | IListBox::horizontalScroll));
    list.addAsLast("/home/user/mosaic/voyager/c4369805.imq");
  });
  auto& c = run.controls();
  HWND hwnd = run.control(55);
  // The offset is in pels and a step is 7, so three clicks make 21 and one click back makes 14.
  for (int i = 0; i < 3; ++i) c.ClickScrollArrow(hwnd, ScrollArrow::Right);
  EXPECT_EQ(c.List(hwnd)->horizontalOffset, 21);  // a character's width per click
  c.ClickScrollArrow(hwnd, ScrollArrow::Left);
  EXPECT_EQ(c.List(hwnd)->horizontalOffset, 14);
  // Two clicks are enough to get from 14 to 0. The other two check that the offset stops at 0 and
  // does not go negative.
  for (int i = 0; i < 4; ++i) c.ClickScrollArrow(hwnd, ScrollArrow::Left);
  EXPECT_EQ(c.List(hwnd)->horizontalOffset, 0);
}

TEST(ComboBox, ChooseFromTheDroppedListOrEscapeFromIt) {
  SelectCounter counter;
  IComboBox* combo = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    combo = &r.Keep(std::make_unique<IComboBox>(2844, &d, &d, At(20, 300, 200, 80)));
    for (const char* p : kPlanets) combo->addAsLast(p);
    // Selected before the counter is attached, so this first choice is not counted.
    combo->select(0);
    counter.handleEventsFor(combo);
  });
  auto& c = run.controls();
  auto& d = run.driver();
  HWND hwnd = run.control(2844);
  // Made 80 pels high, the field keeps its top edge and the list drops below it.
  auto info = d.Info(hwnd);
  // The combo box was asked for at y 300 and 80 high, so its top edge is 300 + 80 = 380 above the
  // bottom of the dialog.
  EXPECT_EQ(info->rect.top(), d.Info(run.dialog())->rect.y + 380);
  // While the list is closed the window is only as high as its field, so it does not cover what
  // lies below it.
  EXPECT_LT(info->rect.cy, 30);
  // Each row starts from the choice the row before it left. PALLAS at 11 therefore stays through
  // both ways of closing the list, and Up then gives 10. selects is the number of events for that
  // row alone.
  const struct {
    const char* name;
    std::function<void()> act;
    LONG selection;
    size_t selects;
  } rows[] = {
      {"choosing VENUS", [&] { c.ChooseComboItem(hwnd, 1); }, 1, 1},
      {"choosing PALLAS scrolls the list", [&] { c.ChooseComboItem(hwnd, 11); }, 11, 1},
      {"Esc closes the list and keeps the choice", [&] { c.ClickComboButton(hwnd); d.Key(IKeyboardEvent::esc); }, 11, 0},
      {"a click outside closes it", [&] { c.ClickComboButton(hwnd); d.Click(600, 60); }, 11, 0},
      {"Up on the field", [&] { d.Key(IKeyboardEvent::up); }, 10, 1},
      {"select() from the test's thread", [&] { combo->select(4); }, 4, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    counter.selects.clear();
    row.act();
    d.WaitIdle();
    auto s = c.Combo(hwnd);
    // Holds for all rows: choosing an item, Esc and a click elsewhere each close the list, and the
    // last two rows do not open it.
    EXPECT_FALSE(s->listShowing);
    EXPECT_EQ(combo->selection(), row.selection);
    // Compares the field's text with the name at the selected index, so the two cannot drift apart
    // unnoticed.
    EXPECT_EQ(s->text, kPlanets[row.selection]);
    EXPECT_EQ(counter.selects.size(), row.selects);
  }
  combo->hide();
  d.WaitIdle();
  EXPECT_FALSE(d.Info(hwnd)->visible);
  counter.stopHandlingEventsFor(combo);
}

}  // namespace
