// Entry fields driven by typing and clicking: limits, change notices (re-entrant ones too),
// the editing keys, auto-tab, read-only mode, scrolling and the window-text calls.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/desktop/input.h"

namespace {

using controlstest::DialogRun;
using controlstest::Notice;

// The position is that of the lower-left corner, measured upwards from the bottom of the dialog.
IRectangle At(long x, long y, long cx, long cy) { return IRectangle(IPoint(x, y), ISize(cx, cy)); }

// Copies out the EN_CHANGE notices of one control in the order they were recorded. The result is
// empty if there were none. The const_cast lets callers pass a const run although the recorder is
// reached through a non-const call.
std::vector<Notice> ChangesOf(const DialogRun& run, ULONG id) {
  std::vector<Notice> out;
  for (const Notice& n : const_cast<DialogRun&>(run).recorder().notices())
    if (n.id == id && n.code == EN_CHANGE) out.push_back(n);
  return out;
}

TEST(EntryField, TypingAndTheLimit) {
  IEntryField* field = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) { field = &r.Keep(std::make_unique<IEntryField>(41, &d, &d, At(20, 400, 300, 22))); });
  auto& d = run.driver();
  HWND hwnd = run.control(41);
  EXPECT_EQ(field->limit(), 32u);  // the default
  // Typed keys go to the window with the focus, so the field is clicked before anything is typed.
  run.controls().ClickEntryAt(hwnd, 0);
  d.Type("C:/data");
  d.WaitIdle();
  EXPECT_EQ(field->text(), "C:/data");
  EXPECT_EQ(ChangesOf(run, 41).size(), 7u);  // one notice per typed character
  const std::string forty(40, 'x');
  // The rows build on one another and must stay in this order. The limit is 32 for the first two,
  // then 5, then 60 so that all 40 characters fit, and the last row cuts those 40 to "xxx", which
  // the check after the loop relies on.
  const struct {
    const char* name;
    std::function<void()> act;
    std::string text;
  } rows[] = {
      {"typing stops at the limit", [&] { field->setText(""); run.controls().ClickEntryAt(hwnd, 0); d.Type(forty); }, std::string(32, 'x')},
      {"setText is cut to the limit", [&] { field->setText(forty + "y"); }, std::string(32, 'x')},
      {"setLimit cuts the text", [&] { field->setText("hello world"); field->setLimit(5); }, "hello"},
      {"WinSetWindowText goes through the limit", [&] { field->setLimit(60); WinSetWindowText(hwnd, forty.c_str()); }, forty},
      {"EM_SETTEXTLIMIT on the field's thread",
       [&] { run.OnDialogThread([&] { WinSendMsg(hwnd, EM_SETTEXTLIMIT, 3, 0); }); }, "xxx"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.act();
    d.WaitIdle();
    EXPECT_EQ(field->text(), row.text);
    // Reads the text by the window call as well, to show that both ways give the same. 80 bytes
    // hold the longest text, 40 characters, and its end mark.
    char buffer[80] = {};
    WinQueryWindowText(hwnd, sizeof buffer, buffer);
    EXPECT_EQ(std::string(buffer), row.text);
  }
  // Drops the notices of the rows above, which would otherwise be counted in the check for none.
  run.recorder().clear();
  field->setText("xxx");  // no change, no notice
  d.WaitIdle();
  EXPECT_TRUE(ChangesOf(run, 41).empty());
}

TEST(EntryField, EditingKeys) {
  IEntryField* field = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) { field = &r.Keep(std::make_unique<IEntryField>(42, &d, &d, At(20, 400, 300, 22))); });
  auto& d = run.driver();
  auto& c = run.controls();
  HWND hwnd = run.control(42);
  using K = IKeyboardEvent;
  const unsigned shift = pl::desktop::kShift;
  // caret is the index of the character the caret stands before: 0 at the start, and the text's
  // length at the end.
  struct Row {
    const char* name;
    std::function<void()> keys;
    std::string text;
    size_t caret;
  };
  // Each row starts afresh from "abcdef" with the caret at 6, so rows can be added or moved
  // freely. For example, Left twice takes the caret from 6 to 4, and X typed there gives "abcdXef"
  // with the caret at 5.
  const Row rows[] = {
      {"Backspace", [&] { d.Key(K::backSpace); }, "abcde", 5},
      {"Home, Delete", [&] { d.Key(K::home); d.Key(K::deleteKey); }, "bcdef", 0},
      {"Left twice, typing", [&] { d.Key(K::left); d.Key(K::left); d.Type("X"); }, "abcdXef", 5},
      {"Home, End, typing", [&] { d.Key(K::home); d.Key(K::end); d.Type("Z"); }, "abcdefZ", 7},
      {"Shift+Left twice selects, typing replaces", [&] { d.Key(K::left, shift); d.Key(K::left, shift); d.Type("Q"); }, "abcdQ", 5},
      {"Shift+Home, Delete", [&] { d.Key(K::home, shift); d.Key(K::deleteKey); }, "", 0},
      {"Right at the end stays", [&] { d.Key(K::right); d.Type("R"); }, "abcdefR", 7},
      {"Backspace at the start does nothing", [&] { d.Key(K::home); d.Key(K::backSpace); }, "abcdef", 0},
      {"a click before the third character", [&] { c.ClickEntryAt(hwnd, 2); d.Type("x"); }, "abxcdef", 3},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    field->setText("abcdef");
    // The click gives the focus and fixes the caret, so the rows do not depend on where setText
    // leaves it.
    c.ClickEntryAt(hwnd, 6);  // the caret after the last character
    row.keys();
    d.WaitIdle();
    EXPECT_EQ(field->text(), row.text);
    EXPECT_EQ(c.Entry(hwnd)->caret, row.caret);
  }
}

// The print dialog's copies field: every change that is not a number is undone by emptying the
// field inside its own EN_CHANGE.
class NumbersOnly : public IHandler {
 public:
  explicit NumbersOnly(ULONG id) : id_(id) {}
  // Counts the texts that were thrown away, not the notices. The count keeps rising over the whole
  // test.
  int emptied = 0;
  Boolean dispatchHandlerEvent(IEvent& e) override {
    // The first parameter of WM_CONTROL carries the control's id and the notice code, the second
    // its window. Everything but a change in the watched field is passed on untouched.
    if (e.eventId() != WM_CONTROL || e.parameter1().number1() != id_ || e.parameter1().number2() != EN_CHANGE) return false;
    HWND field = static_cast<HWND>(e.parameter2().value());
    char text[64] = {};
    WinQueryWindowText(field, sizeof text, text);
    // The check for an empty text ends the recursion: the nested notice reads "" and falls through
    // without emptying the field again or counting twice.
    if (*text && !IString(text).isDigits()) {
      ++emptied;
      WinSetWindowText(field, "");  // re-enters: EN_CHANGE for "" arrives inside this one
    }
    // False even after the field was emptied, so the event goes on to whoever else handles it. The
    // recorder can then count every change.
    return false;
  }

 private:
  ULONG id_;
};

TEST(EntryField, ChangeNoticesReenter) {
  // Declared before the run so that it outlives the dialog it is attached to.
  NumbersOnly filter(43);
  IEntryField* field = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    field = &r.Keep(std::make_unique<IEntryField>(43, &d, &d, At(20, 400, 100, 22)));
    // Attached to the dialog, not to the field, because a control sends its WM_CONTROL notices to
    // its owner.
    filter.handleEventsFor(&d);
  });
  auto& d = run.driver();
  run.controls().ClickEntryAt(run.control(43), 0);
  d.Type("12a");
  d.WaitIdle();
  EXPECT_EQ(field->text(), "");
  EXPECT_EQ(filter.emptied, 1);
  EXPECT_EQ(ChangesOf(run, 43).size(), 4u);  // "1", "12", "12a", then "" inside the last
  // A programmatic change from another thread: the notice is posted and handled the same way.
  field->setText("7x");
  d.WaitIdle();
  EXPECT_EQ(field->text(), "");
  // The total over both parts of the test: one for "12a" and one for "7x".
  EXPECT_EQ(filter.emptied, 2);
  // Digits only, so the handler leaves the text alone.
  field->setText("25");
  d.WaitIdle();
  EXPECT_EQ(field->text(), "25");
  filter.stopHandlingEventsFor(run.dialog());
}

TEST(EntryField, AutoTabMovesOnAtTheLimit) {
  IEntryField *wide = nullptr, *high = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    // Both fields get the auto-tab style, since the test follows the focus from the first to the
    // second and back again.
    const unsigned long style = IEntryField::defaultStyle | IEntryField::autoTab;
    wide = &r.Keep(std::make_unique<IEntryField>(2304, &d, &d, At(20, 400, 20, 18), style));
    high = &r.Keep(std::make_unique<IEntryField>(2306, &d, &d, At(20, 370, 20, 18), style));
    wide->setLimit(1);
    high->setLimit(1);
    wide->setText("4");
    high->setText("3");
  });
  auto& d = run.driver();
  // The caret goes after the "4" so that Backspace removes it. Without that the field would be
  // full at its limit of 1 and would refuse the "2".
  run.controls().ClickEntryAt(run.control(2304), 1);
  d.Key(IKeyboardEvent::backSpace);
  d.Type("2");
  d.WaitIdle();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), run.control(2306));
  // Coming in by the keyboard selected the whole text, so typing replaces it.
  d.Type("5");
  d.WaitIdle();
  EXPECT_EQ(wide->text(), "2");
  EXPECT_EQ(high->text(), "5");
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), run.control(2304));  // and on round to the first
}

TEST(EntryField, ReadOnlyKeepsItsText) {
  IEntryField* field = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    field = &r.Keep(std::make_unique<IEntryField>(44, &d, &d, At(20, 400, 200, 22)));
    field->setText("HP LaserJet");
    field->disableDataUpdate();
  });
  auto& d = run.driver();
  HWND hwnd = run.control(44);
  EXPECT_FALSE(field->isWriteable());
  // The text was set while the dialog was being built; any notice from that must not count against
  // the typing below.
  run.recorder().clear();
  // Caret position 2, not 0, so that the Home key has a move to make and the caret check below
  // means something.
  run.controls().ClickEntryAt(hwnd, 2);
  d.Type("zz");
  d.Key(IKeyboardEvent::backSpace);
  d.Key(IKeyboardEvent::home);
  d.WaitIdle();
  EXPECT_EQ(field->text(), "HP LaserJet");
  EXPECT_EQ(run.controls().Entry(hwnd)->caret, 0u);  // the caret still moves
  EXPECT_TRUE(ChangesOf(run, 44).empty());
  field->enableDataUpdate();
  // The caret is still at 0 from the Home key, so the new characters go in front of the old text.
  d.Type("A ");
  d.WaitIdle();
  EXPECT_EQ(field->text(), "A HP LaserJet");
}

TEST(EntryField, ScrollsToKeepTheCaretInView) {
  IEntryField* field = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) { field = &r.Keep(std::make_unique<IEntryField>(45, &d, &d, At(20, 400, 80, 22))); });
  auto& d = run.driver();
  auto& c = run.controls();
  HWND hwnd = run.control(45);
  c.ClickEntryAt(hwnd, 0);
  // 25 characters: within the default limit of 32, but too wide for a field of 80 pels.
  d.Type("/home/user/images/voyager");
  d.WaitIdle();
  auto s = c.Entry(hwnd);
  EXPECT_GT(s->firstVisible, 0u);
  int32_t x = 0;
  // Has to be an ASSERT: if the call failed, x would still be 0 and the comparison below would
  // pass without testing anything.
  ASSERT_TRUE(pl::controls::testing::EntryCaretX(hwnd, s->caret, x));
  EXPECT_LT(x, 80);
  d.Key(IKeyboardEvent::home);
  d.WaitIdle();
  // Home moves the caret back to the first character, and the view has to follow it all the way.
  EXPECT_EQ(c.Entry(hwnd)->firstVisible, 0u);
  EXPECT_EQ(field->text(), "/home/user/images/voyager");
}

}  // namespace
