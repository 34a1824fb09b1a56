// The filter thread's request protocol, in the running program: a start runs an armed request
// and ends in exactly one report (done to the image window, halted to the main window, failed
// to the image window); a second start, or one for a request that is not armed, is ignored; a
// halt stops a convolution or an edge detection within a row; Exit ends every filter thread on
// its own, also in the middle of a long run.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <functional>
#include <mutex>
#include <vector>

#include "filters/filter_service_thread.h"
#include "platform/os2.h"
#include "shell/process.h"
#include "shell/services/taveno.h"
#include "support/program.h"
#include "support/window_thread.h"

struct FilterServiceThreadTestAccess {
  static bool Running(const FilterServiceThread* thread) { return thread->pCurrentRun.load() != nullptr; }
};

namespace {

struct Report {
  ULONG event;
  ULONG slot;  // the second parameter
  BYTE stateOnArrival;
};

// Records the filter reports a window receives and passes them on: done and failed to the image
// window, halted to the main window.
class ReportRecorder : public IHandler {
 public:
  ReportRecorder(IMAGE_FILTER_REQUEST** request, std::vector<ULONG> events) : request_(request), events_(events) {}
  Boolean dispatchHandlerEvent(IEvent& event) override {
    const ULONG id = event.eventId();
    if (std::find(events_.begin(), events_.end(), id) == events_.end()) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    reports_.push_back({id, static_cast<ULONG>(event.parameter2().asUnsignedLong()),
                        *request_ ? (*request_)->bState.load() : BYTE{0xFF}});
    return false;
  }
  std::vector<Report> Reports() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return reports_;
  }

 private:
  IMAGE_FILTER_REQUEST** request_;
  std::vector<ULONG> events_;
  mutable std::mutex mutex_;
  std::vector<Report> reports_;
};

// A stand-in for an image window: a program thread with an object window that takes filter
// slots and receives their reports.
class FakeImage : public IThreadFn {
 public:
  explicit FakeImage(std::atomic<IObjectWindow*>& window) : window_(window) {}
  void run() override {
    IObjectWindow window;
    window_ = &window;
    IApplication::current().run();
    window_ = nullptr;
  }

 private:
  std::atomic<IObjectWindow*>& window_;
};

struct Pixels {
  std::vector<BYTE> source, target;
  std::vector<LONG> kernel;
};

class FilterThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main_ = dynamic_cast<uiApplicationWindow*>(IWindow::windowWithHandle(run_.MainWindow()));
    imageThread_ = std::make_unique<IThread>(new FakeImage(imageWindow_));
    ASSERT_TRUE(run_.driver().WaitUntil([&] { return imageWindow_.load() != nullptr; }));
    imageReports_.handleEventsFor(imageWindow_.load());
    mainReports_.handleEventsFor(main_);
  }
  void TearDown() override {
    imageReports_.stopHandlingEventsFor(imageWindow_.load());
    mainReports_.stopHandlingEventsFor(main_);
    WinPostQueueMsg(imageThread_->messageQueue(), WM_QUIT, 0, 0);
    auto r = run_.Exit();
    EXPECT_FALSE(r.forced) << "every thread ends on its own";
    EXPECT_EQ(r.exitCode, 0);
  }

  // Takes a pool slot on the image's thread and fills its request as the image window and the
  // filter dialog do.
  IMAGE_FILTER_REQUEST* Take(Pixels& p, BYTE operation, ULONG width, ULONG height) {
    IMAGE_FILTER_REQUEST* request = nullptr;
    test::OnThreadOf(imageWindow_.load(), [&] {
      FILTER_THREAD_SLOT* slot = main_->AvailableFilterThread();
      if (!slot) return;
      request = &slot->Request;
      IMAGE_FILTER_REQUEST& r = *request;
      p.source.assign(size_t{width} * height, 0);
      for (size_t i = 0; i < p.source.size(); ++i) p.source[i] = static_cast<BYTE>(i * 7 % 251);
      p.target.assign(p.source.size(), 0);
      r.hwndImage = imageWindow_.load()->handle();
      r.bOperation = operation;
      r.pbSource = p.source.data();
      r.pbTarget = p.target.data();
      r.ulWidth = r.ulRegionWidth = width;
      r.ulHeight = r.ulRegionHeight = height;
      r.ulRegionX = r.ulRegionY = 0;
      r.ulContrast = 5;
      r.ulThreshold = 10;
      p.kernel.assign(9, -1);
      p.kernel[4] = 9;
      r.plKernel = p.kernel.data();
      r.ulKernelWidth = r.ulKernelHeight = 3;
      r.ulShift = r.fAbsolute = 0;
    });
    current_ = request;
    return request;
  }
  void Start(IMAGE_FILTER_REQUEST* r) { r->pServiceWindow->postEvent(WM_USER_START_PROCESSING, 0, MPFROMP(r)); }
  std::vector<Report> AllReports() const {
    auto all = imageReports_.Reports();
    auto more = mainReports_.Reports();
    all.insert(all.end(), more.begin(), more.end());
    return all;
  }
  bool WaitForReports(size_t n) {
    return run_.driver().WaitUntil([&] { return AllReports().size() >= n; }, 60000, 60000);
  }

  test::ProgramRun run_;
  uiApplicationWindow* main_ = nullptr;
  std::atomic<IObjectWindow*> imageWindow_{nullptr};
  std::unique_ptr<IThread> imageThread_;
  IMAGE_FILTER_REQUEST* current_ = nullptr;
  Pixels running_[4];  // the buffers of runs still going at Exit
  ReportRecorder imageReports_{&current_, {WM_USER_FILTER_DONE, WM_USER_FILTER_FAILED}};
  ReportRecorder mainReports_{&current_, {WM_USER_FILTER_HALTED}};
};

TEST_F(FilterThreadTest, EachStartEndsInExactlyOneReport) {
  struct Case {
    const char* name;
    BYTE operation;
    ULONG width;            // 2: narrower than the 3 x 3 kernel
    bool haltBeforeStart;   // the image closed between hand-out and Apply
    ULONG expectedEvent;
    bool toImage;           // else to the main window
  };
  const Case cases[] = {
      {"contrast stretch", OPERATION_CONTRAST, 32, false, WM_USER_FILTER_DONE, true},
      {"convolution", OPERATION_CONVOLUTION, 32, false, WM_USER_FILTER_DONE, true},
      {"edge detection", OPERATION_SOBEL, 32, false, WM_USER_FILTER_DONE, true},
      {"kernel larger than the image", OPERATION_CONVOLUTION, 2, false, WM_USER_FILTER_FAILED, true},
      {"no operation chosen", OPERATION_NONE, 32, false, WM_USER_FILTER_FAILED, true},
      {"an annotation box is no filter", NOTATION_BOX_ELEMENT, 32, false, WM_USER_FILTER_FAILED, true},
      {"halted before its start", OPERATION_CONVOLUTION, 32, true, WM_USER_FILTER_HALTED, false},
  };
  size_t seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pixels pixels;
    IMAGE_FILTER_REQUEST* r = Take(pixels, c.operation, c.width, 16);
    ASSERT_NE(r, nullptr);
    const size_t imageBefore = imageReports_.Reports().size();
    if (c.haltBeforeStart) r->bState = REQUEST_HALT;
    Start(r);
    ASSERT_TRUE(WaitForReports(seen + 1));
    // A second start for the same hand-out is ignored.
    Start(r);
    run_.driver().WaitIdle();
    auto reports = AllReports();
    ASSERT_EQ(reports.size(), seen + 1);
    const Report& report = reports.back();
    EXPECT_EQ(report.event, c.expectedEvent);
    EXPECT_EQ(report.stateOnArrival, REQUEST_DONE) << "done before the report is posted";
    EXPECT_EQ(imageReports_.Reports().size() - imageBefore, c.toImage ? 1u : 0u) << "the report's receiver";
    if (c.expectedEvent != WM_USER_FILTER_DONE) {
      EXPECT_EQ(report.slot, r->ulSlot);
    }
    seen = reports.size();
    // The image window's part: the slot goes back to the pool (the halted report did it already).
    if (c.toImage) WinPostMsg(main_->handle(), WM_USER_FILTER_DONE, 0, MPFROMLONG(r->ulSlot));
    run_.driver().WaitIdle();
    if (c.expectedEvent == WM_USER_FILTER_DONE) {
      EXPECT_NE(pixels.target, std::vector<BYTE>(pixels.target.size(), 0)) << "the run wrote its output";
    }
  }
}

TEST_F(FilterThreadTest, TheThreadRunsAtIdlePriorityAndStaysForTheNextRun) {
  Pixels pixels;
  IMAGE_FILTER_REQUEST* r = Take(pixels, OPERATION_CONTRAST, 8, 8);
  ASSERT_NE(r, nullptr);
  ASSERT_NE(r->pServiceWindow, nullptr) << "the service window exists once the slot is handed out";
  const TID tid = r->tidService;
  bool found = false;
  for (const auto& t : run_.driver().Threads())
    if (t.tid == tid) {
      found = true;
      EXPECT_EQ(t.priorityClass, static_cast<int>(PRTYC_IDLETIME));
      EXPECT_EQ(t.priorityLevel, 15);
    }
  EXPECT_TRUE(found);
  Start(r);
  ASSERT_TRUE(WaitForReports(1));
  WinPostMsg(main_->handle(), WM_USER_FILTER_DONE, 0, MPFROMLONG(r->ulSlot));
  run_.driver().WaitIdle();
  IMAGE_FILTER_REQUEST* again = Take(pixels, OPERATION_SOBEL, 8, 8);
  ASSERT_EQ(again, r);
  EXPECT_EQ(again->tidService, tid);
  Start(again);
  ASSERT_TRUE(WaitForReports(2));
  EXPECT_EQ(AllReports()[1].event, WM_USER_FILTER_DONE);
}

// The thread object's own window belongs to the thread that took the slot (the image's), which
// may end while Exit deletes the object on the main thread: only the service window takes a
// start, so a message on the image's window never runs the object's code there.
TEST_F(FilterThreadTest, OnlyTheServiceWindowTakesAStart) {
  Pixels pixels;
  IMAGE_FILTER_REQUEST* r = Take(pixels, OPERATION_CONTRAST, 8, 8);
  ASSERT_NE(r, nullptr);
  HWND own = r->pServiceThread->handle();
  ASSERT_NE(own, HWND(r->pServiceWindow->handle()));
  test::OnThreadOf(imageWindow_.load(), [&] {
    ASSERT_TRUE(WinIsWindow(0, own));
    WinSendMsg(own, WM_USER_START_PROCESSING, 0, MPFROMP(r));
  });
  run_.driver().WaitIdle();
  EXPECT_TRUE(AllReports().empty()) << "no run started from the image's thread";
  EXPECT_EQ(r->bState.load(), REQUEST_ARMED);
  Start(r);
  ASSERT_TRUE(WaitForReports(1));
  EXPECT_EQ(AllReports()[0].event, WM_USER_FILTER_DONE);
}

// A kernel that copies the picture through the widest sums, slowly: a centre weight of 2^24
// shifted back by 24, which no narrow sum can hold. 5 x 5, so each pixel reads 25 taps.
void SlowCopyKernel(Pixels& p, IMAGE_FILTER_REQUEST* r) {
  p.kernel.assign(25, 0);
  p.kernel[12] = 1 << 24;
  r->plKernel = p.kernel.data();
  r->ulKernelWidth = r->ulKernelHeight = 5;
  r->ulShift = 24;
}

// A long convolution halted while it runs reports the halt once, to the main window, and stops
// within a row: the rows it had not reached stay as the run started them (255).
TEST_F(FilterThreadTest, AHaltStopsALongConvolutionWithinARow) {
  Pixels pixels;
  IMAGE_FILTER_REQUEST* r = Take(pixels, OPERATION_CONVOLUTION, 4000, 4000);
  ASSERT_NE(r, nullptr);
  SlowCopyKernel(pixels, r);
  Start(r);
  // Once the run has begun (a second or more of work), the image closes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!FilterServiceThreadTestAccess::Running(r->pServiceThread) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  ASSERT_TRUE(FilterServiceThreadTestAccess::Running(r->pServiceThread));
  r->bState = REQUEST_HALT;
  ASSERT_TRUE(WaitForReports(1));
  run_.driver().WaitIdle();
  auto reports = AllReports();
  ASSERT_EQ(reports.size(), 1u) << "one report, no done";
  EXPECT_EQ(reports[0].event, WM_USER_FILTER_HALTED);
  EXPECT_EQ(reports[0].slot, r->ulSlot);
  const size_t top = size_t{4000} * (4000 - 5) + 2001;
  ASSERT_NE(pixels.source[top], 0);
  EXPECT_EQ(pixels.target[top], 255) << "the run went on to the last row";
  EXPECT_EQ(pixels.target[size_t{4000} * 2 + 2001], pixels.source[size_t{4000} * 2 + 2001]) << "the first row is done";
}

// Exit while four long convolutions run: every filter thread stops within its row and ends on
// its own (the fixture's tear-down checks that nothing is forced).
TEST_F(FilterThreadTest, ExitDuringConvolutionsEndsEveryThreadOnItsOwn) {
  for (Pixels& p : running_) {
    IMAGE_FILTER_REQUEST* r = Take(p, OPERATION_CONVOLUTION, 4000, 4000);
    ASSERT_NE(r, nullptr);
    SlowCopyKernel(p, r);
    Start(r);
  }
  current_ = nullptr;
}

}  // namespace
