// The mosaic's run states, the progress of the file posted last, and the decision each tick
// takes over them. The decision is data in, actions out, so that the engine only carries
// it out and the protocol can be read and tested apart from threads and timers.
#pragma once

#include "platform/base/types.h"

enum MOSAIC_STATE : BYTE {
  MOSAIC_IDLE = 0,       // made, no run started
  MOSAIC_RUNNING = 1,
  MOSAIC_CANCELLED = 2,
  MOSAIC_PAUSED = 3,
  MOSAIC_COMPLETE = 4,   // every chosen file has been posted and handled
};

// The record's lResult while a mosaic runs.
inline constexpr LONG MOSAIC_FILE_MAPPED = 0;     // copied into its cell
inline constexpr LONG MOSAIC_FILE_LOADING = 180;  // the worker holds the mutex and loads
inline constexpr LONG MOSAIC_FILE_POSTED = 184;   // posted; the worker has not begun
inline constexpr LONG MOSAIC_FILE_FAILED = 200;   // not loaded; its error event has been posted
inline constexpr LONG MOSAIC_FILE_NONE = 999;     // nothing posted yet

enum SEM_OP : BYTE { SEM_REQUEST = 0, SEM_RELEASE = 1 };

// The tick timer's intervals: a file just posted, the worker still holding the mutex
// during a running run, and the one tick after a run completes.
inline constexpr ULONG MOSAIC_POSTED_INTERVAL_MS = 2000;
inline constexpr ULONG MOSAIC_BUSY_INTERVAL_MS = 500;
inline constexpr ULONG MOSAIC_COMPLETE_INTERVAL_MS = 100;

enum class MutexTry : BYTE { Held, Busy };

struct MosaicTickPlan {
  bool triesMutex = false;  // the outcome was consulted (held: it is released after the actions)
  ULONG restartMs = 0;      // the next tick, 0 for none
  bool repaint = false;     // the off-screen bitmap onto the main window
  bool advanceCell = false;
  bool postPaused = false;  // WM_USER_MOSAIC_PAUSED to the main window
  bool buildNext = false;   // BuildNextMosaicFrame
};

// Whether a tick in this state tries the mutex at all: never when the run is complete, and never
// while a posted file has not been begun, so the main thread holds it only between loads.
bool TickTriesMutex(BYTE runState, LONG result);

// What one WM_USER_MOSAIC_TICK does; `outcome` is read only when TickTriesMutex says so.
MosaicTickPlan PlanMosaicTick(BYTE runState, LONG result, MutexTry outcome);
