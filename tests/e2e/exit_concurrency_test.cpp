// Exit with every kind of worker at once: sixteen image slots (one still loading, one inside a
// dialog of its own) and the four filter threads busy. Every thread ends on its own.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "filters/filter_service_thread.h"
#include "platform/os2.h"
#include "platform/testdrv/dialogs_access.h"
#include "shell/process.h"
#include "shell/services/taveno.h"
#include "support/main_window_access.h"
#include "support/program.h"

namespace {

using Access = uiApplicationWindowTestAccess;

// A slot thread that sits in a modal dialog when Exit comes.
class SlotThreadInDialog : public IThreadFn {
 public:
  SlotThreadInDialog(TelescopeInterface& record, std::atomic<bool>& showing) : record_(record), showing_(showing) {}
  void run() override {
    IObjectWindow window;
    record_.pObjectWindow = &window;
    IFrameWindow dialog(IResourceId(4242), nullptr, nullptr, IRectangle(100, 100, 400, 300),
                        IFrameWindow::titleBar | IFrameWindow::dialogBorder, "A question of the slot");
    showing_ = true;
    dialog.showModally();  // ends on the quit and leaves it for the thread's own loop
    IApplication::current().run();
    record_.pObjectWindow = nullptr;
  }

 private:
  TelescopeInterface& record_;
  std::atomic<bool>& showing_;
};

TEST(Exit, EveryWorkerEndsOnItsOwnWithAllSlotsAndFiltersBusy) {
  test::ProgramRun run;
  auto& d = run.driver();
  auto* main = dynamic_cast<uiApplicationWindow*>(IWindow::windowWithHandle(run.MainWindow()));
  const std::string path = run.dir().file("frame.img");
  std::filesystem::create_symlink(std::string(TAVENO_DATA_DIR) + "/voyager/c4369805.img", path);

  // Slots 0 to 13: images open.
  for (int i = 0; i < 14; ++i) {
    pl::testdrv::QueueFileDialogPaths({path});
    ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), 100));
    d.WaitIdle();
  }
  ASSERT_EQ(Access::Slot(*main, 13).ulStatus, TELESCOPE_IN_USE);

  // Slot 14: its thread inside a dialog.
  std::atomic<bool> showing{false};
  TelescopeInterface& asking = Access::Slot(*main, 14);
  asking.ulStatus = TELESCOPE_IN_USE;
  asking.pThread = new IThread(new SlotThreadInDialog(asking, showing));
  ASSERT_TRUE(d.WaitUntil([&] { return showing.load(); }));

  // The four filter threads handed out and busy.
  std::atomic<int> taken{0};
  struct TakeFilters : IThreadFn {
    uiApplicationWindow* main;
    std::atomic<int>& taken;
    TakeFilters(uiApplicationWindow* m, std::atomic<int>& t) : main(m), taken(t) {}
    void run() override {
      while (main->AvailableFilterThread()) taken++;
    }
  };
  IThread filters(new TakeFilters(main, taken));
  ASSERT_TRUE(d.WaitUntil([&] { return taken.load() == 4; }));
  d.WaitIdle();

  // Slot 15: chosen, and Exit chosen before its load has finished.
  pl::testdrv::QueueFileDialogPaths({path});
  ASSERT_TRUE(d.ChooseMenuItem(run.MainWindow(), 100));
  const int64_t before = d.Now();
  d.ChooseMenuItem(run.MainWindow(), 108);
  auto result = d.WaitForExit();
  EXPECT_TRUE(result.ended);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(result.forced) << d.LayerLog();
  EXPECT_TRUE(result.threadsLeft.empty());
  EXPECT_LT(d.Now() - before, 1000);  // well inside the layer's bound
  for (const auto& t : d.Threads()) EXPECT_TRUE(!t.program || t.ended) << t.tid << " " << t.name;
}

}  // namespace
