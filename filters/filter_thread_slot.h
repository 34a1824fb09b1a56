// One slot of the main window's filter-thread pool: its state and the request its filter thread
// runs. The main window keeps MAX_FILTER_THREADS of them and hands one to an image window that
// wants to filter (MainWindow::AvailableFilterThread).
#pragma once

#include "filters/filter_request.h"

enum FILTER_SLOT_STATE : BYTE {
  FILTER_SLOT_UNUSED = 0,
  FILTER_SLOT_BUSY = 1,
  FILTER_SLOT_IDLE = 2,
};

struct FILTER_THREAD_SLOT {
  BYTE bSlotState = FILTER_SLOT_UNUSED;
  IMAGE_FILTER_REQUEST Request;
};

inline constexpr ULONG MAX_FILTER_THREADS = 4;
