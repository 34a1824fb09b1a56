// The scroll bars of list boxes, multi-line edits and a combo box's dropped list, driven by the
// mouse: a click on the track pages, the thumb drags. Positions are the control's first item,
// line or pel shown.
#include <gtest/gtest.h>

#include <functional>

#include "dialog_fixture.h"
#include "platform/controls/controls_api.h"
#include "platform/controls/controls_testing.h"

namespace {

using controlstest::DialogRun;
using pl::testdrv::ScrollArrow;

IRectangle At(long x, long y, long cx, long cy) { return IRectangle(IPoint(x, y), ISize(cx, cy)); }

constexpr char kLongName[] = "/home/user/mosaic/voyager/jupiter/c4369805.imq";

struct Bar {
  const char* name;
  HWND window;  // where the bar is drawn
  bool vertical;
  pl::Rect back, forward;  // its arrow buttons, in the window's coordinates
  std::function<LONG()> position;
  LONG page;      // what a click on the track moves
  LONG end;       // the position with the thumb at the far end
};

POINTL Mid(const pl::Rect& r) { return {r.x + r.cx / 2, r.y + r.cy / 2}; }
// The first pel of the track after the back arrow, and the last before the forward arrow.
POINTL TrackStart(const Bar& b) { return b.vertical ? POINTL{Mid(b.back).x, b.back.y - 1} : POINTL{b.back.right(), Mid(b.back).y}; }
POINTL TrackEnd(const Bar& b) { return b.vertical ? POINTL{Mid(b.forward).x, b.forward.top()} : POINTL{b.forward.x - 1, Mid(b.forward).y}; }

TEST(ScrollBar, TrackClicksPageAndTheThumbDrags) {
  DialogRun run([](DialogRun& r, IFrameWindow& d) {
    auto& tall = r.Keep(std::make_unique<IListBox>(71, &d, &d, At(20, 300, 180, 100)));
    for (int i = 1; i <= 30; ++i) tall.addAsLast(IString::format("ITEM %02d", i));
    auto& wide = r.Keep(std::make_unique<IListBox>(72, &d, &d, At(220, 300, 120, 100), IListBox::defaultStyle | IListBox::horizontalScroll));
    wide.addAsLast(kLongName);
    auto& mle = r.Keep(std::make_unique<IMultiLineEdit>(73, &d, &d, At(20, 150, 300, 120)));
    std::string text = std::string(kLongName) + kLongName + "\n";
    for (int i = 2; i <= 50; ++i) text += IString::format("line %d\n", i).str();
    mle.setText(text);
    auto& combo = r.Keep(std::make_unique<IComboBox>(74, &d, &d, At(360, 300, 200, 80)));
    for (int i = 1; i <= 12; ++i) combo.addAsLast(IString::format("KERNEL %02d", i));
  });
  auto& c = run.controls();
  auto& d = run.driver();
  const HWND tall = run.control(71), wide = run.control(72), mle = run.control(73), combo = run.control(74);
  auto arrows = [](auto query, HWND h, ScrollArrow back, ScrollArrow forward, pl::Rect& b, pl::Rect& f) {
    EXPECT_TRUE(query(h, back, b) && query(h, forward, f));
  };
  std::vector<Bar> bars = {
      // 30 items, 6 rows in view: a page is the rows shown.
      {"list box, vertical", tall, true, {}, {}, [&] { return c.List(tall)->top; }, 6, 24},
      // The name is 359 pels wide: with its padding of 3 a side, 264 more than the 101 shown. A
      // page is the width shown less a character.
      {"list box, horizontal", wide, false, {}, {}, [&] { return c.List(wide)->horizontalOffset; }, 94, 264},
      // 51 lines, 6 in view: a page keeps one line of the last.
      {"multi-line edit, vertical", mle, true, {}, {}, [&] { return c.Mle(mle)->topLine; }, 5, 45},
      // The name twice and the caret's column, 719 pels, less the 277 shown; a page is 3/4 of them.
      {"multi-line edit, horizontal", mle, false, {}, {}, [&] { return c.Mle(mle)->horizontalOffset; }, 207, 442},
  };
  arrows(pl::controls::testing::ListScrollArrowRect, tall, ScrollArrow::Up, ScrollArrow::Down, bars[0].back, bars[0].forward);
  arrows(pl::controls::testing::ListScrollArrowRect, wide, ScrollArrow::Left, ScrollArrow::Right, bars[1].back, bars[1].forward);
  arrows(pl::controls::testing::MleScrollArrowRect, mle, ScrollArrow::Up, ScrollArrow::Down, bars[2].back, bars[2].forward);
  arrows(pl::controls::testing::MleScrollArrowRect, mle, ScrollArrow::Left, ScrollArrow::Right, bars[3].back, bars[3].forward);
  for (const Bar& b : bars) {
    SCOPED_TRACE(b.name);
    ASSERT_EQ(b.position(), 0);
    POINTL p = TrackEnd(b);
    c.ClickAt(b.window, p.x, p.y);
    EXPECT_EQ(b.position(), b.page);
    p = TrackStart(b);
    c.ClickAt(b.window, p.x, p.y);
    EXPECT_EQ(b.position(), 0);
    // The thumb starts at the track's start; dragged onto the forward arrow it stops at the end.
    p = TrackStart(b);
    POINTL to = Mid(b.forward);
    c.Drag(b.window, p.x, p.y, to.x, to.y);
    EXPECT_EQ(b.position(), b.end);
    p = TrackEnd(b);
    to = Mid(b.back);
    c.Drag(b.window, p.x, p.y, to.x, to.y);
    EXPECT_EQ(b.position(), 0);
  }

  // The dropped list of a combo box: three rows of twelve items. Its track pages; its thumb
  // does not drag, and a release over the bar chooses nothing.
  ASSERT_TRUE(c.ClickComboButton(combo));
  const HWND popup = pl::controls::combo::ListWindow(combo);
  ASSERT_TRUE(popup);
  const pl::Rect area = d.Info(popup)->rect;
  // The bar fills the right of the list inside its one-pel frame, 15 pels wide.
  Bar b{"combo box's dropped list", popup, true, {area.cx - 16, area.cy - 16, 15, 15}, {area.cx - 16, 1, 15, 15},
        [&] { return c.Combo(combo)->list.top; }, 3, 0};
  POINTL p = TrackEnd(b);
  c.ClickAt(popup, p.x, p.y);
  EXPECT_EQ(b.position(), 3);
  p = TrackStart(b);
  c.ClickAt(popup, p.x, p.y);
  EXPECT_EQ(b.position(), 0);
  POINTL to = Mid(b.forward);
  c.Drag(popup, p.x, p.y, to.x, to.y);
  EXPECT_EQ(b.position(), 0);
  EXPECT_TRUE(c.Combo(combo)->listShowing);
  EXPECT_EQ(c.Combo(combo)->list.selected, std::vector<LONG>{});
}

}  // namespace
