// The selection handler: a control's notices, which go to its owner, reach a handler attached to
// the control; one attached to the dialog sees every control's; click and double click go to
// selected() and enter().
#include "dialog_fixture.h"
#include "support/control_notice.h"

namespace {

// Logs which callback ran and for which control id. Both callbacks return true, which marks the
// notice as handled and keeps it from handlers attached earlier; the passedOn column depends on
// this.
class Selections : public ISelectHandler {
 public:
  std::vector<std::string> calls;

 protected:
  Boolean selected(IControlEvent& e) override {
    calls.push_back("selected " + std::to_string(e.controlId()));
    return true;
  }
  Boolean enter(IControlEvent& e) override {
    calls.push_back("enter " + std::to_string(e.controlId()));
    return true;
  }
};

TEST(SelectHandler, NoticesReachTheHandlerOfTheirControl) {
  enum Attach { toFirstButton, toDialog };
  struct Row {
    const char* name;
    Attach attach;
    ULONG from;
    USHORT code;
    std::vector<std::string> calls;
    bool passedOn;  // a handler attached before it saw the notice
  };
  static const Row rows[] = {
      {"a click of the control it is attached to", toFirstButton, 11, BN_CLICKED, {"selected 11"}, false},
      {"a double click of it", toFirstButton, 11, BN_DBLCLICKED, {"enter 11"}, false},
      {"another control of the same dialog", toFirstButton, 12, BN_CLICKED, {}, true},
      {"a notice of no selection kind", toFirstButton, 11, 7, {}, true},
      {"attached to the dialog: every control's", toDialog, 12, BN_CLICKED, {"selected 12"}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> calls;
    bool passedOn = false;
    auto d = test::StartSession([&] {
      IFrameWindow dialog(IResourceId(1700), nullptr, nullptr, IRectangle(0, 0, 300, 200), IFrameWindow::noStyle);
      // The dialog is both parent and owner of the two buttons, so it is the window that receives
      // their WM_CONTROL notices.
      for (ULONG id : {11, 12})
        WinCreateWindow(dialog.handle(), WC_BUTTON, "", WS_VISIBLE, 0, 0, 10, 10, dialog.handle(), HWND_TOP, id, nullptr,
                        nullptr);
      // Watches for notices that got past the selection handler. It returns false so that it never
      // stops one itself, and it is attached first because the handler attached last is asked
      // first.
      struct Later : IHandler {
        bool saw = false;
        Boolean dispatchHandlerEvent(IEvent& e) override {
          saw |= e.eventId() == WM_CONTROL;
          return false;
        }
      } later;
      later.handleEventsFor(&dialog);
      // Wraps the existing window with id 11. That window is a button, but the wrapper serves here
      // only as something to attach a handler to.
      IStaticText first(11, &dialog);
      Selections handler;
      if (row.attach == toFirstButton) handler.handleEventsFor(&first);
      else handler.handleEventsFor(&dialog);
      // No message loop runs in this session, so the notice has to be delivered before this call
      // returns; the results are read straight after it.
      test::RaiseNoticeOf(dialog.handle(), row.from, row.code);
      // Copied before the detaching, so that a notice arriving later shows as a difference in size
      // and adds an entry no row expects.
      calls = handler.calls;
      passedOn = later.saw;
      if (row.attach == toFirstButton) handler.stopHandlingEventsFor(&first);
      else handler.stopHandlingEventsFor(&dialog);
      // Detached: nothing more reaches it.
      test::RaiseNoticeOf(dialog.handle(), 11, BN_CLICKED);
      if (handler.calls.size() != calls.size()) calls.push_back("after detach");
      later.stopHandlingEventsFor(&dialog);
      return 0;
    });
    d->WaitForExit();
    EXPECT_EQ(calls, row.calls);
    EXPECT_EQ(passedOn, row.passedOn);
  }
}

}  // namespace
