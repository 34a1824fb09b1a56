// WinTrackRect driven as a user drives it: scripted moves, drags, arrows, Enter, Esc and button
// 2 against the rectangle it answers; the frame as an overlay that leaves nothing in the
// framebuffer; the thread's other messages served while it runs.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/iclui.h"
#include "platform/os2.h"
#include "support/session.h"

namespace {

struct Step {
  enum Kind { Move, Drag, Key, Press, Release } kind;
  int32_t dx = 0, dy = 0;
  unsigned key = 0;
};
Step MoveBy(int32_t dx, int32_t dy) { return {Step::Move, dx, dy}; }
Step DragBy(int32_t dx, int32_t dy) { return {Step::Drag, dx, dy}; }
Step KeyOf(unsigned vk) { return {Step::Key, 0, 0, vk}; }
Step Press(int button) { return {Step::Press, button}; }
Step Release(int button) { return {Step::Release, button}; }

struct Case {
  const char* name;
  ULONG fs;
  RECTL start;
  std::vector<Step> script;
  BOOL ok;
  RECTL expected;  // the answer's rectangle (the given one when cancelled)
};

// The tracked window is 400 x 300; the boundary is its inner area (10, 10)-(310, 210); sizes
// 20 to 200; keyboard step 8.
constexpr RECTL kBoundary{10, 10, 310, 210};
constexpr ULONG kMove = TF_MOVE | TF_SETPOINTERPOS | TF_ALLINBOUNDARY;
constexpr ULONG kSize = TF_RIGHT | TF_BOTTOM | TF_SETPOINTERPOS | TF_ALLINBOUNDARY;

const std::vector<Case>& Cases() {
  using IK = IKeyboardEvent;
  static const std::vector<Case> cases = {
      {"move with the pointer, Enter", kMove, {50, 50, 100, 100}, {MoveBy(30, 20), KeyOf(IK::enter)}, TRUE, {80, 70, 130, 120}},
      {"drag and release", kMove, {50, 50, 100, 100}, {DragBy(40, -20)}, TRUE, {90, 30, 140, 80}},
      {"drag past the left and bottom edges", kMove, {50, 50, 100, 100}, {DragBy(-500, -500)}, TRUE, {10, 10, 60, 60}},
      {"drag past the right and top edges", kMove, {50, 50, 100, 100}, {DragBy(900, 900)}, TRUE, {260, 160, 310, 210}},
      // The pointer pushed past an edge must come back as far before the frame moves again.
      {"back from past an edge", kMove, {50, 50, 100, 100}, {MoveBy(-100, 0), MoveBy(70, 0), KeyOf(IK::enter)}, TRUE,
       {20, 50, 70, 100}},
      {"arrows by the keyboard step", kMove, {50, 50, 100, 100},
       {KeyOf(IK::right), KeyOf(IK::right), KeyOf(IK::right), KeyOf(IK::up), KeyOf(IK::enter)}, TRUE, {74, 58, 124, 108}},
      {"a start outside the boundary comes inside", kMove, {-50, -50, 0, 0}, {KeyOf(IK::enter)}, TRUE, {10, 10, 60, 60}},
      {"size the right and bottom edges", kSize, {50, 100, 100, 150}, {DragBy(40, -30)}, TRUE, {50, 70, 140, 150}},
      {"size past the right and bottom edges", kSize, {50, 100, 100, 150}, {DragBy(900, -900)}, TRUE, {50, 10, 250, 150}},
      {"size below the minimum", kSize, {50, 100, 100, 150}, {DragBy(-100, 100)}, TRUE, {50, 130, 70, 150}},
      {"size by arrows", kSize, {50, 100, 100, 150}, {KeyOf(IK::right), KeyOf(IK::down), KeyOf(IK::enter)}, TRUE,
       {50, 92, 108, 150}},
      {"Esc after moving", kMove, {50, 50, 100, 100}, {MoveBy(30, 30), KeyOf(IK::esc)}, FALSE, {50, 50, 100, 100}},
      {"Esc while sizing", kSize, {50, 100, 100, 150}, {MoveBy(30, -30), KeyOf(IK::esc)}, FALSE, {50, 100, 100, 150}},
      {"button 2 cancels", kMove, {50, 50, 100, 100}, {MoveBy(10, 10), Press(2), Release(2)}, FALSE, {50, 50, 100, 100}},
      {"a button-1 press alone does not finish", kMove, {50, 50, 100, 100}, {Press(1), MoveBy(5, 5), Release(1)}, TRUE,
       {55, 55, 105, 105}},
  };
  return cases;
}

struct Result {
  BOOL ok;
  RECTL rect;
};

bool Same(const RECTL& a, const RECTL& b) {
  return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
}

std::string Show(const RECTL& r) {
  return "(" + std::to_string(r.xLeft) + ", " + std::to_string(r.yBottom) + ")-(" + std::to_string(r.xRight) + ", " +
         std::to_string(r.yTop) + ")";
}

void RunScript(pl::testdrv::Driver& d, const std::vector<Step>& script) {
  for (const Step& s : script) {
    switch (s.kind) {
      case Step::Move: d.MoveBy(s.dx, s.dy); break;
      case Step::Drag: d.DragBy(s.dx, s.dy); break;
      case Step::Key: d.Key(s.key); break;
      case Step::Press: d.Button(s.dx, true); break;
      case Step::Release: d.Button(s.dx, false); break;
    }
    d.WaitIdle();
  }
}

// Counts a message posted to the tracked window while its rectangle is tracked.
class Served : public IHandler {
 public:
  static constexpr ULONG kPing = WM_USER + 0x7E00;
  Boolean dispatchHandlerEvent(IEvent& e) override {
    if (e.eventId() != kPing) return false;
    count++;
    return true;
  }
  std::atomic<int> count{0};
};

// The tracked window: a 400 x 300 frame at (100, 100), with a handler that serves pings.
void ShowTrackedFrame(IFrameWindow& frame, Served& served, std::atomic<HWND>& tracked) {
  frame.moveSizeTo(IRectangle(IPoint(100, 100), ISize(400, 300)));
  frame.show();
  served.handleEventsFor(&frame);
  tracked = static_cast<HWND>(frame.handle());
}

TEST(TrackRect, ScriptedInputAgainstTheAnsweredRectangle) {
  std::mutex mutex;
  std::vector<Result> results;
  std::atomic<HWND> tracked{0};
  Served served;
  auto d = test::StartSession([&] {
    IFrameWindow frame("Tracking", IResourceId(0));
    ShowTrackedFrame(frame, served, tracked);
    for (const Case& c : Cases()) {
      TRACKINFO info{};
      info.cxBorder = info.cyBorder = 4;
      info.cxGrid = info.cyGrid = 1;
      info.cxKeyboard = info.cyKeyboard = 8;
      info.rclTrack = c.start;
      info.rclBoundary = kBoundary;
      info.ptlMinTrackSize = {20, 20};
      info.ptlMaxTrackSize = {200, 200};
      info.fs = c.fs;
      BOOL ok = WinTrackRect(frame.handle(), 0, &info);
      std::lock_guard<std::mutex> lock(mutex);
      results.push_back({ok, info.rclTrack});
    }
    served.stopHandlingEventsFor(&frame);
    return 0;
  });
  const auto& cases = Cases();
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(d->WaitForTracking(true));
    auto state = d->Tracking();
    ASSERT_TRUE(state);
    EXPECT_EQ(state->hwnd, tracked.load());
    RunScript(*d, c.script);
    ASSERT_TRUE(d->WaitUntil([&] {
      std::lock_guard<std::mutex> lock(mutex);
      return results.size() > i;
    }));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(results[i].ok, c.ok);
    EXPECT_TRUE(Same(results[i].rect, c.expected)) << Show(results[i].rect) << " instead of " << Show(c.expected);
    if (c.ok) {
      const RECTL& r = results[i].rect;
      EXPECT_TRUE(r.xLeft >= kBoundary.xLeft && r.yBottom >= kBoundary.yBottom && r.xRight <= kBoundary.xRight &&
                  r.yTop <= kBoundary.yTop)
          << Show(r);
    }
  }
  d->WaitForExit();
}

// The frame shows in what the desktop presents, never in the framebuffer: a repaint under it
// leaves nothing behind, and when tracking ends the picture is the framebuffer again. Messages
// posted to the window meanwhile are served.
TEST(TrackRect, FrameIsAnOverlayAndOtherMessagesAreServed) {
  Served served;
  std::atomic<int> answer{-1};
  std::atomic<HWND> tracked{0};
  auto d = test::StartSession([&] {
    IFrameWindow frame("Tracking", IResourceId(0));
    ShowTrackedFrame(frame, served, tracked);
    TRACKINFO info{};
    info.cxBorder = info.cyBorder = 4;
    info.cxKeyboard = info.cyKeyboard = 8;
    info.rclTrack = {50, 50, 150, 120};
    info.ptlMaxTrackSize = {400, 300};
    info.fs = TF_MOVE;
    answer = static_cast<int>(WinTrackRect(frame.handle(), 0, &info));
    served.stopHandlingEventsFor(&frame);
    return 0;
  });
  ASSERT_TRUE(d->WaitForTracking(true));
  d->WaitIdle();
  const std::vector<uint32_t> before = d->DesktopPixels();
  const int32_t W = d->options().width;
  auto composed = d->ComposedPixels();
  // The window sits at (100, 100): the frame's lower-left corner pel is inverted, a pel inside
  // the 4-pel border too, the pel just inside the border is not.
  const auto at = [&](const std::vector<uint32_t>& px, int32_t x, int32_t y) { return px[size_t(y) * W + x]; };
  EXPECT_EQ(at(composed, 150, 150), at(before, 150, 150) ^ 0x00FFFFFFu);
  EXPECT_EQ(at(composed, 153, 180), at(before, 153, 180) ^ 0x00FFFFFFu);
  EXPECT_EQ(at(composed, 154, 180), at(before, 154, 180));

  // A repaint of the window under the frame, and a message for it, while tracking runs.
  WinInvalidateRect(tracked.load(), nullptr, TRUE);
  WinPostMsg(tracked.load(), Served::kPing, 0, 0);
  d->WaitIdle();
  EXPECT_EQ(served.count.load(), 1);
  EXPECT_TRUE(d->Tracking().has_value());
  EXPECT_EQ(d->DesktopPixels(), before);

  d->MoveBy(-20, 0);
  d->WaitIdle();
  EXPECT_EQ(d->Tracking()->rect.xLeft, 30);
  d->Key(IKeyboardEvent::enter);
  ASSERT_TRUE(d->WaitForTracking(false));
  d->WaitForExit();
  EXPECT_EQ(answer.load(), 1);
  EXPECT_EQ(d->ComposedPixels(), d->DesktopPixels());
}

}  // namespace
