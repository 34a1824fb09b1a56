// Sliders as the filter dialog uses them: ticks with texts, the arm set and read, dragged and
// moved by its buttons, the shaft and the keys, with a notice for each user change only.
#include <gtest/gtest.h>

#include <cstring>

#include "dialog_fixture.h"

namespace {

using controlstest::DialogRun;
using controlstest::Notice;

// Drives sliders both as a program and as a user would, and reads the arm back from the control's
// state. User actions go through the run's controls and driver, while its recorder gathers the
// notices that Count then sorts by control and code. Where a count has to belong to a single
// action, the recorder is cleared before it.
IRectangle At(long x, long y, long cx, long cy) { return IRectangle(IPoint(x, y), ISize(cx, cy)); }

constexpr unsigned long kSliderStyle =
    ISlider::defaultStyle | ISlider::alignBottom | ISlider::buttonsRight | ISlider::ribbonStrip | ISlider::snapToTickMark;

// Both the id and the code must match, so notices from other controls don't count. The comparison
// adds 1 or 0 for each notice.
size_t Count(DialogRun& run, ULONG id, USHORT code) {
  size_t n = 0;
  for (const Notice& x : run.recorder().notices()) n += x.id == id && x.code == code;
  return n;
}

// The threshold slider: ten ticks labelled "0", "2", ... "18"; the arm goes to the tick whose
// text is "10".
ISlider& MakeThreshold(DialogRun& r, IFrameWindow& d) {
  auto& s = r.Keep(std::make_unique<ISlider>(2836, &d, &d, At(28, 300, 315, 48), 10, 0, kSliderStyle));
  s.setTickLength(5);
  for (unsigned long i = 0; i < 10; ++i) s.setTickText(i, IString(static_cast<int>(2 * i)));
  // The arm is placed by text, not by index, so the texts must be set first. Tick i reads 2 * i,
  // so "10" is found at tick 5.
  for (unsigned long i = 0; i < s.numberOfTicks(); ++i)
    if (s.tickText(i) == "10") s.moveArmToTick(i);
  return s;
}

TEST(Slider, TicksTextsAndTheArmSetByTheProgram) {
  ISlider* slider = nullptr;
  DialogRun run([&](DialogRun& r, IFrameWindow& d) { slider = &MakeThreshold(r, d); });
  auto s = run.controls().Slider(run.control(2836));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->increments, 10);
  EXPECT_EQ(s->arm, 5);
  EXPECT_EQ(s->tickTexts, (std::vector<std::string>{"0", "2", "4", "6", "8", "10", "12", "14", "16", "18"}));
  EXPECT_EQ(s->tickLengths, std::vector<LONG>(10, 5));
  EXPECT_EQ(slider->armTickOffset(), 5u);
  // The arm was moved while the dialog was being built, and nothing has cleared the recorder
  // since.
  EXPECT_EQ(Count(run, 2836, SLN_CHANGE), 0u);  // a programmatic move is no user change
  // Ten ticks are numbered 0 to 9, so 10 is the first one out of range. The arm must stay at 5
  // after the refusal.
  EXPECT_THROW(slider->moveArmToTick(10), IInvalidParameter);
  EXPECT_EQ(slider->armTickOffset(), 5u);
  // The PM messages on the slider's thread.
  char text[8] = {};
  ULONG arm = 0;
  run.OnDialogThread([&] {
    HWND h = run.control(2836);
    WinSendMsg(h, SLM_SETSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), 2);
    arm = static_cast<ULONG>(WinSendMsg(h, SLM_QUERYSLIDERINFO, MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE), 0));
    // The first short is the tick and the second the size of the buffer. Tick 9 reads 2 * 9 = 18.
    WinSendMsg(h, SLM_QUERYSCALETEXT, MPFROM2SHORT(9, sizeof text), MPFROMP(text));
  });
  EXPECT_EQ(arm, 2u);
  EXPECT_STREQ(text, "18");
}

// The rows form one path of the arm, starting from tick 5: 8, 2 and 8 again, 7, 9, 9, 8, 0, 1, 9.
// Each expected position depends on the row before it.
TEST(Slider, UserMovesRaiseOneChangeEach) {
  DialogRun run([](DialogRun& r, IFrameWindow& d) { MakeThreshold(r, d); });
  auto& c = run.controls();
  auto& d = run.driver();
  HWND hwnd = run.control(2836);
  pl::Rect arm;
  const struct {
    const char* name;
    std::function<void()> act;
    LONG arm;
    size_t changes;
  } rows[] = {
      {"dragging the arm to tick 8", [&] { c.DragSliderArm(hwnd, 8); }, 8, 1},
      {"dragging it back to where it was", [&] { c.DragSliderArm(hwnd, 2); c.DragSliderArm(hwnd, 8); }, 8, 2},
      {"the left arrow", [&] { c.ClickSliderArrow(hwnd, false); }, 7, 1},
      {"the right arrow twice", [&] { c.ClickSliderArrow(hwnd, true); c.ClickSliderArrow(hwnd, true); }, 9, 2},
      {"the right arrow at the end", [&] { c.ClickSliderArrow(hwnd, true); }, 9, 0},
      {"a click on the shaft left of the arm",
       [&] {
         // The arm's rectangle is fetched at the moment of the click because the earlier rows have
         // moved it. A click 20 pels to its left, at mid height, moves it one tick, from 9 to 8.
         pl::controls::testing::SliderArmRect(hwnd, arm);
         c.ClickAt(hwnd, arm.x - 20, arm.y + arm.cy / 2);
       },
       8, 1},
      {"Home", [&] { d.Key(IKeyboardEvent::home); }, 0, 1},
      {"Right", [&] { d.Key(IKeyboardEvent::right); }, 1, 1},
      {"End", [&] { d.Key(IKeyboardEvent::end); }, 9, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Makes the count below cover this row's action alone.
    run.recorder().clear();
    row.act();
    d.WaitIdle();
    EXPECT_EQ(c.Slider(hwnd)->arm, row.arm);
    EXPECT_EQ(Count(run, 2836, SLN_CHANGE), row.changes);
  }
  // Dragging reports the arm's way while it moves.
  run.recorder().clear();
  // The arm goes from 9 to 3. How many tracking notices come on the way is left open, but the
  // finished drag must give exactly one change.
  c.DragSliderArm(hwnd, 3);
  EXPECT_GE(Count(run, 2836, SLN_SLIDERTRACK), 1u);
  EXPECT_EQ(Count(run, 2836, SLN_CHANGE), 1u);
}

TEST(Slider, ReadOnlyTakesNoUserMove) {
  DialogRun run([](DialogRun& r, IFrameWindow& d) {
    auto& s = r.Keep(std::make_unique<ISlider>(2838, &d, &d, At(28, 300, 315, 48), 10, 0, kSliderStyle | ISlider::readOnly));
    for (unsigned long i = 1; i < 10; ++i) s.setTickText(i, IString(static_cast<int>(i)));  // tick 0 has no text
    // The program may still move a read-only arm. Tick 5 also tells the cases apart below: a drag
    // that worked would leave 1, and the arrow after it 2.
    s.moveArmToTick(5);
  });
  auto& c = run.controls();
  HWND hwnd = run.control(2838);
  c.DragSliderArm(hwnd, 1);
  c.ClickSliderArrow(hwnd, true);
  EXPECT_EQ(c.Slider(hwnd)->arm, 5);
  EXPECT_EQ(c.Slider(hwnd)->tickTexts[0], "");
  EXPECT_EQ(Count(run, 2838, SLN_CHANGE), 0u);
}

}  // namespace
