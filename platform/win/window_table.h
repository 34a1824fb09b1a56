// The layer's record of each window, shared by the win and desktop modules. Fields are guarded
// by the window lock (pl::win::Lock(), which the desktop takes as its own); the table itself has
// its own lock.
//
// Internal to the layer.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/handle_table.h"
#include "platform/base/region.h"
#include "platform/base/types.h"

class IHandler;
class IWindow;

namespace pl::kernel {
struct MessageQueue;
}

namespace pl::win {

// Per-class data a window can carry (frames, controls, menus).
struct WindowExtension {
  virtual ~WindowExtension() = default;
};

struct Window {
  HWND hwnd = 0;
  ULONG id = 0;
  std::string className;
  PFNWP proc = nullptr;
  ULONG style = 0;
  HWND parent = 0;  // HWND_DESKTOP, HWND_OBJECT or a window
  HWND owner = 0;
  std::vector<HWND> children;  // z-order: front is the top
  pl::Rect rect;               // in the parent's coordinates (object windows: unused)
  std::string text;
  TID tid = 0;
  std::weak_ptr<kernel::MessageQueue> queue;
  std::vector<uintptr_t> words;
  std::vector<IHandler*> handlers;  // attach order; the last attached is asked first
  IWindow* wrapper = nullptr;
  bool visible = false;
  bool enabled = true;
  bool minimized = false;
  bool maximized = false;
  bool separatorTop = false;  // a frame extension with a separator line in its top row
  pl::Rect restoreRect;  // a frame's rectangle before it was minimised or maximised
  pl::Region visibleCache;  // VisibleRegion() as of geometryGeneration `visibleGeneration`
  uint64_t visibleGeneration = 0;
  // Set once under Lock(); read without it too (Find, and Dispatch between the handlers of a
  // window another thread may be destroying), hence atomic.
  std::atomic<bool> destroyed{false};
  int dispatchDepth = 0;
  pl::Region update;  // in desktop coordinates
  std::map<ULONG, uint32_t> presParams;
  std::unique_ptr<WindowExtension> extension;
  HPS persistentPs = 0;
  int psRefs = 0;
};

using WindowTable = pl::HandleTable<Window, pl::HandleKind::Window>;
WindowTable& Table();

// Guards every window's fields, the tree they form and the desktop's state and framebuffer.
// Never held while program code runs; taken before the kernel's lock when both are needed.
std::recursive_mutex& Lock();

std::shared_ptr<Window> Find(HWND hwnd);
bool IsWindowOfThread(HWND hwnd, TID tid);
IWindow* WrapperOf(HWND hwnd);  // the class library's object of the window, if any

struct WindowClass {
  std::string name;
  PFNWP proc = nullptr;
  ULONG style = 0;
  ULONG windowWords = 0;
};
const WindowClass* FindClass(const std::string& name);
// A class style of the layer's own controls: their procedure answers requests (such as
// WM_SETWINDOWPARAMS) on the calling thread, whichever thread owns the window.
inline constexpr ULONG CS_PL_REQUESTS_ON_ANY_THREAD = 0x00010000;

// Delivers a message on the calling thread: the window's handlers from the most recently
// attached, then its window procedure. A window of another thread gets nothing (0).
MRESULT Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// Update regions. A window with one is pending for WM_PAINT on its thread's queue until the
// region is validated. Called with Lock() held.
void AddPaintPending(Window& w);
void RemovePaintPending(Window& w);
void ValidateWindow(Window& w, const pl::Region* r);  // r in desktop coordinates; null: all
// Delivers WM_PAINT and validates afterwards what the window held when it started (what the
// paint itself invalidated stays). Takes the lock itself.
MRESULT DispatchPaint(HWND hwnd);

// Ends the calling thread's queue (its windows already gone): senders waiting on it get 0.
BOOL DestroyQueue(HMQ hmq);

// Posting with a payload kept alive until the receiver's next retrieval (texts that the
// poster does not keep).
BOOL PostWithPayload(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, std::shared_ptr<void> payload);

void ResetForSession();

// Tests: records the messages of one window that no handler consumed (they reached the window's
// procedure, its default processing).
void RecordDefaultProcessing(HWND hwnd);
std::vector<ULONG> DefaultProcessed();

}  // namespace pl::win
