// Posted events between two threads: throughput (a burst from one thread to another's window)
// and latency (a ping-pong of posts between two windows of two threads).
#include <benchmark/benchmark.h>

#include <atomic>
#include <functional>
#include <memory>

#include "platform/iclui.h"
#include "platform/os2.h"
#include "platform/testdrv/driver.h"

namespace {

// A ping's second parameter selects the reply: 0 is only counted, non-zero also posts kPong to
// replyTo.
constexpr ULONG kPing = WM_USER + 1;
constexpr ULONG kPong = WM_USER + 2;

// Start is given the plain function Entry, so the body that captures a Session reaches it through
// this global. Each Session overwrites it, so they must not overlap.
std::function<int()> g_body;
int Entry(int, char**) { return g_body(); }

class Counter : public IHandler {
 public:
  std::function<void(IEvent&)> on;
  ULONG id;
  Counter(ULONG i, std::function<void(IEvent&)> f) : on(std::move(f)), id(i) {}
  Boolean dispatchHandlerEvent(IEvent& e) override {
    if (e.eventId() != id) return false;
    on(e);
    return true;
  }
};

// The session: thread 1 owns the receiving window; the benchmark's thread posts.
struct Session {
  pl::testdrv::Driver driver{[] {
    pl::testdrv::Options o;
    o.captureOutput = false;
    return o;
  }()};
  // Stays 0 until the window can take pings; the constructor waits for that.
  std::atomic<HWND> target{0};
  std::atomic<uint64_t> received{0};
  std::atomic<HWND> replyTo{0};

  Session() {
    g_body = [this] {
      IObjectWindow w;
      Counter c(kPing, [this](IEvent& e) {
        // The release pairs with the acquire load in the throughput loop's wait.
        received.fetch_add(1, std::memory_order_release);
        if (e.parameter2().asUnsignedLong()) WinPostMsg(replyTo.load(), kPong, 0, 0);
      });
      c.handleEventsFor(&w);
      // Published only after the handler is attached, so no ping arrives unhandled.
      target = w.handle();
      IApplication::current().run();
      c.stopHandlingEventsFor(&w);
      return 0;
    };
    driver.Start(Entry);
    driver.WaitUntil([this] { return target.load() != 0; });
  }
  ~Session() {
    // Quitting ends run(); the wait then keeps this object alive while the body still uses its
    // members.
    WinPostMsg(target, WM_QUIT, 0, 0);
    driver.WaitForExit();
  }
};

void BM_PostThroughput(benchmark::State& state) {
  Session s;
  const uint64_t burst = static_cast<uint64_t>(state.range(0));
  for (auto _ : state) {
    // The count runs on across iterations: with bursts of 1000, the third starts at 2000 and spins
    // until 3000.
    uint64_t start = s.received.load();
    for (uint64_t i = 0; i < burst; ++i) WinPostMsg(s.target, kPing, 0, 0);
    while (s.received.load(std::memory_order_acquire) < start + burst) {
    }
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * burst));
}
BENCHMARK(BM_PostThroughput)->Arg(1000)->UseRealTime();

void BM_PostRoundTrip(benchmark::State& state) {
  Session s;
  // This thread needs its own queue before it creates a window that receives posts.
  WinCreateMsgQueue(WinInitialize(0), 0);
  IObjectWindow mine;
  std::atomic<uint64_t> pongs{0};
  Counter c(kPong, [&](IEvent&) { pongs++; });
  c.handleEventsFor(&mine);
  // Must be set before the first ping, whose handler reads it to reply.
  s.replyTo = mine.handle();
  QMSG q;
  for (auto _ : state) {
    WinPostMsg(s.target, kPing, 0, 1);
    WinGetMsg(0, &q, 0, 0, 0);  // the pong
    WinDispatchMsg(0, &q);
  }
  c.stopHandlingEventsFor(&mine);
  state.SetLabel("one post each way");
}
BENCHMARK(BM_PostRoundTrip)->UseRealTime();

}  // namespace
