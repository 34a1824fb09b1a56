// The one clock of the layer: real and monotonic on X11 runs, virtual under the test driver.
// Sleeps, tone lengths, timers, double clicks and flashing all run on it.
#pragma once

#include <cstdint>

#include "platform/base/types.h"

// Sleeps the calling thread on the clock; serves nothing meanwhile. DosSleep(0) yields.
APIRET DosSleep(ULONG msec);

// Timers post WM_TIMER (mp1 = id) to the window's thread; they repeat until stopped.
ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);
ULONG WinGetCurrentTime(HAB hab);

namespace pl::clock {

int64_t Now();  // milliseconds on the layer's clock
bool IsVirtual();

// Virtual clock control (the test driver, which lets the threads run between deadlines).
void Advance(int64_t ms);
bool AdvanceToNextDeadline();  // false when nothing is due
int64_t NextDeadline();        // -1 none

// Starts a timer of the layer's own on a window of any thread (flashing, double clicks).
void StartTimerFor(HWND hwnd, ULONG id, ULONG ms);

// Drops the timers of a window (it is being destroyed).
void StopTimersOf(HWND hwnd);

}  // namespace pl::clock
