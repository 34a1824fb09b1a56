// Dialogs made from templates: dialog units, the frame made hidden with its controls by id, the
// cancel rule through Esc and the close control, and modal use through the class library.
#include "dialog_fixture.h"
#include "platform/desktop/input.h"

namespace {

using namespace dlgtest;

// The size is converted on its own, not as the difference of converted edges. In the second row x
// = 5 gives 35 / 4 = 8 and cx = 3 gives 21 / 4 = 5; going by the edges, the right one at 8 would
// give 14 and a width of 6.
TEST(DialogUnits, PositionAndSizeAreConvertedApart) {
  struct Row {
    int32_t x, y, cx, cy;
    pl::Rect pels;
  };
  // x * 7 / 4 and y * 16 / 8, each with integer division.
  static constexpr Row rows[] = {
      {0, 0, 280, 190, {0, 0, 490, 380}},   // template 1004's size
      {5, 3, 3, 5, {8, 6, 5, 10}},          // 8.75 and 5.25 both round down
      {1, 1, 1, 1, {1, 2, 1, 2}},
      {145, 125, 120, 8, {253, 250, 210, 16}},
      {-4, -2, 4, 2, {-7, -4, 7, 4}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << "," << row.y << " " << row.cx << "x" << row.cy);
    pl::dialogs::ControlTemplate c{WC_STATIC, 1, "", row.x, row.y, row.cx, row.cy};
    EXPECT_EQ(pl::dialogs::ControlRectOf(c), row.pels);
  }
}

TEST(DialogTemplate, FrameIsMadeHiddenWithItsControlsReachableById) {
  // Filled on thread 1 before the dialog is shown and read by the test only after it has seen the
  // dialog showing, so plain fields are enough. The flag starts as true, so a value that was never
  // written fails the check.
  struct Made {
    HWND frame = 0, owner = 0;
    bool visibleAfterConstruction = true;
    unsigned long standInData = 0;
    std::string staticText;
  } made;
  auto d = test::StartSession([&] {
    RegisterStandInClass();
    // The template has to be registered before the frame is constructed, because the constructor
    // looks it up by the resource id; without one it would make a standard frame.
    pl::dialogs::RegisterDialogTemplate(kTestDialogId, TestTemplate());
    IFrameWindow owner(IResourceId(1001), nullptr, nullptr, IRectangle(0, 0, 300, 200), IFrameWindow::titleBar);
    IFrameWindow dialog(IResourceId(kTestDialogId), &owner);
    made.frame = dialog.handle();
    made.owner = owner.handle();
    made.visibleAfterConstruction = dialog.isVisible();
    made.standInData = static_cast<unsigned long>(WinSendDlgItemMsg(dialog.handle(), kStandInId, kStandInQuery, 0, 0));
    IStaticText label(kStaticId, &dialog);
    made.staticText = label.text().str();
    // Changed only after the first text was copied, so the test can check both: the template's
    // text in made.staticText, and this one in the control itself.
    label.setText("Changed through the wrapper");
    dialog.show();
    QMSG q;
    // Wait for the driver to look; it posts WM_QUIT when done.
    while (WinGetMsg(0, &q, 0, 0, 0)) WinDispatchMsg(0, &q);
    return 0;
  });
  HWND frame = WaitForShowing(*d, kTestDialogId);
  ASSERT_NE(frame, 0u);
  EXPECT_FALSE(made.visibleAfterConstruction);
  EXPECT_EQ(made.standInData, 0xC0FFEEu);  // the template's creation data reached WM_CREATE
  EXPECT_EQ(made.staticText, "Initial Image File Location");

  auto info = d->Info(frame);
  EXPECT_EQ(info->text, "Test Dialog");
  EXPECT_EQ(info->owner, made.owner);
  EXPECT_EQ(info->rect, (pl::Rect{70, 120, 490, 380}));  // (40, 60) units, 280 x 190 units

  struct ControlRow {
    ULONG id;
    const char* className;
    const char* text;
    pl::Rect relative;  // to the frame's lower-left corner
    bool isDefault;
  };
  const ControlRow controls[] = {
      {kStaticId, WC_STATIC, "Changed through the wrapper", {17, 250, 227, 16}, false},
      {kStandInId, kStandInClass, "stand-in", {253, 250, 210, 16}, false},
      {kOkId, WC_BUTTON, "Continue", {70, 20, 78, 26}, true},
      {kCancelId, WC_BUTTON, "Cancel", {262, 20, 78, 26}, false},
  };
  for (const ControlRow& row : controls) {
    SCOPED_TRACE(row.id);
    HWND c = WinWindowFromID(frame, row.id);
    ASSERT_NE(c, 0u);
    auto ci = d->Info(c);
    EXPECT_EQ(ci->className, row.className);
    EXPECT_EQ(ci->text, row.text);
    // Info gives positions on the desktop, so the expected rectangle is shifted by the frame's
    // origin. With the frame at (70, 120), the OK button's (70, 20) becomes (140, 140).
    EXPECT_EQ(ci->rect, row.relative.translated(info->rect.x, info->rect.y));
    EXPECT_TRUE(ci->visible);
    EXPECT_EQ(ci->owner, frame);
  }
  // Presentation parameters: the frame's own, a control's own, and one inherited.
  ULONG v = 0;
  // QPF_NOINHERIT limits the query to the window's own parameters, which proves that the colour
  // was set on the frame itself.
  EXPECT_TRUE(WinQueryPresParam(frame, PP_BACKGROUNDCOLOR, 0, nullptr, 4, &v, QPF_NOINHERIT));
  EXPECT_EQ(v, 0x008080u);
  EXPECT_TRUE(WinQueryPresParam(WinWindowFromID(frame, kStaticId), PP_FOREGROUNDCOLOR, 0, nullptr, 4, &v, QPF_NOINHERIT));
  EXPECT_EQ(v, 0x000080u);
  // Without QPF_NOINHERIT the search goes on from the button to the frame, so the button reports
  // the frame's background colour.
  EXPECT_TRUE(WinQueryPresParam(WinWindowFromID(frame, kOkId), PP_BACKGROUNDCOLOR, 0, nullptr, 4, &v, 0));
  EXPECT_EQ(v, 0x008080u);
  WinPostQueueMsg(WinQueryQueueHandle(1), WM_QUIT, 0, 0);
  EXPECT_EQ(d->WaitForExit().exitCode, 0);
}

TEST(DialogTemplate, AnUnknownControlClassMakesNoDialog) {
  std::atomic<bool> threw{false};
  auto d = test::StartSession([&] {
    auto t = TestTemplate();
    // Appended last, so the frame and the other controls already exist when creation fails and
    // there is something to clean up.
    t.controls.push_back({"no_such_class", 9, "", 0, 0, 10, 10, 0});
    pl::dialogs::RegisterDialogTemplate(kTestDialogId, t);
    RegisterStandInClass();
    try {
      IFrameWindow dialog(IResourceId(kTestDialogId), nullptr);
    } catch (IInvalidRequest&) {
      threw = true;
    }
    // Keeps thread 1 running after the failure, so that the test inspects the windows of a live
    // session and not what is left after its end. The WM_QUIT posted below ends the loop.
    QMSG q;
    while (WinGetMsg(0, &q, 0, 0, 0)) WinDispatchMsg(0, &q);
    return 0;
  });
  ASSERT_TRUE(d->WaitUntil([&] { return threw.load(); }));
  // Neither the frame nor the controls made before the bad one are left.
  EXPECT_TRUE(d->Windows().empty());
  EXPECT_NE(d->LayerLog().find("no_such_class"), std::string::npos);
  WinPostQueueMsg(WinQueryQueueHandle(1), WM_QUIT, 0, 0);
  d->WaitForExit();
}

TEST(DialogTemplate, AnIdWithoutTemplateMakesAStandardFrame) {
  std::atomic<ULONG> frameControls{0};
  auto d = test::StartSession([&] {
    IFrameWindow frame(IResourceId(1002), nullptr);
    // WinWindowFromID gives 0 for an id the frame does not have, so the sum counts which of the
    // two frame controls exist.
    frameControls = (WinWindowFromID(frame.handle(), FID_TITLEBAR) ? 1 : 0) +
                    (WinWindowFromID(frame.handle(), FID_MINMAX) ? 1 : 0);
    return 0;
  });
  d->WaitForExit();
  EXPECT_EQ(frameControls.load(), 2u);  // the default style: title bar and min/max buttons
}

// Esc, the close control and WM_CLOSE act as a press of the dialog's cancel button.
TEST(DialogCancelRule, EscAndTheCloseControlPressTheCancelButton) {
  // The first three inputs ask the dialog to close and should act alike; enter is the contrast,
  // which goes to the default button.
  enum Input { esc, altF4, closeMessage, enter };
  enum Variant { flagged, flaggedDisabled, didCancelButton, noCancel, okAsCancel };
  struct Row {
    const char* name;
    Variant variant;
    Input input;
    unsigned long command;  // what reaches the dialog's command handler; 0 nothing
  };
  static const Row rows[] = {
      {"Esc presses the flagged Cancel", flagged, esc, kCancelId},
      {"Alt+F4 presses the flagged Cancel", flagged, altF4, kCancelId},
      {"WM_CLOSE presses the flagged Cancel", flagged, closeMessage, kCancelId},
      {"a disabled Cancel: nothing happens", flaggedDisabled, esc, 0},
      {"a disabled Cancel: closing does nothing", flaggedDisabled, altF4, 0},
      {"no flag: the DID_CANCEL button", didCancelButton, esc, DID_CANCEL},
      {"no cancel button at all: DID_CANCEL", noCancel, esc, DID_CANCEL},
      {"an OK-only dialog flags OK", okAsCancel, altF4, kOkId},
      {"Enter presses the default button", flagged, enter, kOkId},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::atomic<bool> returned{false};
    std::vector<unsigned long> got;  // written by thread 1 before it ends
    std::atomic<HWND> ownerHandle{0};
    auto d = test::StartSession([&] {
      auto t = TestTemplate();
      // Leaves the label, OK and Cancel in this order. The code below counts on it: back() is
      // Cancel, and after a pop_back() it is OK.
      t.controls.erase(t.controls.begin() + 1);  // the stand-in is not needed here
      // This reference dies with a pop_back(), so it is used only in the didCancelButton case,
      // which removes nothing.
      auto& cancel = t.controls.back();
      if (row.variant == didCancelButton) {
        cancel.isCancel = false;
        cancel.id = DID_CANCEL;
      }
      if (row.variant == noCancel) t.controls.pop_back();
      if (row.variant == okAsCancel) {
        t.controls.pop_back();
        // OK is now both the default and the cancel button, so closing the dialog must deliver
        // kOkId.
        t.controls.back().isCancel = true;
      }
      pl::dialogs::RegisterDialogTemplate(kTestDialogId, t);
      IFrameWindow owner(IResourceId(1001), nullptr, nullptr, IRectangle(0, 0, 300, 200),
                         IFrameWindow::titleBar | IFrameWindow::visible);
      ownerHandle = owner.handle();
      IFrameWindow dialog(IResourceId(kTestDialogId), &owner);
      // Done before the dialog is shown, so that no input can reach an enabled Cancel.
      if (row.variant == flaggedDisabled) WinEnableControl(dialog.handle(), kCancelId, FALSE);
      // 999 belongs to no control of the dialog. The test posts it to end a dialog that its input
      // left open, and the log then shows that nothing came before it.
      CommandLog commands(dialog, {kCancelId, DID_CANCEL, kOkId, 999});
      dialog.showModally();
      returned = true;
      got = commands.commands();
      return 0;
    });
    HWND dialog = WaitForShowing(*d, kTestDialogId);
    ASSERT_NE(dialog, 0u);
    EXPECT_FALSE(d->Info(ownerHandle)->enabled);  // the owner is disabled while the dialog runs
    switch (row.input) {
      case esc: d->Key(IKeyboardEvent::esc); break;
      case altF4: d->Key(IKeyboardEvent::f4, pl::desktop::kAlt); break;
      case closeMessage: WinPostMsg(dialog, WM_CLOSE, 0, 0); break;
      case enter: d->Key(IKeyboardEvent::newLine); break;
    }
    // The input is handled on thread 1. Without this wait, returned could still be false for a
    // dialog that is just about to close.
    d->WaitIdle();
    const bool dismissed = returned.load();
    EXPECT_EQ(dismissed, row.command != 0);
    if (!dismissed) WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(999), 0);  // end it for the next row
    d->WaitForExit();
    std::vector<unsigned long> expected;
    if (row.command) expected.push_back(row.command);
    // For a disabled Cancel the whole log must be 999; for the other rows it is the single command
    // of the button pressed.
    if (!dismissed) expected.push_back(999);
    EXPECT_EQ(got, expected);
  }
}

TEST(ModalDialog, DismissReturnsTheResultAndPostsRunAfterTheLoop) {
  constexpr ULONG kClosed = WM_USER + 236;
  constexpr ULONG kDismissWithPm = WM_USER + 1;
  std::vector<std::string> order;  // written on thread 1 only
  std::atomic<bool> ownerEnabledAfter{false};
  std::atomic<int> shows{0};
  auto d = test::StartSession([&] {
    RegisterStandInClass();
    pl::dialogs::RegisterDialogTemplate(kTestDialogId, TestTemplate());
    IFrameWindow owner(IResourceId(1001), nullptr, nullptr, IRectangle(0, 0, 300, 200),
                       IFrameWindow::titleBar | IFrameWindow::visible);
    IFrameWindow dialog(IResourceId(kTestDialogId), &owner);
    // OK dismisses with 7 and posts an event to the owner, as the product-information dialog does.
    struct OkHandler : ICommandHandler {
      IFrameWindow* dialog;
      IFrameWindow* owner;
      std::vector<std::string>* order;
      Boolean command(ICommandEvent& e) override {
        if (e.commandId() != kOkId) return false;
        // Dismissing does not leave this function: the loop ends only after the handler returns.
        // That is why "dismissed" is logged before "returned 7".
        dialog->dismiss(7);
        // Posted, not sent, so the event waits in the queue until the modal loop has ended. A sent
        // event would put "closed event" ahead of "returned 7".
        owner->postEvent(WM_USER + 236);
        order->push_back("dismissed");
        return true;
      }
    } ok;
    ok.dialog = &dialog;
    ok.owner = &owner;
    ok.order = &order;
    ok.handleEventsFor(&dialog);
    struct ClosedHandler : IHandler {
      std::vector<std::string>* order;
      Boolean dispatchHandlerEvent(IEvent& e) override {
        if (e.eventId() != kClosed) return false;
        order->push_back("closed event");
        return true;
      }
    } closed;
    closed.order = &order;
    closed.handleEventsFor(&owner);
    // Runs the PM call on thread 1, inside the dialog's modal loop, when the test posts
    // kDismissWithPm. The 9 must then come out of showModally().
    struct PmDismiss : IHandler {
      Boolean dispatchHandlerEvent(IEvent& e) override {
        if (e.eventId() != kDismissWithPm) return false;
        WinDismissDlg(e.handle(), 9);
        return true;
      }
    } pm;
    pm.handleEventsFor(&dialog);
    for (int i = 0; i < 3; ++i) {  // the same frame is shown modally again
      // Counted before the dialog is shown, so the test can tell this round from the one before,
      // which used the same frame and id.
      shows++;
      unsigned long r = dialog.showModally();
      order.push_back("returned " + std::to_string(r));
      QMSG q;
      while (WinPeekMsg(0, &q, 0, 0, 0, PM_REMOVE)) WinDispatchMsg(0, &q);
    }
    // Checks after the last round that the modal loop undid its changes: the owner takes input
    // again and the dialog is hidden.
    ownerEnabledAfter = owner.isEnabled() && !dialog.isVisible();
    // The handlers are locals of this function, so they are detached while they and their windows
    // still exist.
    ok.stopHandlingEventsFor(&dialog);
    pm.stopHandlingEventsFor(&dialog);
    closed.stopHandlingEventsFor(&owner);
    return 0;
  });
  for (int i = 1; i <= 3; ++i) {
    // Waiting for equality is enough, because thread 1 stays in round i until the code below
    // dismisses the dialog.
    ASSERT_TRUE(d->WaitUntil([&] { return shows.load() == i; }));
    HWND dialog = WaitForShowing(*d, kTestDialogId);
    if (i < 3) d->PressButton(dialog, kOkId);
    else WinPostMsg(dialog, kDismissWithPm, 0, 0);  // the PM call ends the class library's loop too
    d->WaitIdle();
  }
  EXPECT_EQ(d->WaitForExit().exitCode, 0);
  // Rounds one and two give three entries each. The third gives only "returned 9", because the PM
  // dismissal bypasses OkHandler, which is what logs "dismissed" and posts the closing event.
  const std::vector<std::string> expected = {"dismissed", "returned 7", "closed event", "dismissed",
                                             "returned 7", "closed event", "returned 9"};
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(ownerEnabledAfter.load());
}

}  // namespace
