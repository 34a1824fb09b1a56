// The tick protocol as a table: run state, progress of the file posted last and the outcome of
// trying the mutex, against what the tick does.
#include <gtest/gtest.h>

#include <string>

#include "mosaic/mosaic_tick.h"

namespace {

struct TickRow {
  const char* name;
  BYTE state;
  LONG result;
  MutexTry outcome;
  MosaicTickPlan expected;
};

constexpr MutexTry kHeld = MutexTry::Held, kBusy = MutexTry::Busy;

// Columns of the plan: triesMutex, restartMs, repaint, advanceCell, postPaused, buildNext.
const TickRow kRows[] = {
    // A complete run ignores ticks, whatever else holds (the 100 ms tick after completion).
    {"complete, mapped", MOSAIC_COMPLETE, MOSAIC_FILE_MAPPED, kHeld, {false, 0, false, false, false, false}},
    {"complete, posted", MOSAIC_COMPLETE, MOSAIC_FILE_POSTED, kBusy, {false, 0, false, false, false, false}},
    // A posted file the worker has not begun: wait 2000 ms, leaving the mutex alone.
    {"running, posted", MOSAIC_RUNNING, MOSAIC_FILE_POSTED, kHeld, {false, 2000, false, false, false, false}},
    {"paused, posted", MOSAIC_PAUSED, MOSAIC_FILE_POSTED, kBusy, {false, 2000, false, false, false, false}},
    // The worker holds the mutex: a running run tries again in 500 ms, any other state stops.
    {"running, loading, busy", MOSAIC_RUNNING, MOSAIC_FILE_LOADING, kBusy, {true, 500, false, false, false, false}},
    {"paused, loading, busy", MOSAIC_PAUSED, MOSAIC_FILE_LOADING, kBusy, {true, 0, false, false, false, false}},
    {"idle, busy", MOSAIC_IDLE, MOSAIC_FILE_NONE, kBusy, {true, 0, false, false, false, false}},
    // Held after a mapped frame: shown; counted and the next file posted only while running.
    {"running, mapped", MOSAIC_RUNNING, MOSAIC_FILE_MAPPED, kHeld, {true, 0, true, true, false, true}},
    {"paused, mapped", MOSAIC_PAUSED, MOSAIC_FILE_MAPPED, kHeld, {true, 0, true, false, true, false}},
    // Held after a failed file: its cell is not counted, the next file goes into it.
    {"running, failed", MOSAIC_RUNNING, MOSAIC_FILE_FAILED, kHeld, {true, 0, false, false, false, true}},
    {"paused, failed", MOSAIC_PAUSED, MOSAIC_FILE_FAILED, kHeld, {true, 0, false, false, true, false}},
    // The first Continue of a run whose file choice was cancelled: nothing was posted yet.
    {"running, nothing posted", MOSAIC_RUNNING, MOSAIC_FILE_NONE, kHeld, {true, 0, false, false, false, true}},
    {"idle, held", MOSAIC_IDLE, MOSAIC_FILE_NONE, kHeld, {true, 0, false, false, false, false}},
};

TEST(MosaicTick, EachStateResultAndMutexTryGivesItsActions) {
  for (const TickRow& row : kRows) {
    SCOPED_TRACE(row.name);
    const MosaicTickPlan plan = PlanMosaicTick(row.state, row.result, row.outcome);
    EXPECT_EQ(TickTriesMutex(row.state, row.result), row.expected.triesMutex);
    EXPECT_EQ(plan.triesMutex, row.expected.triesMutex);
    EXPECT_EQ(plan.restartMs, row.expected.restartMs);
    EXPECT_EQ(plan.repaint, row.expected.repaint);
    EXPECT_EQ(plan.advanceCell, row.expected.advanceCell);
    EXPECT_EQ(plan.postPaused, row.expected.postPaused);
    EXPECT_EQ(plan.buildNext, row.expected.buildNext);
  }
}

// Pause during a load, then Continue: the frame is counted exactly once, by the first tick after
// Continue, whichever ticks came while the run was paused.
TEST(MosaicTick, APauseDuringALoadCountsTheFrameOnce) {
  int advanced = 0;
  auto tick = [&](BYTE state, LONG result, MutexTry outcome) {
    MosaicTickPlan plan = PlanMosaicTick(state, result, outcome);
    advanced += plan.advanceCell;
    return plan;
  };
  tick(MOSAIC_PAUSED, MOSAIC_FILE_POSTED, kBusy);   // the 2000 ms tick before the worker began
  tick(MOSAIC_PAUSED, MOSAIC_FILE_LOADING, kBusy);  // the worker loads: the timer stops
  tick(MOSAIC_PAUSED, MOSAIC_FILE_MAPPED, kHeld);   // the worker's own tick once it is done
  EXPECT_EQ(advanced, 0);
  MosaicTickPlan resumed = tick(MOSAIC_RUNNING, MOSAIC_FILE_MAPPED, kHeld);  // Continue's tick
  EXPECT_EQ(advanced, 1);
  EXPECT_TRUE(resumed.buildNext);
  // The next file is posted before any later tick runs: that tick waits and counts nothing.
  tick(MOSAIC_RUNNING, MOSAIC_FILE_POSTED, kHeld);
  EXPECT_EQ(advanced, 1);
}

}  // namespace
