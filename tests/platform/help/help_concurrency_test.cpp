// Help and file dialogs on several program threads at once: each thread's help window gets its
// own viewer frame with its own panel, and each thread's file dialog its own answer and record.
#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "platform/dialogs/ifiledlg.h"
#include "platform/iclui.h"
#include "platform/os2.h"
#include "platform/testdrv/dialogs_access.h"
#include "resources/taveno_resources.h"
#include "support/session.h"

namespace {

// A program thread with a frame of its own and a help window over it; it asks for help
// `requests` times, then runs its loop until WM_QUIT.
class HelpThread : public IThreadFn {
 public:
  HelpThread(ULONG frameId, int requests, std::atomic<int>& ready) : id_(frameId), requests_(requests), ready_(ready) {}
  void run() override {
    IFrameWindow frame(IResourceId(id_), nullptr, nullptr, IRectangle(10, 10, 300, 200), IFrameWindow::titleBar);
    IHelpWindow help(IResourceId(501), &frame);
    help.setTitle("TAVENO Help").associateWindow(&frame);
    for (int i = 0; i < requests_; ++i) WinPostMsg(frame.handle(), WM_HELP, 0, 0);
    ready_++;
    IApplication::current().run();
  }

 private:
  ULONG id_;
  int requests_;
  std::atomic<int>& ready_;
};

TEST(HelpConcurrency, ThreadsAskForHelpAtOnce) {
  constexpr int kEach = 20;
  const ULONG ids[] = {1001, 1002, 1700, 1044};
  std::atomic<int> ready{0};
  auto d = test::StartSession([&] {
    RegisterTavenoResources();
    std::vector<std::unique_ptr<IThread>> threads;
    for (ULONG id : ids) threads.push_back(std::make_unique<IThread>(new HelpThread(id, kEach, ready)));
    // Until the test has looked: a wait for the threads would run out its bound meanwhile.
    IApplication::current().run();
    for (auto& t : threads) WinPostQueueMsg(t->messageQueue(), WM_QUIT, 0, 0);
    TID any = 0;
    while (DosWaitThread(&any, DCWW_WAIT) == NO_ERROR) any = 0;
    return 0;
  });
  ASSERT_TRUE(d->WaitUntil([&] { return ready.load() == 4; }));
  ASSERT_TRUE(pl::testdrv::WaitForHelpViewer(*d));
  EXPECT_EQ(d->HelpRequests().size(), std::size(ids) * kEach);
  auto viewers = pl::testdrv::HelpViewers();
  ASSERT_EQ(viewers.size(), std::size(ids));  // one frame per help window, however many requests
  std::set<ULONG> panels;
  for (const auto& v : viewers) panels.insert(v.panel);
  EXPECT_EQ(panels, (std::set<ULONG>{11000, 21500, 21530, 30000}));
  WinPostQueueMsg(WinQueryQueueHandle(1), WM_QUIT, 0, 0);
  auto r = d->WaitForExit();
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_FALSE(r.forced);
}

class FileDialogThread : public IThreadFn {
 public:
  explicit FileDialogThread(std::string& chosen) : chosen_(chosen) {}
  void run() override {
    IFileDialog::Settings s;
    s.setTitle("Image File Selection Window").setInitialDrive("/").setFileName("*.IMQ");
    IFileDialog dialog(nullptr, nullptr, s);
    chosen_ = dialog.fileName().str();
  }

 private:
  std::string& chosen_;
};

TEST(FileDialogConcurrency, QueuedAnswersGoOneToEachDialog) {
  constexpr int kThreads = 6;
  std::vector<std::string> chosen(kThreads);
  auto d = test::StartSession([&] {
    for (int i = 0; i < kThreads; ++i) pl::testdrv::QueueFileDialogPaths({"/data/" + std::to_string(i) + ".imq"});
    std::vector<std::unique_ptr<IThread>> threads;
    for (int i = 0; i < kThreads; ++i) threads.push_back(std::make_unique<IThread>(new FileDialogThread(chosen[size_t(i)])));
    TID any = 0;
    while (DosWaitThread(&any, DCWW_WAIT) == NO_ERROR) any = 0;
    return 0;
  });
  d->WaitForExit();
  std::set<std::string> got(chosen.begin(), chosen.end());
  EXPECT_EQ(got.size(), size_t(kThreads));  // every answer taken once
  EXPECT_EQ(pl::testdrv::FileDialogs().size(), size_t(kThreads));
}

}  // namespace
