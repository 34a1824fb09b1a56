// The filter dialog in the running program, driven as a user drives it: what it opens with from
// the saved preferences, which options it shows, what Apply puts into the request and sends
// (the start to the filter thread, the preferences to the main window), Cancel and a cancelled
// dragging, and where it sits on screens of four heights. A stand-in image window owns it.
#include "filters/filters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "filters/filter_region.h"
#include "filters/filter_thread_slot.h"
#include "platform/os2.h"
#include "shell/services/main_window.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"
#include "support/program.h"
#include "support/window_thread.h"

namespace {

constexpr ULONG kShowDialog = WM_USER + 0x7E00;

// Records the events a window receives and passes them on.
class EventRecorder : public IHandler {
 public:
  explicit EventRecorder(std::vector<ULONG> events) : events_(std::move(events)) {}
  Boolean dispatchHandlerEvent(IEvent& event) override {
    if (std::find(events_.begin(), events_.end(), event.eventId()) == events_.end()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.push_back({static_cast<ULONG>(event.eventId()), static_cast<ULONG>(event.parameter1().asUnsignedLong()),
                     static_cast<ULONG>(event.parameter2().asUnsignedLong())});
    return false;
  }
  struct Seen {
    ULONG id, first, second;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> All() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    seen_.clear();
  }
  size_t Count(ULONG id) const {
    auto all = All();
    return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const Seen& s) { return s.id == id; }));
  }

 private:
  std::vector<ULONG> events_;
  mutable std::mutex mutex_;
  std::vector<Seen> seen_;
};

// The dragging of a region: a fixed rectangle, or cancelled.
struct Tracking {
  bool finishes = true;
  RECTL rectangle{10, 5, 30, 25};
  int times = 0;
};

class FakeTracker : public FilterRegionTracker {
 public:
  explicit FakeTracker(Tracking& t) : t_(t) {}
  IBase::Boolean DefineTrackingRegion(TRACKINFO* info) override {
    ++t_.times;
    if (t_.finishes) info->rclTrack = t_.rectangle;
    return t_.finishes;
  }

 private:
  Tracking& t_;
};

// A stand-in for the image window: a frame on a program thread, the owner of the dialog, maker
// of the tracking object; it shows the dialog when asked, as the Filter item does.
class FakeImageWindow : public IFrameWindow, public FilterRegionSource, public IHandler {
 public:
  explicit FakeImageWindow(Tracking& t)
      : IFrameWindow("Image", IResourceId(0), IFrameWindow::titleBar | IFrameWindow::border), tracking_(t) {
    moveSizeTo(IRectangle(420, 20, 720, 300));  // clear of the main window's menu bar on every screen
    show();
    IHandler::handleEventsFor(this);
  }
  ~FakeImageWindow() override { IHandler::stopHandlingEventsFor(this); }
  std::unique_ptr<FilterRegionTracker> MakeFilterRegionTracker() override {
    ++trackersMade;
    return std::make_unique<FakeTracker>(tracking_);
  }
  Boolean dispatchHandlerEvent(IEvent& event) override {
    if (event.eventId() != kShowDialog) return false;
    dialog->BringToForeground();
    return true;
  }
  Filters* dialog = nullptr;
  int trackersMade = 0;

 private:
  Tracking& tracking_;
};

class ImageThread : public IThreadFn {
 public:
  ImageThread(Tracking& t, std::atomic<FakeImageWindow*>& w) : t_(t), w_(w) {}
  void run() override {
    FakeImageWindow window(t_);
    w_ = &window;
    IApplication::current().run();
    w_ = nullptr;
  }

 private:
  Tracking& t_;
  std::atomic<FakeImageWindow*>& w_;
};

struct StoredPreferences {
  BYTE type = 0, kernel = 3, threshold = 10, area = 4, cumulative = 6;  // the settings' defaults
};

class FilterDialogTest : public ::testing::Test {
 protected:
  explicit FilterDialogTest(int32_t screenHeight = 768)
      : run_(test::ProgramOptions{1024, screenHeight, 256, false, false}) {}

  void SetUp() override {
    main_ = dynamic_cast<MainWindow*>(IWindow::windowWithHandle(run_.MainWindow()));
    thread_ = std::make_unique<IThread>(new ImageThread(tracking_, image_));
    ASSERT_TRUE(run_.driver().WaitUntil([&] { return image_.load() != nullptr; }));
    imageEvents_.handleEventsFor(image_.load());
    mainEvents_.handleEventsFor(main_);
  }
  void TearDown() override {
    test::OnThreadOf(image_.load(), [&] { delete image_.load()->dialog; });
    imageEvents_.stopHandlingEventsFor(image_.load());
    mainEvents_.stopHandlingEventsFor(main_);
    WinPostQueueMsg(thread_->messageQueue(), WM_QUIT, 0, 0);
    EXPECT_FALSE(run_.Exit().forced);
  }

  void Store(const StoredPreferences& p) {
    test::OnThreadOf(main_, [&] {
      pTavenoConfiguration->SetPreferredFilterType(p.type);
      pTavenoConfiguration->SetPreferredKernelSize(p.kernel);
      pTavenoConfiguration->SetPreferredThreshold(p.threshold);
      pTavenoConfiguration->SetPreferredFilterArea(p.area);
      pTavenoConfiguration->SetPreferredCumulativeEffects(p.cumulative);
    });
  }

  // Takes a pool slot for an image of 64 x 48, makes the dialog on it and shows it; returns the
  // dialog's window once it is on the screen.
  HWND Open() {
    test::OnThreadOf(image_.load(), [&] {
      FakeImageWindow* image = image_.load();
      delete image->dialog;
      image->dialog = nullptr;
      FILTER_THREAD_SLOT* slot = main_->AvailableFilterThread();
      ASSERT_NE(slot, nullptr);
      request_ = &slot->Request;
      source_.assign(64 * 48, 100);
      target_.assign(64 * 48, 0);
      request_->hwndImage = image->handle();
      request_->bOperation = OPERATION_NONE;
      request_->pbSource = source_.data();
      request_->pbTarget = target_.data();
      request_->ulWidth = 64;
      request_->ulHeight = 48;
      request_->ulRegionX = request_->ulRegionY = 7;  // what an earlier run left
      request_->ulRegionWidth = request_->ulRegionHeight = 3;
      image->dialog = new Filters(request_);
      image->postEvent(kShowDialog);
    });
    HWND dialog = 0;
    run_.driver().WaitUntil([&] {
      dialog = run_.driver().FindByTitle("Digital Filter Options");
      return dialog && run_.driver().Info(dialog)->visible;
    });
    return dialog;
  }
  // Runs f on the dialog's thread (inside its modal loop, or after it).
  void OnDialog(const std::function<void(Filters&)>& f) {
    test::OnThreadOf(image_.load(), [&] { f(*image_.load()->dialog); });
  }
  void Click(HWND dialog, ULONG id) {
    run_.driver().ClickWindow(run_.driver().FindById(id, dialog));
    run_.driver().WaitIdle();
  }
  bool Visible(HWND dialog, ULONG id) { return run_.driver().Info(run_.driver().FindById(id, dialog))->visible; }
  // Apply, and the filter thread's report of the run it started.
  void ApplyAndWaitForTheRun(HWND dialog) {
    ASSERT_TRUE(run_.driver().PressButton(dialog, 2880));
    ASSERT_TRUE(run_.driver().WaitUntil([&] { return imageEvents_.Count(WM_USER_FILTER_DONE) == 1; }));
  }
  std::vector<EventRecorder::Seen> Preferences() const { return mainEvents_.All(); }

  test::ProgramRun run_;
  MainWindow* main_ = nullptr;
  Tracking tracking_;
  std::atomic<FakeImageWindow*> image_{nullptr};
  std::unique_ptr<IThread> thread_;
  IMAGE_FILTER_REQUEST* request_ = nullptr;
  std::vector<BYTE> source_, target_;
  EventRecorder imageEvents_{{WM_USER_FILTER_DONE, WM_USER_FILTER_CANCELLED, WM_USER_FILTER_FAILED}};
  EventRecorder mainEvents_{{WM_USER_SET_FILTER_PREFERENCE}};
};

// What the dialog shows: the chosen buttons and which option groups are visible.
struct Shown {
  bool sobel, mexicanHat, contrast, kernel3, kernel5, entire, region, cumulative;
  ULONG threshold, contrastLevel;
  bool thresholdShown, kernelShown, contrastShown;
  bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Shown& s) {
  return o << "sobel " << s.sobel << " mexican hat " << s.mexicanHat << " contrast " << s.contrast << " 3x3 "
           << s.kernel3 << " 5x5 " << s.kernel5 << " entire " << s.entire << " region " << s.region << " cumulative "
           << s.cumulative << " threshold " << s.threshold << " contrast level " << s.contrastLevel
           << " / shown: threshold " << s.thresholdShown << " kernel " << s.kernelShown << " contrast "
           << s.contrastShown;
}

Shown ShownBy(Filters& f) {
  return {f.RadioButton(BUTTON_SOBEL).isSelected(),        f.RadioButton(BUTTON_MEXICAN_HAT).isSelected(),
          f.RadioButton(BUTTON_CONTRAST).isSelected(),     f.RadioButton(BUTTON_3X3).isSelected(),
          f.RadioButton(BUTTON_5X5).isSelected(),          f.RadioButton(BUTTON_ENTIRE_IMAGE).isSelected(),
          f.RadioButton(BUTTON_SELECT_REGION).isSelected(), ICheckBox(2876, &f).isSelected(),
          f.GetThresholdSlider(),                          f.GetContrastSlider(),
          ISlider(2836, &f).isVisible(),                   IGroupBox(2810, &f).isVisible(),
          ISlider(2838, &f).isVisible()};
}

TEST_F(FilterDialogTest, OpensWithTheSavedPreferences) {
  struct Case {
    const char* name;
    StoredPreferences stored;
    Shown expected;
  };
  const Case cases[] = {
      {"the settings' defaults", {},
       {true, false, false, false, true, true, false, true, 10, 5, true, false, false}},
      {"Mexican Hat 3x3 on a region, not cumulative", {1, 2, 10, 5, 0},
       {false, true, false, true, false, false, true, false, 10, 5, false, true, false}},
      {"a threshold on a tick", {0, 3, 14, 4, 6}, {true, false, false, false, true, true, false, true, 14, 5, true, false, false}},
      {"an odd threshold leaves the slider at 10", {0, 3, 7, 4, 6},
       {true, false, false, false, true, true, false, true, 10, 5, true, false, false}},
      {"no filter type preferred: Mexican Hat, cumulative", {9, 3, 10, 4, 0},
       {false, true, false, false, true, true, false, true, 10, 5, false, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store(c.stored);
    HWND dialog = Open();
    ASSERT_NE(dialog, 0u);
    OnDialog([&](Filters& f) { EXPECT_EQ(ShownBy(f), c.expected); });
    EXPECT_FALSE(Visible(dialog, 2840)) << "the user-defined filter's group stays hidden";
    EXPECT_FALSE(run_.driver().Info(run_.driver().FindById(2826, dialog))->enabled) << "1 Layer NNT";
    EXPECT_FALSE(run_.driver().Info(run_.driver().FindById(2828, dialog))->enabled) << "User Defined";
    Click(dialog, 2882);  // Cancel
    ASSERT_TRUE(run_.driver().WaitUntil([&] { return !run_.driver().Info(dialog) || !run_.driver().Info(dialog)->visible; }));
    WinPostMsg(main_->handle(), WM_USER_FILTER_CANCELLED, 0, MPFROMLONG(request_->ulSlot));  // the image window's part
    run_.driver().WaitIdle();
  }
  EXPECT_EQ(imageEvents_.Count(WM_USER_FILTER_CANCELLED), std::size(cases)) << "each Cancel gives the slot back";
  EXPECT_TRUE(Preferences().empty());
}

TEST_F(FilterDialogTest, ChoosingAFilterShowsOnlyItsOptions) {
  HWND dialog = Open();
  Click(dialog, 2825);  // "Contrast" after "Sobel"
  EXPECT_FALSE(Visible(dialog, 2836));
  EXPECT_FALSE(Visible(dialog, 2837));
  EXPECT_FALSE(Visible(dialog, 2810));
  EXPECT_FALSE(Visible(dialog, 2812));
  EXPECT_TRUE(Visible(dialog, 2838));
  EXPECT_TRUE(Visible(dialog, 2839));
  Click(dialog, 2824);  // "Mexican Hat"
  EXPECT_TRUE(Visible(dialog, 2810));
  EXPECT_TRUE(Visible(dialog, 2814));
  EXPECT_FALSE(Visible(dialog, 2838));
  OnDialog([&](Filters& f) {
    EXPECT_FALSE(f.RadioButton(BUTTON_CONTRAST).isSelected());
    EXPECT_TRUE(f.RadioButton(BUTTON_MEXICAN_HAT).isSelected());
  });
  Click(dialog, 2882);
}

TEST_F(FilterDialogTest, ApplyFillsTheRequestAndStartsTheRun) {
  struct Case {
    const char* name;
    std::vector<ULONG> clicks;
    std::function<void(Filters&)> adjust;  // on the dialog before Apply
    BYTE operation;
    ULONG kernelSize, threshold, contrast, cumulative;
    std::vector<EventRecorder::Seen> preferences;  // with "Check to save preferences"
  };
  using S = EventRecorder::Seen;
  constexpr ULONG P = WM_USER_SET_FILTER_PREFERENCE;
  const Case cases[] = {
      {"Sobel at threshold 14", {}, [](Filters& f) { f.SetThresholdSlider("14"); }, OPERATION_SOBEL, 0, 14, 0, 1,
       {S{P, 0, 0}, S{P, 3, 14}, S{P, 4, 4}, S{P, 5, 6}}},
      {"Mexican Hat 3x3, not cumulative", {2824, 2812, 2876}, nullptr, OPERATION_CONVOLUTION, 3, 0, 0, 0,
       {S{P, 0, 1}, S{P, 1, 2}, S{P, 4, 4}, S{P, 5, 0}}},
      {"Mexican Hat 5x5", {2824}, nullptr, OPERATION_CONVOLUTION, 5, 0, 0, 1, {S{P, 0, 1}, S{P, 1, 3}, S{P, 4, 4}, S{P, 5, 6}}},
      // No type item: the stored filter type stays as it was.
      {"Contrast 7", {2825}, [](Filters& f) { f.SetContrastSlider("7"); }, OPERATION_CONTRAST, 0, 0, 7, 1,
       {S{P, 4, 4}, S{P, 5, 6}}},
      {"Contrast at tick 0, which has no number", {2825}, [](Filters& f) { ISlider(2838, &f).moveArmToTick(0); },
       OPERATION_CONTRAST, 0, 0, 1, 1, {S{P, 4, 4}, S{P, 5, 6}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Store({});
    HWND dialog = Open();
    for (ULONG id : c.clicks) Click(dialog, id);
    Click(dialog, 2875);  // "Check to save preferences"
    if (c.adjust) OnDialog(c.adjust);
    const size_t before = Preferences().size();
    ApplyAndWaitForTheRun(dialog);
    run_.driver().WaitIdle();
    EXPECT_EQ(request_->bOperation, c.operation);
    EXPECT_EQ(request_->fCumulative, c.cumulative);
    // "Entire Image": the whole image, whatever region an earlier run left.
    EXPECT_EQ(request_->ulRegionX, 0u);
    EXPECT_EQ(request_->ulRegionY, 0u);
    EXPECT_EQ(request_->ulRegionWidth, 64u);
    EXPECT_EQ(request_->ulRegionHeight, 48u);
    if (c.operation == OPERATION_SOBEL) {
      EXPECT_EQ(request_->ulThreshold, c.threshold);
    }
    if (c.operation == OPERATION_CONTRAST) {
      EXPECT_EQ(request_->ulContrast, c.contrast);
    }
    if (c.operation == OPERATION_CONVOLUTION) {
      ASSERT_EQ(request_->ulKernelWidth, c.kernelSize);
      ASSERT_EQ(request_->ulKernelHeight, c.kernelSize);
      const size_t taps = size_t{c.kernelSize} * c.kernelSize;
      for (size_t t = 0; t < taps; ++t)
        EXPECT_EQ(request_->plKernel[t], t == taps / 2 ? LONG(taps) : -1) << "weight " << t;
      EXPECT_EQ(request_->ulShift, 0u);
      EXPECT_EQ(request_->fAbsolute, 0u);
    }
    auto sent = Preferences();
    EXPECT_EQ(std::vector<EventRecorder::Seen>(sent.begin() + before, sent.end()), c.preferences);
    // The main window stored them and wrote the settings file.
    if (c.operation == OPERATION_CONVOLUTION) {
      EXPECT_EQ(pTavenoConfiguration->PreferredCumulativeEffectsOf(), c.cumulative ? 6 : 0);
    }
    WinPostMsg(main_->handle(), WM_USER_FILTER_DONE, 0, MPFROMLONG(request_->ulSlot));  // the slot goes back
    run_.driver().WaitIdle();
    imageEvents_.Clear();
  }
}

TEST_F(FilterDialogTest, SelectRegionTakesTheDraggedRectangleOrCancels) {
  Store({0, 3, 10, 5, 6});  // "Select Region" preferred
  HWND dialog = Open();
  Click(dialog, 2875);
  tracking_.finishes = false;  // the user presses Esc while dragging
  ASSERT_TRUE(run_.driver().PressButton(dialog, 2880));
  ASSERT_TRUE(run_.driver().WaitUntil([&] { return imageEvents_.Count(WM_USER_FILTER_CANCELLED) == 1; }));
  run_.driver().WaitIdle();
  EXPECT_TRUE(Preferences().empty()) << "no preferences saved";
  EXPECT_EQ(imageEvents_.Count(WM_USER_FILTER_DONE), 0u) << "no filter started";

  // The same dialog again (the request is still armed): the dragged rectangle is the region.
  tracking_.finishes = true;
  image_.load()->postEvent(kShowDialog);
  ASSERT_TRUE(run_.driver().WaitUntil([&] { return run_.driver().Info(dialog)->visible; }));
  ApplyAndWaitForTheRun(dialog);
  EXPECT_EQ(request_->ulRegionX, 10u);
  EXPECT_EQ(request_->ulRegionY, 5u);
  EXPECT_EQ(request_->ulRegionWidth, 20u);
  EXPECT_EQ(request_->ulRegionHeight, 20u);
  EXPECT_EQ(tracking_.times, 2);
  EXPECT_EQ(image_.load()->trackersMade, 1) << "one tracking object serves every Apply";
  WinPostMsg(main_->handle(), WM_USER_FILTER_DONE, 0, MPFROMLONG(request_->ulSlot));
}

// The frame sits at (5, A) with A from the screen's height, and is group box 2800 widened by 15
// and 20 pels; the radio buttons sit inside their groups.
class FilterDialogLayoutTest : public FilterDialogTest, public ::testing::WithParamInterface<std::pair<int, int>> {
 protected:
  FilterDialogLayoutTest() : FilterDialogTest(GetParam().first) {}
};

TEST_P(FilterDialogLayoutTest, FrameAndButtonsByScreenHeight) {
  HWND dialog = Open();
  auto frame = run_.driver().Info(dialog)->rect;
  EXPECT_EQ(frame.x, 5);
  EXPECT_EQ(frame.y, GetParam().second);
  // Group 2800 is 205 x 172 dialog units: 358 x 344 pels.
  EXPECT_EQ(frame.cx, 358 + 30);
  EXPECT_EQ(frame.cy, 344 + 40);
  // "Sobel": (left + 8, bottom + 10 h - 15) of group 2820 (17, 190; 175 x 134 pels, h = 11).
  auto sobel = run_.driver().Info(run_.driver().FindById(2822, dialog))->rect;
  auto group = run_.driver().Info(run_.driver().FindById(2820, dialog))->rect;
  EXPECT_EQ(sobel.x - group.x, 8);
  EXPECT_EQ(sobel.y - group.y, 10 * 11 - 15);
  EXPECT_EQ(sobel.cy, 25);
  Click(dialog, 2882);
}

INSTANTIATE_TEST_SUITE_P(ScreenHeights, FilterDialogLayoutTest,
                         ::testing::Values(std::pair{480, 74}, std::pair{600, 140}, std::pair{768, 224},
                                           std::pair{1024, 452}));

}  // namespace
