// Update regions and the WM_PAINT they cause.
#include <algorithm>

#include "platform/thread/kernel.h"
#include "platform/win/pmwin.h"
#include "platform/win/window_table.h"

namespace pl::win {

void AddPaintPending(Window& w) {
  auto q = w.queue.lock();
  if (!q) return;
  std::lock_guard<std::mutex> lock(kernel::K().mutex);
  if (q->destroyed) return;
  if (std::find(q->paintPending.begin(), q->paintPending.end(), w.hwnd) == q->paintPending.end())
    q->paintPending.push_back(w.hwnd);
  if (auto t = q->owner.lock()) kernel::Wake(*t);
}

void RemovePaintPending(Window& w) {
  auto q = w.queue.lock();
  if (!q) return;
  std::lock_guard<std::mutex> lock(kernel::K().mutex);
  auto& p = q->paintPending;
  p.erase(std::remove(p.begin(), p.end(), w.hwnd), p.end());
}

void ValidateWindow(Window& w, const pl::Region* r) {
  if (r) w.update.subtract(*r);
  else w.update.clear();
  if (w.update.empty()) RemovePaintPending(w);
}

MRESULT DispatchPaint(HWND hwnd) {
  pl::Region snapshot;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto w = Find(hwnd);
    if (!w) return 0;
    snapshot = w->update;
    if (snapshot.empty()) {
      RemovePaintPending(*w);
      return 0;
    }
  }
  MRESULT r = Dispatch(hwnd, WM_PAINT, 0, 0);
  // What the handler did not validate, and what was there when it started, is done now;
  // invalidations made during the paint stay.
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (auto w = Find(hwnd)) ValidateWindow(*w, &snapshot);
  return r;
}

}  // namespace pl::win
