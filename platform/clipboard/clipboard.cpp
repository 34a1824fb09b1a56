// The in-process clipboard: which thread has it open (under the kernel's lock, so that an open
// waits through the layer's one servicing wait), and the bitmap it owns (under a lock of its
// own, taken before any bitmap's).
#include <memory>
#include <mutex>

#include "platform/clipboard/clipboard_internal.h"
#include "platform/clipboard/pmclipbrd.h"
#include "platform/gpi/gpi_internal.h"
#include "platform/gpi/pmgpi.h"
#include "platform/thread/kernel.h"

namespace pl::clipboard {

namespace {

// Under K().mutex: the thread that has the clipboard open. One that ended without closing it
// leaves it free for the next.
std::shared_ptr<kernel::ThreadRecord> g_openBy;

std::mutex g_dataMutex;
HBITMAP g_bitmap = 0;
uint64_t g_generation = 0;

std::mutex g_listenerMutex;
ChangeListener* g_listener = nullptr;

bool FreeForLocked(const kernel::ThreadRecord* self) {
  return !g_openBy || g_openBy.get() == self || g_openBy->state == kernel::State::Ended;
}

bool OpenedByCaller() {
  std::lock_guard<std::mutex> lock(kernel::K().mutex);
  kernel::ThreadRecord* self = kernel::CurrentRaw();
  return self && g_openBy.get() == self;
}

void Notify(bool holdsBitmap) {
  ChangeListener* listener;
  {
    std::lock_guard<std::mutex> lock(g_listenerMutex);
    listener = g_listener;
  }
  if (listener) listener->clipboardChanged(holdsBitmap);
}

// Replaces the data; the bitmap it held is deleted.
void Replace(HBITMAP next) {
  HBITMAP previous;
  {
    std::lock_guard<std::mutex> lock(g_dataMutex);
    previous = g_bitmap;
    g_bitmap = next;
    ++g_generation;
  }
  if (previous && previous != next) GpiDeleteBitmap(previous);
  Notify(next != 0);
}

}  // namespace

std::optional<Image> CurrentImage() {
  std::lock_guard<std::mutex> lock(g_dataMutex);
  auto bm = gpi::Bitmaps().find(g_bitmap);
  if (!g_bitmap || !bm) return std::nullopt;
  std::lock_guard<std::mutex> bitmapLock(bm->mutex);
  Image image;
  image.width = bm->cx;
  image.height = bm->cy;
  image.generation = g_generation;
  image.rgb.resize(size_t(bm->cx) * size_t(bm->cy));
  // The bitmap's rows are bottom-up; other programs get the top row first.
  for (int32_t y = 0; y < bm->cy; ++y) {
    const size_t from = size_t(bm->cy - 1 - y) * size_t(bm->cx);
    uint32_t* to = image.rgb.data() + size_t(y) * size_t(bm->cx);
    for (int32_t x = 0; x < bm->cx; ++x) {
      if (!bm->isIndex()) {
        to[x] = bm->rgb[from + x];
        continue;
      }
      const int index = bm->index[from + x];
      to[x] = index < bm->table.count ? bm->table.rgb[size_t(index)] : 0;
    }
  }
  return image;
}

uint64_t Generation() {
  std::lock_guard<std::mutex> lock(g_dataMutex);
  return g_generation;
}

HBITMAP CurrentBitmap() {
  std::lock_guard<std::mutex> lock(g_dataMutex);
  return g_bitmap;
}

void SetChangeListener(ChangeListener* listener) {
  std::lock_guard<std::mutex> lock(g_listenerMutex);
  g_listener = listener;
}

void ResetForSession() {
  {
    std::lock_guard<std::mutex> lock(kernel::K().mutex);
    g_openBy.reset();
  }
  std::lock_guard<std::mutex> lock(g_dataMutex);
  g_bitmap = 0;  // the graphics tables are emptied with the session
  ++g_generation;
}

}  // namespace pl::clipboard

using namespace pl;

BOOL WinOpenClipbrd(HAB) {
  // Held by the calling thread, whatever anchor block it names: a thread has one.
  const kernel::WaitEnd end = kernel::ServiceUntil([] {
    kernel::ThreadRecord* self = kernel::CurrentRaw();
    if (!clipboard::FreeForLocked(self)) return false;
    clipboard::g_openBy = kernel::Current();
    return true;
  });
  return end == kernel::WaitEnd::Done ? TRUE : FALSE;
}

BOOL WinCloseClipbrd(HAB) {
  std::lock_guard<std::mutex> lock(kernel::K().mutex);
  kernel::ThreadRecord* self = kernel::CurrentRaw();
  if (!self || clipboard::g_openBy.get() != self) return FALSE;
  clipboard::g_openBy.reset();
  kernel::WakeObjectWaiters();
  return TRUE;
}

BOOL WinEmptyClipbrd(HAB) {
  if (!clipboard::OpenedByCaller()) return FALSE;
  clipboard::Replace(0);
  return TRUE;
}

BOOL WinSetClipbrdData(HAB, LHANDLE data, ULONG fmt, ULONG rgfFmtInfo) {
  if (fmt != CF_BITMAP || !(rgfFmtInfo & CFI_HANDLE) || !data || !clipboard::OpenedByCaller()) return FALSE;
  {
    auto bm = gpi::Bitmaps().find(data);
    if (!bm) return FALSE;
    std::lock_guard<std::mutex> lock(bm->mutex);
    // A bitmap selected in a presentation space is still drawn into: it cannot be handed over.
    if (bm->deleted || bm->selectedIn) return FALSE;
  }
  clipboard::Replace(data);
  return TRUE;
}

LHANDLE WinQueryClipbrdData(HAB, ULONG fmt) {
  if (fmt != CF_BITMAP || !clipboard::OpenedByCaller()) return 0;
  return clipboard::CurrentBitmap();
}
