// Push buttons, radio buttons and check boxes driven as a user drives them, and the tab order
// of a dialog's controls.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/desktop/input.h"

namespace {

using controlstest::DialogRun;
using controlstest::Notice;

IRectangle At(long x, long y, long cx, long cy) { return IRectangle(IPoint(x, y), ISize(cx, cy)); }

// Records each select notice with the check mark the button had when the handler ran.
class SelectLog : public ISelectHandler {
 public:
  // Entries compare by value, so a test can match the whole log against a list: a missing, extra
  // or reordered notice fails the comparison.
  struct Entry {
    ULONG id;
    bool checked;
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;

 protected:
  // The mark is read inside the handler, not after the action, so an entry with checked == true
  // shows that the button had already changed when its notice arrived.
  Boolean selected(IControlEvent& e) override {
    HWND button = static_cast<HWND>(e.parameter2().value());
    entries.push_back({static_cast<ULONG>(e.controlId()), WinSendMsg(button, BM_QUERYCHECK, 0, 0) == 1});
    return true;
  }
};

// The rows share one dialog and run in order. Each states the exact ids expected from WM_COMMAND
// and WM_HELP, so an empty list asserts that no such message reached the dialog. The help-style
// button must therefore give {3} under helps and nothing under commands.
TEST(PushButton, ClicksPostTheCommandOrAskForHelp) {
  DialogRun run([](DialogRun& r, IFrameWindow& d) {
    r.Keep(std::make_unique<IPushButton>(1, &d, &d, At(20, 20, 90, 30), IPushButton::defaultStyle | IPushButton::defaultButton))
        .setText("OK");
    r.Keep(std::make_unique<IPushButton>(2, &d, &d, At(120, 20, 90, 30))).setText("Apply");
    r.Keep(std::make_unique<IPushButton>(3, &d, &d, At(220, 20, 90, 30), IPushButton::defaultStyle | IPushButton::help))
        .setText("Help");
    auto& off = r.Keep(std::make_unique<IPushButton>(4, &d, &d, At(320, 20, 90, 30)));
    off.setText("Off");
    off.disable();
  });
  auto& d = run.driver();
  struct Row {
    const char* name;
    std::function<void()> act;
    std::vector<ULONG> commands, helps;
  };
  const Row rows[] = {
      {"a click on OK", [&] { d.ClickWindow(run.control(1)); }, {1}, {}},
      {"Space on the focused Apply",
       [&] {
         // The focus set here outlasts the row: the Enter row after it starts with Apply focused
         // and still expects command 1 from OK. The wait lets the focus change settle before the
         // key is sent.
         WinSetFocus(HWND_DESKTOP, run.control(2));
         d.WaitIdle();
         d.Key(IKeyboardEvent::space);
       },
       {2}, {}},
      // Enter goes from the focused button to the dialog, which presses its default button.
      {"Enter in the dialog", [&] { d.Key(IKeyboardEvent::enter); }, {1}, {}},
      {"click() from the test's thread", [&] { dynamic_cast<IPushButton*>(IWindow::windowWithHandle(run.control(2)))->click(); },
       {2}, {}},
      {"a click on the help-style button", [&] { d.ClickWindow(run.control(3)); }, {}, {3}},
      {"a click on a disabled button", [&] { d.ClickWindow(run.control(4)); }, {}, {}},
      {"click() on a disabled button", [&] { dynamic_cast<IPushButton*>(IWindow::windowWithHandle(run.control(4)))->click(); },
       {}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clearing before the act keeps the messages of earlier rows out of this row's comparison.
    run.recorder().clear();
    row.act();
    d.WaitIdle();
    EXPECT_EQ(run.recorder().commands(), row.commands);
    EXPECT_EQ(run.recorder().helps(), row.helps);
  }
  EXPECT_TRUE(run.controls().Button(run.control(1))->isDefault);
  EXPECT_TRUE(run.controls().Button(run.control(3))->help);
}

// Button 1 is made as the default and button 2 takes that role at run time. Enter must then yield
// command 2 alone; the recorder needs no clearing, as nothing before the key presses a button.
TEST(PushButton, DefaultMovesBetweenButtons) {
  IPushButton* apply = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    r.Keep(std::make_unique<IPushButton>(1, &d, &d, At(20, 20, 90, 30), IPushButton::defaultStyle | IPushButton::defaultButton));
    // The build function runs on the dialog's thread, but DialogRun's constructor waits until the
    // program is idle, so the pointer is set by the time the test uses it.
    apply = &r.Keep(std::make_unique<IPushButton>(2, &d, &d, At(120, 20, 90, 30)));
  });
  apply->enableDefault();
  EXPECT_TRUE(apply->isDefault());
  EXPECT_FALSE(run.controls().Button(run.control(1))->isDefault);  // one default among siblings
  run.driver().Key(IKeyboardEvent::enter);
  run.driver().WaitIdle();
  EXPECT_EQ(run.recorder().commands(), std::vector<ULONG>{2});
}

TEST(RadioButton, ClicksCheckOneButtonOfTheirGroupAndNotifySynchronously) {
  // Declared before the dialog run so that it is destroyed after it: the buttons on the dialog's
  // thread call this handler, which has to outlive them.
  SelectLog log;
  std::vector<IRadioButton*> radios;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    // Group A: 11, 12, 13; group B: 21, 22. The first of each has the group style.
    const struct {
      ULONG id;
      long y;
      bool first;
      const char* text;
    } made[] = {{11, 400, true, "Sobel"}, {12, 370, false, "Mexican Hat"}, {13, 340, false, "Contrast"},
                {21, 280, true, "3x3"}, {22, 250, false, "5x5"}};
    // Creation order matters here: a button with the group style opens a group, and those made
    // after it without the style belong to it until the next one that has it.
    for (const auto& m : made) {
      auto& b = r.Keep(std::make_unique<IRadioButton>(m.id, &d, &d, At(20, m.y, 126, 25),
                                                      IRadioButton::defaultStyle | (m.first ? IRadioButton::group : 0)));
      b.setText(m.text);
      log.handleEventsFor(&b);
      radios.push_back(&b);
    }
  });
  auto& c = run.controls();
  // Collects the checked ids in the fixed order of this list, so the expected lists in the rows
  // must be in the same order.
  auto checks = [&] {
    std::vector<ULONG> on;
    for (ULONG id : {11u, 12u, 13u, 21u, 22u})
      if (c.IsChecked(run.control(id))) on.push_back(id);
    return on;
  };
  struct Row {
    const char* name;
    std::function<void()> act;
    std::vector<ULONG> checked;
    std::vector<SelectLog::Entry> notices;
  };
  // Each row starts from the marks the one before left. Clicking 13 turns {12, 22} into {13, 22},
  // as only group A changes. select() on 11 then gives {11, 13, 22}: setting a mark from code does
  // not clear the others of the group and sends no notice.
  const Row rows[] = {
      {"a click on Mexican Hat", [&] { run.driver().ClickWindow(run.control(12)); }, {12}, {{12, true}}},
      {"a click on 5x5 leaves group A", [&] { run.driver().ClickWindow(run.control(22)); }, {12, 22}, {{22, true}}},
      {"a click on Contrast", [&] { run.driver().ClickWindow(run.control(13)); }, {13, 22}, {{13, true}}},
      {"select() changes the mark alone", [&] { radios[0]->select(); }, {11, 13, 22}, {}},
      {"deselect()", [&] { radios[0]->deselect(); }, {13, 22}, {}},
      {"BM_SETCHECK on its thread", [&] { run.OnDialogThread([&] { WinSendMsg(run.control(21), BM_SETCHECK, 1, 0); }); },
       {13, 21, 22}, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    log.entries.clear();
    row.act();
    run.driver().WaitIdle();
    EXPECT_EQ(checks(), row.checked);
    EXPECT_EQ(log.entries, row.notices);
  }
  // click() on the buttons' own thread: the handler has run when it returns.
  bool ranBefore = false;
  // The comparison is made inside the function, straight after click() returns and before the
  // thread can go back to its message loop. A notice that was merely posted would not be in the
  // log yet, and ranBefore would stay false.
  run.OnDialogThread([&] {
    log.entries.clear();
    radios[1]->click();
    ranBefore = log.entries == std::vector<SelectLog::Entry>{{12, true}};
  });
  EXPECT_TRUE(ranBefore);
  EXPECT_TRUE(radios[1]->isSelected());
  EXPECT_FALSE(radios[2]->isSelected());
  EXPECT_EQ(radios[2]->selectedIndex(), 1);  // Mexican Hat is the second of its group
  ULONG queried = 0;
  run.OnDialogThread([&] { queried = static_cast<ULONG>(WinSendMsg(run.control(12), BM_QUERYCHECK, 0, 0)); });
  EXPECT_EQ(queried, 1u);
  // A disabled button takes no click, from the user or from click().
  radios[4]->disable();
  // The log still holds the entry from click() above, which would make the empty check fail.
  log.entries.clear();
  run.driver().ClickWindow(run.control(22));
  run.OnDialogThread([&] { radios[4]->click(); });
  EXPECT_TRUE(log.entries.empty());
  // Detaches the handler while the buttons still exist; they are destroyed when the dialog ends,
  // and the pointers in radios are not valid after that.
  for (IRadioButton* b : radios) log.stopHandlingEventsFor(b);
}

TEST(CheckBox, TogglesByClickAndSpaceAndHides) {
  ICheckBox* box = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    box = &r.Keep(std::make_unique<ICheckBox>(5, &d, &d, At(20, 300, 220, 20)));
    box->setText("Apply filters cumulatively");
  });
  auto& d = run.driver();
  HWND hwnd = run.control(5);
  // The rows build on each other: each toggle starts from the state left before it, and the Space
  // row sets no focus of its own. The last row leaves the box checked, which the hidden-box check
  // at the end relies on.
  const struct {
    const char* name;
    std::function<void()> act;
    bool checked;
  } rows[] = {
      {"a click checks", [&] { d.ClickWindow(hwnd); }, true},
      {"a second click clears", [&] { d.ClickWindow(hwnd); }, false},
      {"Space on the focused box checks", [&] { d.Key(IKeyboardEvent::space); }, true},
      {"deselect()", [&] { box->deselect(); }, false},
      {"select()", [&] { box->select(); }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.act();
    d.WaitIdle();
    EXPECT_EQ(box->isSelected(), row.checked);
  }
  // The user's clicks and Space raised BN_CLICKED; select() raises nothing.
  std::vector<Notice> clicks;
  // The recorder is not cleared in this test, so this covers all five rows: two clicks and one
  // Space make three notices. The code is compared too, so any other notice from the box would
  // fail the match.
  for (const Notice& n : run.recorder().notices())
    if (n.id == 5) clicks.push_back(n);
  EXPECT_EQ(clicks, (std::vector<Notice>{{5, BN_CLICKED}, {5, BN_CLICKED}, {5, BN_CLICKED}}));
  box->hide();
  d.WaitIdle();
  EXPECT_FALSE(d.Info(hwnd)->visible);
  d.ClickWindow(hwnd);  // lands on the dialog behind it
  d.WaitIdle();
  // Had the click reached the hidden box, it would have toggled the mark from checked to clear.
  EXPECT_TRUE(box->isSelected());
}

// Of the six controls only 31, 34 and 36 can take the focus: 32 is a label, 33 is disabled and 35
// is hidden.
TEST(TabOrder, FollowsTheOrderControlsWereMadeAndSkipsWhatCannotTakeTheFocus) {
  DialogRun run([](DialogRun& r, IFrameWindow& d) {
    r.Keep(std::make_unique<IEntryField>(31, &d, &d, At(20, 400, 200, 22)));
    r.Keep(std::make_unique<IStaticText>(32, &d, &d, At(20, 370, 200, 20))).setText("a label is no tab stop");
    r.Keep(std::make_unique<IPushButton>(33, &d, &d, At(20, 330, 90, 28))).disable();
    r.Keep(std::make_unique<ICheckBox>(34, &d, &d, At(20, 300, 200, 20))).setText("box");
    r.Keep(std::make_unique<IPushButton>(35, &d, &d, At(20, 260, 90, 28))).hide();
    r.Keep(std::make_unique<IListBox>(36, &d, &d, At(20, 100, 200, 120)));
  });
  auto& d = run.driver();
  // Gives the walk a known starting point, the entry field 31.
  d.ClickWindow(run.control(31));
  d.WaitIdle();
  // Forward from 31, Tab passes 32 and 33 to reach 34, passes 35 to reach 36, then wraps to 31.
  // Shift+Tab wraps the other way to 36 and passes 35 again on its way to 34.
  const struct {
    unsigned mods;
    ULONG focus;
  } steps[] = {{0, 34}, {0, 36}, {0, 31}, {pl::desktop::kShift, 36}, {pl::desktop::kShift, 34}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.focus);
    d.Key(IKeyboardEvent::tab, s.mods);
    d.WaitIdle();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), run.control(s.focus));
  }
}

}  // namespace
