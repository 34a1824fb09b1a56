// Multi-line edit fields: byte-exact text with CR and LF, typing, large texts against the
// limit, read-only mode, word wrap and scrolling with the caret.
#include <gtest/gtest.h>

#include "dialog_fixture.h"
#include "platform/desktop/input.h"

namespace {

using controlstest::DialogRun;
using controlstest::Notice;
using pl::testdrv::ScrollArrow;

// Clicks in these tests give y from the bottom of the control too, so a small y is near its lower
// edge and a large one near the first line.
IRectangle At(long x, long y, long cx, long cy) { return IRectangle(IPoint(x, y), ISize(cx, cy)); }

// Counts the MLN_CHANGE notices recorded for one control since the recorder was last cleared.
size_t Changes(DialogRun& run, ULONG id) {
  size_t n = 0;
  for (const Notice& x : run.recorder().notices()) n += x.id == id && x.code == MLN_CHANGE;
  return n;
}

TEST(MultiLineEdit, KeepsTheTextByteForByteAndShowsLinesWithoutCR) {
  IMultiLineEdit* mle = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) { mle = &r.Keep(std::make_unique<IMultiLineEdit>(61, &d, &d, At(20, 150, 400, 200))); });
  HWND hwnd = run.control(61);
  // text is what goes in and must come back unchanged. lines is how it is split for display,
  // without line ends.
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  };
  // A text that ends in a line end has one more, empty, line after it, and an empty text has one
  // empty line. In the row with high bytes the literal is split after \xB0 because the C that
  // follows is a hex digit and would be read as part of the escape.
  const Row rows[] = {
      {"CR LF line ends", "IMAGE ID: 4369805\r\nTARGET: JUPITER\r\n", {"IMAGE ID: 4369805", "TARGET: JUPITER", ""}},
      {"LF line ends and an empty line", "a\n\nb", {"a", "", "b"}},
      {"a lone CR is kept and not shown", "x\ry", {"xy"}},
      {"bytes above 127", std::string("\xB0" "C\t\xFF"), {std::string("\xB0" "C\t\xFF")}},
      {"empty", "", {""}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Passes the size along with the bytes, so the text's length does not depend on looking for an
    // end mark.
    mle->setText(IString(row.text.data(), row.text.size()));
    run.driver().WaitIdle();
    EXPECT_EQ(mle->text().str(), row.text);
    // The length counts bytes, CR and LF included, although neither appears in the lines.
    EXPECT_EQ(mle->length(), row.text.size());
    EXPECT_EQ(run.controls().Mle(hwnd)->lines, row.lines);
  }
  // The notes page's way: two line feeds first, then each text directly after the last.
  mle->removeAll();
  mle->addAsLast("\n\n");
  mle->addAsLast("Box 1: crater\r\n");
  mle->addAsLast("Box 2: ridge");
  // Nothing is added between the pieces: each append starts right after the last byte, and the
  // second call's CR LF is the only break between the two boxes.
  EXPECT_EQ(mle->text().str(), "\n\nBox 1: crater\r\nBox 2: ridge");
  char buffer[64] = {};
  WinQueryWindowText(hwnd, sizeof buffer, buffer);
  EXPECT_STREQ(buffer, "\n\nBox 1: crater\r\nBox 2: ridge");
}

TEST(MultiLineEdit, TypingEnterAndTheEditingKeys) {
  IMultiLineEdit* mle = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) { mle = &r.Keep(std::make_unique<IMultiLineEdit>(62, &d, &d, At(20, 150, 400, 200))); });
  auto& d = run.driver();
  HWND hwnd = run.control(62);
  using K = IKeyboardEvent;
  // Every row sets its own text first, so the order does not matter. Enter puts in a single LF,
  // while Backspace and Delete take a CR LF pair as one step. In the Up row the caret goes from
  // column 2 of "xy" to column 2 of "abcd", so the "!" lands after "ab".
  const struct {
    const char* name;
    std::string before;
    std::function<void()> keys;
    std::string after;
  } rows[] = {
      {"typing and Enter", "", [&] { d.Type("ab"); d.Key(K::enter); d.Type("c"); }, "ab\nc"},
      {"Backspace takes a CR LF pair", "one\r\n", [&] { d.Key(K::backSpace); }, "one"},
      {"Delete takes a CR LF pair", "one\r\ntwo", [&] { d.Key(K::home, pl::desktop::kCtrl); d.Key(K::end); d.Key(K::deleteKey); }, "onetwo"},
      {"Up keeps the column", "abcd\nxy", [&] { d.Key(K::up); d.Type("!"); }, "ab!cd\nxy"},
      {"Tab is text without the ignore-tab style", "", [&] { d.Key(K::tab); }, "\t"},
      {"Shift+Home selects the line, typing replaces it", "keep\ngone", [&] { d.Key(K::home, pl::desktop::kShift); d.Type("new"); },
       "keep\nnew"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    mle->setText(row.before);
    run.controls().ClickAt(hwnd, 200, 40);  // below the text: the caret goes to the end
    row.keys();
    d.WaitIdle();
    EXPECT_EQ(mle->text().str(), row.after);
  }
}

TEST(MultiLineEdit, LargeTextsAndTheLimit) {
  IMultiLineEdit* mle = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) { mle = &r.Keep(std::make_unique<IMultiLineEdit>(63, &d, &d, At(20, 150, 400, 200))); });
  auto& d = run.driver();
  HWND hwnd = run.control(63);
  // A label text of 20000 bytes, more than 16383, in 80-byte lines.
  std::string label;
  // The number is padded to 78 characters and CR LF makes 80, so 250 lines come to exactly 20000
  // bytes.
  for (int i = 0; label.size() < 20000; ++i) label += IString::format("%-78d\r\n", i).str();
  label.resize(20000);
  // The default limit, in bytes. The rows further down count on it.
  EXPECT_EQ(mle->limit(), 65536u);
  mle->addAsLast(label.c_str(), label.size());
  EXPECT_EQ(mle->length(), 20000u);
  EXPECT_EQ(mle->text().str(), label);
  // The click is only for the focus; Ctrl+End then puts the caret at the end of the text wherever
  // the click landed.
  run.controls().ClickAt(hwnd, 20, 100);
  d.Key(IKeyboardEvent::end, pl::desktop::kCtrl);
  d.Type("!");
  d.WaitIdle();
  EXPECT_EQ(mle->text().str(), label + "!");
  const std::string big(70000, 'z');
  // Order matters: typing is refused because the row before filled the text to 65536, and setLimit
  // cuts the full text the third row left. In that row 65530 bytes are in place, so only 6 of the
  // 70000 appended ones fit.
  const struct {
    const char* name;
    std::function<void()> act;
    size_t length;
  } rows[] = {
      {"setText is cut to 64 KiB", [&] { mle->setText(big); }, 65536},
      {"typing at the limit is refused", [&] { d.Key(IKeyboardEvent::end, pl::desktop::kCtrl); d.Type("abc"); }, 65536},
      {"an append is cut to the room left", [&] { mle->setText(std::string(65530, 'a')); mle->addAsLast(big); }, 65536},
      {"setLimit cuts the text", [&] { mle->setLimit(100); }, 100},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.act();
    d.WaitIdle();
    EXPECT_EQ(mle->length(), row.length);
  }
}

TEST(MultiLineEdit, ReadOnlyRefusesTyping) {
  IMultiLineEdit* mle = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    mle = &r.Keep(std::make_unique<IMultiLineEdit>(64, &d, &d, At(20, 150, 400, 200)));
    // The text goes in first and the field is locked afterwards, the way a label viewer would be
    // filled.
    mle->addAsLast("RECORD_BYTES = 836\r\n");
    mle->disableDataUpdate();
  });
  auto& d = run.driver();
  // The append made while building may have left change notices, and the test counts from here.
  run.recorder().clear();
  // High up in the control, on its line of text, so the caret is where typing would show if it
  // were accepted.
  run.controls().ClickAt(run.control(64), 20, 190);
  d.Type("x");
  d.Key(IKeyboardEvent::enter);
  d.Key(IKeyboardEvent::backSpace);
  d.WaitIdle();
  EXPECT_EQ(mle->text(), "RECORD_BYTES = 836\r\n");
  EXPECT_FALSE(mle->isWriteable());
  EXPECT_EQ(Changes(run, 64), 0u);
  mle->enableDataUpdate();
  d.Type("x");
  d.WaitIdle();
  // The same key as before now counts once, which shows that the zero above came from the
  // read-only mode and not from a missing focus.
  EXPECT_EQ(Changes(run, 64), 1u);
}

TEST(MultiLineEdit, WordWrapOnAndOff) {
  IMultiLineEdit* mle = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    mle = &r.Keep(std::make_unique<IMultiLineEdit>(65, &d, &d, At(20, 150, 200, 200),
                                                   IMultiLineEdit::defaultStyle | IMultiLineEdit::wordWrap));
    mle->setText("The Voyager 1 frame of Jupiter was taken on the approach in February 1979.\nSecond paragraph.");
  });
  auto& c = run.controls();
  HWND hwnd = run.control(65);
  auto wrapped = c.Mle(hwnd);
  ASSERT_TRUE(wrapped->wordWrap);
  // The text has two paragraphs, so more than three lines means the first one was broken at least
  // twice.
  EXPECT_GT(wrapped->lineCount, 3);
  EXPECT_EQ(wrapped->lines.back(), "Second paragraph.");
  std::string joined;
  // Joins every line but the last, which is the second paragraph. Writing i + 1 on the left avoids
  // size() - 1, which would wrap round on an empty list.
  for (size_t i = 0; i + 1 < wrapped->lines.size(); ++i) joined += wrapped->lines[i];
  // Joined without adding blanks, the pieces give the paragraph again: the blank at each break
  // stays at the end of the line above and is not lost.
  EXPECT_EQ(joined, "The Voyager 1 frame of Jupiter was taken on the approach in February 1979.");
  // substr(0, 1) gives "" for an empty line, where reading the first character directly would need
  // a check.
  for (const std::string& l : wrapped->lines) EXPECT_NE(l.substr(0, 1), " ") << "a line starts inside a word gap";
  mle->disableWordWrap();
  run.driver().WaitIdle();
  // With wrapping off, only the line feed in the text still starts a new line.
  EXPECT_EQ(c.Mle(hwnd)->lineCount, 2);
  // Without wrap the view scrolls sideways with the caret.
  c.ClickAt(hwnd, 20, 190);
  // The click is on the long first line, so End goes to a place well outside the 200 pels of the
  // control.
  run.driver().Key(IKeyboardEvent::end);
  run.driver().WaitIdle();
  EXPECT_GT(c.Mle(hwnd)->horizontalOffset, 0);
}

TEST(MultiLineEdit, ScrollsWithTheCaretAndItsScrollBar) {
  IMultiLineEdit* mle = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) {
    mle = &r.Keep(std::make_unique<IMultiLineEdit>(66, &d, &d, At(20, 150, 300, 120)));
    std::string text;
    // Fifty lines are far more than fit in a height of 120, so there is plenty to scroll. The last
    // one also ends in a line feed, which adds an empty line.
    for (int i = 1; i <= 50; ++i) text += IString::format("line %d\n", i).str();
    mle->setText(text);
  });
  auto& c = run.controls();
  auto& d = run.driver();
  HWND hwnd = run.control(66);
  EXPECT_EQ(c.Mle(hwnd)->topLine, 0);
  c.ClickAt(hwnd, 20, 100);
  d.Key(IKeyboardEvent::end, pl::desktop::kCtrl);
  d.WaitIdle();
  auto s = c.Mle(hwnd);
  // With the view at the bottom, the lines from topLine on just fill it. A smaller topLine would
  // leave the caret out of view, a larger one would show space below the text.
  EXPECT_EQ(s->topLine, s->lineCount - s->visibleLines);  // the last line is in view
  d.Key(IKeyboardEvent::home, pl::desktop::kCtrl);
  d.WaitIdle();
  EXPECT_EQ(c.Mle(hwnd)->topLine, 0);
  // Each click on the arrow moves the view by one line, so two clicks give a topLine of 2.
  c.ClickScrollArrow(hwnd, ScrollArrow::Down);
  c.ClickScrollArrow(hwnd, ScrollArrow::Down);
  EXPECT_EQ(c.Mle(hwnd)->topLine, 2);
  EXPECT_EQ(c.Mle(hwnd)->caret, 0u);  // the scroll bar moves the view, not the caret
}

TEST(MultiLineEdit, IgnoreTabMovesTheFocus) {
  DialogRun run([](DialogRun& r, IFrameWindow& d) {
    // With this style Tab leaves the field as in any other control. The default style, tested
    // above, puts a tab character in the text.
    r.Keep(std::make_unique<IMultiLineEdit>(67, &d, &d, At(20, 150, 300, 120), IMultiLineEdit::defaultStyle | IMultiLineEdit::ignoreTab));
    // The button is the only other control, so it is where the focus must go.
    r.Keep(std::make_unique<IPushButton>(68, &d, &d, At(20, 20, 90, 30)));
  });
  run.controls().ClickAt(run.control(67), 20, 100);
  run.driver().Key(IKeyboardEvent::tab);
  run.driver().WaitIdle();
  EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), run.control(68));
  // The key must do one thing only: move the focus, and not leave a tab behind as well.
  EXPECT_EQ(run.controls().Mle(run.control(67))->text, "");
}

}  // namespace
