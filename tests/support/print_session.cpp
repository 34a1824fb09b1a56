/*
 * Runs an image window on the driver's program thread and lets a test steer it from its own
 * thread. The test's calls post private messages to the window; a handler there turns them into
 * printing or closing, and deleting the window ends the message loop and so the program. The
 * window handle is the link between the two threads, so the constructor waits for it before any
 * request can be posted.
 */
#include "support/print_session.h"

#include "platform/base/config.h"
#include "resources/taveno_resources.h"
#include "support/session.h"

namespace test {

namespace {

// Serves the session's own requests on the image window's thread. A close that arrives while
// the print's dialogs run (their modal loops dispatch it) waits until the set-up has returned,
// as the image window defers a close during its own modal operations.
class Requests : public IHandler {
 public:
  // Holds a reference to the message loop's own pointer, so that clearing it in Close also stops
  // the loop.
  explicit Requests(PrintSourceWindow*& window) : window_(window) {}
  Boolean dispatchHandlerEvent(IEvent& e) override {
    if (!window_) return false;
    const ULONG id = e.eventId();
    if (id == PrintSession::kPrintNow || id == PrintSession::kPrintThenClose) {
      // PrintImage dispatches messages while its dialogs run, so a second request can arrive here
      // before the first has returned. It is consumed without effect, its close included.
      if (printing_) return true;  // one print at a time
      printing_ = true;
      window_->PrintImage();
      printing_ = false;
      if (id == PrintSession::kPrintThenClose || closePending_) Close();
      return true;
    }
    if (id == PrintSession::kCloseImage) {
      // Deleting the window now would pull it from under the PrintImage call still on the stack;
      // the flag makes that call's handler close it afterwards.
      if (printing_) closePending_ = true;
      else Close();
      return true;
    }
    return false;
  }

 private:
  void Close() {
    PrintSourceWindow* w = window_;
    // Cleared before the delete, so that an event arriving during the teardown is turned away at
    // the top of the handler.
    window_ = nullptr;  // the thread's loop ends with it
    stopHandlingEventsFor(w);
    delete w;
  }
  PrintSourceWindow*& window_;
  bool printing_ = false;
  bool closePending_ = false;
};

}  // namespace

PrintSession::PrintSession(PrintSessionOptions options) {
  if (options.image.pels.empty()) options.image = VoyagerFrame();
  pl::testdrv::Options o;
  std::string pdfDir = pdfDirectory();
  auto queues = options.queues;
  auto fakes = options.fakes;
  o.beforeProgram = [pdfDir, queues, fakes] {
    pl::config::Get().pdfDirectory = pdfDir;
    pl::print::testing::SetQueueSet(queues, fakes);
  };
  o.programPath = dir_.file("taveno");
  o.manualClock = options.manualClock;
  // Shared with the program's function, so the pixels outlive this constructor.
  auto image = std::make_shared<GreyImage>(std::move(options.image));
  std::string title = options.title;
  driver_ = StartSession(
      [this, image, title] {
        RegisterTavenoResources();
        HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
        PrintSourceWindow* window = new PrintSourceWindow(*image, title);
        Requests requests(window);
        requests.handleEventsFor(window);
        // Published only after the handler is attached; a request posted earlier could reach the
        // window with nobody to serve it.
        window_ = window->handle();
        QMSG qmsg;
        while (window && WinGetMsg(hab, &qmsg, 0, 0, 0)) WinDispatchMsg(hab, &qmsg);
        // Still set only when WinGetMsg ended the loop; after Close the window is already deleted.
        if (window) {
          requests.stopHandlingEventsFor(window);
          delete window;
        }
        return 0;
      },
      o);
  driver_->WaitUntil([&] { return window_.load() != 0; });
}

PrintSession::~PrintSession() { Finish(); }

// Posted, not sent, so the caller stays free to work the dialogs that PrintImage opens on the
// other thread.
void PrintSession::Print() {
  WinPostMsg(window_.load(), kPrintNow, 0, 0);
  driver_->WaitIdle();
}

void PrintSession::PrintThenClose() {
  WinPostMsg(window_.load(), kPrintThenClose, 0, 0);
  driver_->WaitIdle();
}

void PrintSession::CloseImage() {
  WinPostMsg(window_.load(), kCloseImage, 0, 0);
  driver_->WaitIdle();
}

// The wait's result is not passed on: if it fails, the return is 0 or a window that is not
// showing.
HWND PrintSession::WaitForDialog(const std::string& title) {
  HWND found = 0;
  driver_->WaitUntil([&] {
    found = driver_->FindByTitle(title);
    auto info = found ? driver_->Info(found) : std::nullopt;
    return info && info->showing;
  });
  return found;
}

bool PrintSession::WaitGone(const std::string& title) {
  return driver_->WaitUntil([&] {
    HWND w = driver_->FindByTitle(title);
    auto info = w ? driver_->Info(w) : std::nullopt;
    return !info || !info->showing;
  });
}

void PrintSession::TypeCopies(HWND printDialog, const std::string& text) {
  HWND field = driver_->FindById(2101, printDialog);
  auto entry = controls().Entry(field);
  // With the cursor at the end, one backspace per old character empties the field: "12" takes two.
  controls().ClickEntryAt(field, entry ? entry->text.size() : 0);
  for (size_t i = 0; entry && i < entry->text.size(); ++i) driver_->Key(IKeyboardEvent::backSpace);
  driver_->Type(text);
  driver_->WaitIdle();
}

// Tests may call this before the destructor does; the second call does nothing. A close posted
// during a print takes effect only once PrintImage returns.
void PrintSession::Finish() {
  if (finished_) return;
  finished_ = true;
  if (window_.load()) WinPostMsg(window_.load(), kCloseImage, 0, 0);
  driver_->WaitForExit();
}

}  // namespace test
