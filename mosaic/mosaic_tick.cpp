#include "mosaic/mosaic_tick.h"

bool TickTriesMutex(BYTE runState, LONG result) {
  return runState != MOSAIC_COMPLETE && result != MOSAIC_FILE_POSTED;
}

MosaicTickPlan PlanMosaicTick(BYTE runState, LONG result, MutexTry outcome) {
  MosaicTickPlan plan;
  if (runState == MOSAIC_COMPLETE) return plan;
  if (result == MOSAIC_FILE_POSTED) {
    plan.restartMs = MOSAIC_POSTED_INTERVAL_MS;
    return plan;
  }
  plan.triesMutex = true;
  const bool running = runState == MOSAIC_RUNNING;
  if (outcome == MutexTry::Busy) {
    // Paused or idle: nothing; a later Continue posts a new tick.
    if (running) plan.restartMs = MOSAIC_BUSY_INTERVAL_MS;
    return plan;
  }
  // A frame mapped while the run was paused is shown now and counted by the first tick after
  // Continue: lResult stays MAPPED until the next file is posted.
  plan.repaint = result == MOSAIC_FILE_MAPPED;
  plan.advanceCell = plan.repaint && running;
  plan.postPaused = runState == MOSAIC_PAUSED;
  plan.buildNext = running;
  return plan;
}
