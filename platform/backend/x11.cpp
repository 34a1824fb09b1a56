// The X11 backend: one native window the size of the desktop shows the framebuffer; a
// presenter thread sends what changed; an event thread feeds pointer, buttons, keys and the
// window's close button into the desktop.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/x11_internal.h"
#include "platform/desktop/desktop_lock.h"
#include "platform/desktop/desktop_state.h"
#include "platform/desktop/input.h"
#include "platform/desktop/pmdesktop.h"
#include "platform/diag/log.h"
#include "platform/thread/process_internal.h"
#include "platform/win/ievent.h"

namespace pl::backend {

namespace {

// Shared by the presenter thread, the event thread and the callers of StartX11 and Stop. The mutex
// covers the damaged flag; stopping is atomic so that both loops can test it without the lock.
struct X11State {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  int width = 0, height = 0;
  std::vector<uint32_t> image;  // top-down copy for XPutImage
  XImage* ximage = nullptr;
  Atom wmDelete = 0;
  std::mutex mutex;
  std::condition_variable cv;
  bool damaged = false;
  std::atomic<bool> stopping{false};
  std::thread presenter, events;
  Cursor cursors[10] = {};
  HPOINTER shownPointer = 0;
  int wakePipe[2] = {-1, -1};
};

X11State& X() {
  // Not deleted, so it stays valid for a thread that still runs while the process's static objects
  // are destroyed.
  static auto* s = new X11State;
  return *s;
}

unsigned Mods(unsigned state) {
  unsigned m = 0;
  if (state & ShiftMask) m |= pl::desktop::kShift;
  if (state & ControlMask) m |= pl::desktop::kCtrl;
  if (state & Mod1Mask) m |= pl::desktop::kAlt;
  return m;
}

// Gives 0 for a key without a virtual key, such as a letter, which HandleEvent then passes on by
// its character alone. The function keys rely on both ranges being consecutive: XK_F5 becomes f1 +
// 4.
unsigned VirtualKeyOf(KeySym ks) {
  using K = IKeyboardEvent;
  if (ks >= XK_F1 && ks <= XK_F24) return K::f1 + static_cast<unsigned>(ks - XK_F1);
  switch (ks) {
    case XK_Left: return K::left;
    case XK_Right: return K::right;
    case XK_Up: return K::up;
    case XK_Down: return K::down;
    case XK_Return: return K::newLine;
    case XK_KP_Enter: return K::enter;
    case XK_Escape: return K::esc;
    case XK_Tab: return K::tab;
    case XK_ISO_Left_Tab: return K::backTab;
    case XK_BackSpace: return K::backSpace;
    case XK_Delete: return K::deleteKey;
    case XK_Insert: return K::insert;
    case XK_Home: return K::home;
    case XK_End: return K::end;
    case XK_Page_Up: return K::pageUp;
    case XK_Page_Down: return K::pageDown;
    case XK_Shift_L:
    case XK_Shift_R: return K::shift;
    case XK_Control_L:
    case XK_Control_R: return K::ctrl;
    case XK_Alt_L:
    case XK_Alt_R: return K::alt;
    case XK_space: return K::space;
  }
  return 0;
}

void WakeEventLoop() {
  X11State& x = X();
  if (x.wakePipe[1] < 0) return;
  ssize_t ignored = ::write(x.wakePipe[1], "w", 1);  // a full pipe already wakes it
  (void)ignored;
}

void Present() {
  X11State& x = X();
  std::vector<pl::Rect> rects = pl::desktop::TakeDamageTopDown(x.image.data());
  // The desktop counts rows from the bottom and X from the top, so a rectangle starts at the row
  // of its top edge: with a height of 600 and top() of 150, that is row 450. Source and target
  // positions are equal because the image mirrors the whole window.
  for (const pl::Rect& r : rects)
    XPutImage(x.display, x.window, x.gc, x.ximage, r.x, x.height - r.top(), r.x, x.height - r.top(),
              static_cast<unsigned>(r.cx), static_cast<unsigned>(r.cy));
  // The pointer follows the desktop's current pointer.
  HPOINTER p = WinQueryPointer(HWND_DESKTOP);
  if (p != x.shownPointer) {
    x.shownPointer = p;
    // The handle's low byte is the index into cursors. A pointer without a cursor there leaves the
    // last shape showing, and is still recorded as shown so that it is not looked up again at the
    // next frame.
    long id = static_cast<long>(p & 0xFF);
    if (id >= 1 && id < 10 && x.cursors[id]) XDefineCursor(x.display, x.window, x.cursors[id]);
  }
  XFlush(x.display);
  // Xlib calls on this thread may have read events from the socket into the queue, where poll() in
  // EventLoop cannot see them.
  WakeEventsIfQueued(x.display);
}

void PresenterLoop() {
  X11State& x = X();
  while (!x.stopping) {
    {
      std::unique_lock<std::mutex> lock(x.mutex);
      // No timeout: the presenter sleeps until the desktop reports damage or the backend stops.
      x.cv.wait(lock, [&] { return x.damaged || x.stopping.load(); });
      // Cleared before Present takes the damage, so that damage reported during the drawing sets
      // it again and brings another round.
      x.damaged = false;
    }
    if (x.stopping) break;
    Present();
    // At most about 100 frames a second: later damage is gathered meanwhile.
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
  }
}

void HandleEvent(XEvent& e) {
  X11State& x = X();
  switch (e.type) {
    case Expose: {
      pl::desktop::Locked lock;
      // The rectangle's origin is its lower-left corner: with a height of 600, an exposed area 30
      // high at row 20 starts at y = 550.
      pl::desktop::AddDamage({e.xexpose.x, x.height - e.xexpose.y - e.xexpose.height, e.xexpose.width, e.xexpose.height});
      break;
    }
    case MotionNotify:
      // A pixel's row flips with height - 1, unlike a rectangle's edge: with a height of 600, row
      // 0 becomes 599 and row 599 becomes 0.
      pl::desktop::InjectPointerMove(e.xmotion.x, x.height - 1 - e.xmotion.y);
      break;
    case ButtonPress:
    case ButtonRelease: {
      // X11 buttons 1, 3 and 2 are the desktop's 1, 2 and 3.
      int b = e.xbutton.button == 1 ? 1 : e.xbutton.button == 3 ? 2 : e.xbutton.button == 2 ? 3 : 0;
      // Other buttons, among them 4 and 5, which X uses for the wheel, map to 0 and are ignored.
      if (b) pl::desktop::InjectButton(b, e.type == ButtonPress, e.xbutton.x, x.height - 1 - e.xbutton.y, Mods(e.xbutton.state));
      break;
    }
    case KeyPress:
    case KeyRelease: {
      char text[8] = {0};
      KeySym ks = 0;
      int n = XLookupString(&e.xkey, text, sizeof text - 1, &ks, nullptr);
      unsigned vk = VirtualKeyOf(ks);
      // Control bytes do not count as characters: Return yields byte 13, but is injected as
      // newLine with character 0.
      unsigned ch = (n == 1 && static_cast<unsigned char>(text[0]) >= 32 && text[0] != 127) ? static_cast<unsigned char>(text[0]) : 0;
      if (vk || ch)
        pl::desktop::InjectKey(vk, ch, Mods(e.xkey.state), e.type == KeyPress, 1, e.xkey.keycode & 0xFF);
      break;
    }
    case ClientMessage:
      // The window manager only asks for the close. The window stays until Stop closes the
      // display, so the desktop decides what follows.
      if (static_cast<Atom>(e.xclient.data.l[0]) == x.wmDelete) pl::desktop::InjectHostClose();
      break;
    default:
      pl::backend::HandleSelectionEvent(x.display, x.window, e);
      break;
  }
}

void EventLoop() {
  X11State& x = X();
  int fd = ConnectionNumber(x.display);
  while (!x.stopping) {
    // The queue is emptied before sleeping, since events Xlib has already read no longer make the
    // socket readable.
    while (XPending(x.display)) {
      XEvent e;
      XNextEvent(x.display, &e);
      HandleEvent(e);
    }
    // Asleep until the connection has bytes or another thread wakes the loop (the stop, or
    // events another thread's call read into the queue). Without a wake-up pipe it looks again
    // every 100 ms.
    pollfd fds[2] = {{fd, POLLIN, 0}, {x.wakePipe[0], POLLIN, 0}};
    ::poll(fds, 2, x.wakePipe[0] >= 0 ? -1 : 100);
    // Bytes beyond the 16 read here stay in the pipe and make the next poll() return at once. With
    // no pipe the descriptor is -1, which poll() skips, leaving revents at 0.
    if (fds[1].revents & POLLIN) {
      char buf[16];
      ssize_t ignored = ::read(x.wakePipe[0], buf, sizeof buf);
      (void)ignored;
    }
  }
}

// The desktop's presenter and the process's presentation: damage wakes the presenter thread; the
// tracking rectangle puts the pointer on its centre or corner, and the real one follows.
class Presenter : public pl::desktop::Presenter, public pl::process::Presentation {
 public:
  std::atomic<bool> warps{false};  // off once the display is closing
  void damaged() override {
    // Only the flag is set here and the presenter thread does the drawing, so several calls before
    // it wakes merge into one Present.
    std::lock_guard<std::mutex> l(X().mutex);
    X().damaged = true;
    X().cv.notify_one();
  }
  void warpPointer(int32_t px, int32_t py) override {
    if (!warps) return;
    // With no source window, the move applies wherever the pointer is now; the target is relative
    // to this window.
    XWarpPointer(X().display, None, X().window, 0, 0, 0, 0, px, X().height - 1 - py);
    XFlush(X().display);
    WakeEventsIfQueued(X().display);
  }
  void stop() override;
};

Presenter& X11Presenter() {
  static auto* p = new Presenter;
  return *p;
}

// Both threads use the display until their loops end, so they are joined before it is closed. It
// must not be called on either of them, as a thread cannot join itself. The exchange lets the
// first call do the work and makes later ones return at once.
void Stop() {
  X11State& x = X();
  if (x.stopping.exchange(true)) return;
  x.cv.notify_all();
  WakeEventLoop();
  if (x.presenter.joinable()) x.presenter.join();
  if (x.events.joinable()) x.events.join();
  StopSelection();
  X11Presenter().warps = false;
  if (x.display) XCloseDisplay(x.display);
  x.display = nullptr;
}

void Presenter::stop() { Stop(); }

}  // namespace

Display* X11Display() { return X().display; }

void WakeEventsIfQueued(Display* display) {
  // QueuedAlready counts what is in Xlib's queue without reading the socket or flushing.
  if (XEventsQueued(display, QueuedAlready) > 0) WakeEventLoop();
}
::Window X11Window() { return X().window; }

bool X11WorkArea(int32_t& width, int32_t& height) {
  // Uses a connection of its own, closed before returning, so it does not depend on StartX11.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  const int screen = DefaultScreen(display);
  // The whole screen is the answer unless a usable work area replaces it below.
  width = DisplayWidth(display, screen);
  height = DisplayHeight(display, screen);
  // _NET_WORKAREA: x, y, width and height per virtual desktop; the first one's is taken.
  Atom workArea = XInternAtom(display, "_NET_WORKAREA", True);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  if (workArea != None &&
      XGetWindowProperty(display, RootWindow(display, screen), workArea, 0, 4, False, XA_CARDINAL, &type, &format,
                         &count, &after, &data) == Success &&
      type == XA_CARDINAL && format == 32 && count >= 4) {
    const auto* area = reinterpret_cast<const long*>(data);  // 32-bit items arrive as longs
    // Only the size is taken, not the position: 0, 32, 1920, 1048 gives 1920 x 1048. An empty area
    // leaves the screen's size in place.
    if (area[2] > 0 && area[3] > 0) {
      width = static_cast<int32_t>(area[2]);
      height = static_cast<int32_t>(area[3]);
    }
  }
  // The property may have been delivered and still failed the checks on type, format or count, so
  // it is freed outside that branch.
  if (data) XFree(data);
  XCloseDisplay(display);
  return true;
}

bool StartX11() {
  X11State& x = X();
  // Makes Xlib lock the display internally, which is needed because several threads call it on one
  // connection. It has to precede the other Xlib calls.
  XInitThreads();
  x.display = XOpenDisplay(nullptr);
  if (!x.display) {
    std::fprintf(stderr, "taveno: cannot open the X display \"%s\"\n", std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    return false;
  }
  {
    pl::desktop::Locked lock;
    x.width = pl::desktop::S().width;
    x.height = pl::desktop::S().height;
  }
  int screen = DefaultScreen(x.display);
  x.window = XCreateSimpleWindow(x.display, RootWindow(x.display, screen), 0, 0, static_cast<unsigned>(x.width),
                                 static_cast<unsigned>(x.height), 0, BlackPixel(x.display, screen), BlackPixel(x.display, screen));
  XStoreName(x.display, x.window, "TAVENO");
  XClassHint hint{const_cast<char*>("taveno"), const_cast<char*>("Taveno")};
  XSetClassHint(x.display, x.window, &hint);
  XSizeHints* size = XAllocSizeHints();
  // Equal minimum and maximum ask the window manager to keep the size fixed, as the image is
  // allocated once for the desktop's size.
  size->flags = PMinSize | PMaxSize;
  size->min_width = size->max_width = x.width;
  size->min_height = size->max_height = x.height;
  XSetWMNormalHints(x.display, x.window, size);
  XFree(size);
  x.wmDelete = XInternAtom(x.display, "WM_DELETE_WINDOW", False);
  // Without this protocol the window manager would typically cut the connection on close, and no
  // ClientMessage would reach HandleEvent.
  XSetWMProtocols(x.display, x.window, &x.wmDelete, 1);
  XSelectInput(x.display, x.window,
               ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                   StructureNotifyMask);
  x.gc = XCreateGC(x.display, x.window, 0, nullptr);
  // Sized before XCreateImage because ximage points into this storage; resizing the vector later
  // would leave it pointing at freed memory.
  x.image.assign(size_t(x.width) * x.height, 0);
  Visual* visual = DefaultVisual(x.display, screen);
  // Depth 24 in 32-bit units matches the uint32_t pixels, and the final 0 lets Xlib work out the
  // bytes per row from the width.
  x.ximage = XCreateImage(x.display, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(x.image.data()),
                          static_cast<unsigned>(x.width), static_cast<unsigned>(x.height), 32, 0);
  // The slots are the low bytes of the pointer handles that Present looks up. Slot 0 and those
  // above 5 stay empty.
  x.cursors[1] = XCreateFontCursor(x.display, XC_left_ptr);
  x.cursors[2] = XCreateFontCursor(x.display, XC_xterm);
  x.cursors[3] = XCreateFontCursor(x.display, XC_watch);
  x.cursors[4] = XCreateFontCursor(x.display, XC_sizing);
  x.cursors[5] = XCreateFontCursor(x.display, XC_fleur);
  XDefineCursor(x.display, x.window, x.cursors[1]);
  XMapWindow(x.display, x.window);
  StartSelection(x.display, x.window);
  XFlush(x.display);
  // Non-blocking, so that WakeEventLoop does not wait on a full pipe; close-on-exec, so that
  // programs started from this process do not inherit it.
  if (::pipe2(x.wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) x.wakePipe[0] = x.wakePipe[1] = -1;
  {
    pl::desktop::Locked lock;
    X11Presenter().warps = true;
    pl::desktop::S().presenter = &X11Presenter();
    // Marks the whole desktop as changed, so that the first Present fills the window rather than
    // just what changes later.
    pl::desktop::AddDamage({0, 0, x.width, x.height});
  }
  x.presenter = std::thread(PresenterLoop);
  x.events = std::thread(EventLoop);
  // Registered once both threads exist, so that a stop() arriving through it finds them to join.
  pl::process::SetPresentation(&X11Presenter());
  return true;
}

}  // namespace pl::backend
