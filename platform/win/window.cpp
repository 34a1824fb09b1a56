// Windows, classes, window words and the dispatch of messages to handlers and procedures.
#include <algorithm>
#include <cstring>

#include "platform/diag/iexception.h"
#include "platform/diag/log.h"
#include "platform/thread/kernel.h"
#include "platform/win/ihandler.h"
#include "platform/win/ievent.h"
#include "platform/win/pmwin.h"
#include "platform/win/window_table.h"

namespace pl::win {

namespace {

// Guards Classes(). Pointers from FindClass outlive this lock: a std::map entry keeps its address
// while others are added, and registering a name again assigns into the same entry.
std::mutex g_classMutex;
std::mutex g_recordMutex;
HWND g_recorded = 0;
// Allocated once and not freed, so the list outlasts static destruction for a thread that still
// dispatches at exit.
std::vector<ULONG>& Recorded() {
  static auto* r = new std::vector<ULONG>;
  return *r;
}
std::map<std::string, WindowClass>& Classes() {
  static auto* classes = new std::map<std::string, WindowClass>;
  return *classes;
}

}  // namespace

WindowTable& Table() {
  static auto* table = new WindowTable;
  return *table;
}

std::recursive_mutex& Lock() {
  static auto* m = new std::recursive_mutex;
  return *m;
}

// The returned pointer keeps the record alive, not the window: another thread may set `destroyed`
// right after this test, so a caller that needs a steady state holds Lock() around the call and
// its use.
std::shared_ptr<Window> Find(HWND hwnd) {
  auto w = Table().find(hwnd);
  return w && !w->destroyed ? w : nullptr;
}

bool IsWindowOfThread(HWND hwnd, TID tid) {
  auto w = Find(hwnd);
  return w && w->tid == tid;
}

IWindow* WrapperOf(HWND hwnd) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(hwnd);
  return w ? w->wrapper : nullptr;
}

const WindowClass* FindClass(const std::string& name) {
  std::lock_guard<std::mutex> lock(g_classMutex);
  auto it = Classes().find(name);
  return it == Classes().end() ? nullptr : &it->second;
}

void RegisterClassInternal(const WindowClass& c) {
  std::lock_guard<std::mutex> lock(g_classMutex);
  Classes()[c.name] = c;
}

// With handlers attached in the order A, B, C, it asks C, then B, then A. The first that reports
// the message handled supplies the result, and the window procedure gets only what none of them
// consumed.
MRESULT Dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  std::shared_ptr<Window> w = Find(hwnd);
  if (!w) return 0;
  kernel::ThreadRecord* self = kernel::CurrentRaw();
  if (!self || w->tid != self->tid) {
    pl::log::Write("dispatch of message 0x%x to window %lx refused: not the owning thread", msg,
                   static_cast<unsigned long>(hwnd));
    return 0;
  }
  std::vector<IHandler*> snapshot;
  PFNWP proc;
  {
    // Handlers run without the lock and may attach, detach or subclass, hence the copies: a
    // handler or procedure set during this message does not see it.
    std::lock_guard<std::recursive_mutex> lock(Lock());
    snapshot = w->handlers;
    proc = w->proc;
    w->dispatchDepth++;
  }
  // Lowers dispatchDepth on every way out, including an exception from a handler. It takes the
  // lock itself, as the scope that raised the depth has already closed.
  struct DepthGuard {
    std::shared_ptr<Window> w;
    ~DepthGuard() {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      w->dispatchDepth--;
    }
  } guard{w};

  // Most recently attached first; a handler removed meanwhile is skipped. A window another
  // thread destroys meanwhile gets no further handler and not its procedure (`w` keeps the
  // record itself alive); a handler already running finishes.
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    IHandler* h = *it;
    {
      // Held for this test only, because the handler below must run unlocked. A detached handler's
      // pointer is compared but not followed, since its object may be gone.
      std::lock_guard<std::recursive_mutex> lock(Lock());
      if (w->destroyed || std::find(w->handlers.begin(), w->handlers.end(), h) == w->handlers.end()) continue;
    }
    if (!h->isEnabled()) continue;
    IEvent event(hwnd, msg, mp1, mp2);
    if (h->dispatchHandlerEvent(event)) return event.result();
  }
  if (w->destroyed) return 0;
  {
    std::lock_guard<std::mutex> lock(g_recordMutex);
    if (g_recorded == hwnd) Recorded().push_back(msg);
  }
  return proc ? proc(hwnd, msg, mp1, mp2) : 0;  // classes and subclasses always have one
}

// Registered classes stay; only the window table and the recorded messages are dropped.
void ResetForSession() {
  Table().reset();
  RecordDefaultProcessing(0);
}

void RecordDefaultProcessing(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_recordMutex);
  g_recorded = hwnd;
  Recorded().clear();
}

std::vector<ULONG> DefaultProcessed() {
  std::lock_guard<std::mutex> lock(g_recordMutex);
  return Recorded();
}

}  // namespace pl::win

using namespace pl::win;

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
  if (!pszClassName || !*pszClassName || !pfnWndProc) return FALSE;
  RegisterClassInternal({pszClassName, pfnWndProc, flStyle, cbWindowData});
  return TRUE;
}

// Returns the replaced procedure so that the new one can pass messages on to it; null means that
// nothing was changed.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
  std::lock_guard<std::recursive_mutex> lock(pl::win::Lock());
  auto w = Find(hwnd);
  if (!w || !pfnwp) return nullptr;
  PFNWP previous = w->proc;
  w->proc = pfnwp;
  return previous;
}

BOOL WinIsWindow(HAB, HWND hwnd) { return Find(hwnd) ? TRUE : FALSE; }

HWND WinQueryWindow(HWND hwnd, LONG cmd) {
  std::lock_guard<std::recursive_mutex> lock(pl::win::Lock());
  auto w = Find(hwnd);
  if (!w) return 0;
  switch (cmd) {
    case QW_PARENT: return w->parent;
    case QW_OWNER: return w->owner;
    case QW_TOP: return w->children.empty() ? 0 : w->children.front();
    case QW_BOTTOM: return w->children.empty() ? 0 : w->children.back();
    // With children A, B, C from the top, QW_NEXT of B is C and QW_PREV is A; past either end the
    // answer is 0.
    case QW_NEXT:
    case QW_PREV: {
      auto p = Find(w->parent);
      if (!p) return 0;
      auto& c = p->children;
      auto it = std::find(c.begin(), c.end(), hwnd);
      if (it == c.end()) return 0;
      if (cmd == QW_NEXT) return (it + 1) == c.end() ? 0 : *(it + 1);
      return it == c.begin() ? 0 : *(it - 1);
    }
  }
  return 0;
}

HWND WinWindowFromID(HWND hwndParent, ULONG id) {
  std::lock_guard<std::recursive_mutex> lock(pl::win::Lock());
  auto p = Find(hwndParent);
  if (!p) return 0;
  // Looks at direct children only, from the top of the z-order, so the topmost wins when two share
  // an id.
  for (HWND c : p->children) {
    auto w = Find(c);
    if (w && w->id == id) return c;
  }
  return 0;
}

ULONG WinQueryWindowUShort(HWND hwnd, LONG index) {
  auto w = Find(hwnd);
  if (!w) return 0;
  if (index == QWS_ID) return w->id & 0xFFFF;
  return 0;
}

BOOL WinSetWindowPtr(HWND hwnd, LONG index, PVOID p) {
  std::lock_guard<std::recursive_mutex> lock(pl::win::Lock());
  auto w = Find(hwnd);
  // The index is a byte offset: with 8-byte slots, 0 to 7 means slot 0 and 8 means slot 1. A
  // negative index becomes a huge slot number here and is refused by the test below.
  size_t slot = static_cast<size_t>(index) / sizeof(uintptr_t);
  if (!w || index < 0 || slot >= w->words.size()) return FALSE;
  w->words[slot] = reinterpret_cast<uintptr_t>(p);
  return TRUE;
}

PVOID WinQueryWindowPtr(HWND hwnd, LONG index) {
  std::lock_guard<std::recursive_mutex> lock(pl::win::Lock());
  auto w = Find(hwnd);
  size_t slot = static_cast<size_t>(index) / sizeof(uintptr_t);
  if (!w || index < 0 || slot >= w->words.size()) return nullptr;
  return reinterpret_cast<PVOID>(w->words[slot]);
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
  std::lock_guard<std::recursive_mutex> lock(pl::win::Lock());
  auto w = Find(hwnd);
  size_t slot = static_cast<size_t>(index) / sizeof(uintptr_t);
  if (!w || index < 0 || slot >= w->words.size()) return FALSE;
  // Replaces the low 32 bits and keeps the rest of the slot: 0x1111111122222222 set to 5 becomes
  // 0x1111111100000005.
  w->words[slot] = (w->words[slot] & ~uintptr_t(0xFFFFFFFFu)) | ul;
  return TRUE;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
  std::lock_guard<std::recursive_mutex> lock(pl::win::Lock());
  auto w = Find(hwnd);
  size_t slot = static_cast<size_t>(index) / sizeof(uintptr_t);
  if (!w || index < 0 || slot >= w->words.size()) return 0;
  return static_cast<ULONG>(w->words[slot]);
}

BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner) {
  std::lock_guard<std::recursive_mutex> lock(pl::win::Lock());
  auto w = Find(hwnd);
  if (!w) return FALSE;
  // An unknown new owner clears the owner instead of failing the call.
  w->owner = Find(hwndNewOwner) ? hwndNewOwner : 0;
  return TRUE;
}

TID WinQueryWindowThread(HWND hwnd) {
  auto w = Find(hwnd);
  return w ? w->tid : 0;
}
