// The PM dialog calls: WinDlgBox and WinLoadDlg with a dialog procedure, WM_INITDLG, the calls on
// items by id, WinDismissDlg and WinDefDlgProc, and WM_QUIT in the dialog's loop.
#include "dialog_fixture.h"

namespace {

using namespace dlgtest;

constexpr ULONG kProgramMessage = WM_USER + 5;

// What the dialog procedure saw, in order (messages of interest only).
struct Seen {
  ULONG msg;
  MPARAM mp1, mp2;
  bool visible;
  bool operator==(const Seen&) const = default;
};
// A dialog procedure gets no pointer of the test's own, so it finds the current row's vector
// through this one. It is set before WinLoadDlg, because WM_INITDLG arrives inside that call, and
// is null again before the row's vector goes away.
std::vector<Seen>* g_seen = nullptr;  // thread 1 only

MRESULT RecordingDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case WM_INITDLG:
    case WM_COMMAND:
    case kProgramMessage:
    case WM_BUTTON1DBLCLK:
      // The pointer position in mp1 of a double click and the source details in mp2 of WM_COMMAND
      // are stored as 0, so an entry does not depend on them. Visibility is read now, because
      // dismissing the dialog changes it.
      if (g_seen) g_seen->push_back({msg, msg == WM_BUTTON1DBLCLK ? 0 : mp1, msg == WM_COMMAND ? 0 : mp2,
                                     WinIsWindowVisible(hwnd) != FALSE});
      break;
  }
  // The message was recorded above, before the dismissal hides the dialog, so its entry still says
  // visible. 77 becomes the result of WinProcessDlg, and the default procedure does not see this
  // message.
  if (msg == kProgramMessage) {
    WinDismissDlg(hwnd, 77);
    return 0;
  }
  return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Relies on the order of TestTemplate's controls: OK at index 2 and Cancel last. With isCancel
// cleared, Esc has to find the button by its id DID_CANCEL.
pl::dialogs::DialogTemplate PmTemplate(bool visible) {
  auto t = TestTemplate();
  t.style = visible ? WS_VISIBLE : 0;
  t.controls.back().id = DID_CANCEL;
  t.controls.back().isCancel = false;
  t.controls[2].id = DID_OK;
  return t;
}

TEST(PmDialog, DlgBoxRunsTheProcedureUntilItIsDismissed) {
  enum End { okButton, programMessage, escape };
  struct Row {
    const char* name;
    End end;
    ULONG result;
    ULONG lastMessage;
  };
  static const Row rows[] = {
      {"OK: the default procedure dismisses with the command id", okButton, DID_OK, WM_COMMAND},
      {"a message of the program's own reaches the procedure untouched", programMessage, 77, kProgramMessage},
      {"Esc: the cancel rule's DID_CANCEL button", escape, DID_CANCEL, WM_COMMAND},
  };
  int params = 1234;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<Seen> seen;
    std::atomic<ULONG> result{0};
    std::string queried;
    std::atomic<bool> standInDisabled{false};
    auto d = test::StartSession([&] {
      g_seen = &seen;
      RegisterStandInClass();
      pl::dialogs::RegisterDialogTemplate(kTestDialogId, PmTemplate(false));
      HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, RecordingDlgProc, 0, kTestDialogId, &params);
      WinSetDlgItemText(dlg, kStaticId, "Set by id");
      char buf[8];
      // Eight bytes hold seven characters and the terminator, so "Set by id" comes back as "Set by
      // " with the space at its end.
      WinQueryDlgItemText(dlg, kStaticId, sizeof buf, buf);  // cut to fit, terminated
      queried = buf;
      WinEnableControl(dlg, kStandInId, FALSE);
      standInDisabled = !WinIsControlEnabled(dlg, kStandInId) &&
                        WinSendDlgItemMsg(dlg, kStandInId, kStandInQuery, 0, 0) == 0xC0FFEE;
      // Shows the hidden dialog and runs its loop until a dismissal supplies the result.
      // Dismissing only hides the window, so it is destroyed separately afterwards.
      result = WinProcessDlg(dlg);
      WinDestroyWindow(dlg);
      g_seen = nullptr;
      return 0;
    });
    HWND dialog = WaitForShowing(*d, kTestDialogId);
    ASSERT_NE(dialog, 0u);
    auto rect = d->Info(dialog)->rect;
    // 5 pels right and 60 up from the lower-left corner no control is hit, so the dialog procedure
    // itself gets the double click. Waiting for idle then fixes its place before the ending
    // message.
    d->DoubleClick(rect.x + 5, rect.y + 60);  // on the dialog's own surface
    d->WaitIdle();
    switch (row.end) {
      case okButton: d->PressButton(dialog, DID_OK); break;
      case programMessage: WinPostMsg(dialog, kProgramMessage, 1, 2); break;
      case escape: d->Key(IKeyboardEvent::esc); break;
    }
    d->WaitForExit();
    EXPECT_EQ(result.load(), row.result);
    EXPECT_EQ(queried, "Set by ");
    EXPECT_TRUE(standInDisabled.load());
    ASSERT_EQ(seen.size(), 3u);
    // WM_INITDLG comes first, before the dialog shows, with the creation data.
    EXPECT_EQ(seen[0].msg, WM_INITDLG);
    EXPECT_EQ(PVOIDFROMMP(seen[0].mp2), &params);
    EXPECT_FALSE(seen[0].visible);
    EXPECT_EQ(seen[1].msg, WM_BUTTON1DBLCLK);
    EXPECT_EQ(seen[2].msg, row.lastMessage);
    EXPECT_TRUE(seen[2].visible);
  }
}

TEST(PmDialog, DlgBoxEndsOnQuitAndPostsItAgain) {
  std::atomic<ULONG> result{0};
  std::atomic<bool> outerLoopSawQuit{false};
  auto d = test::StartSession([&] {
    RegisterStandInClass();
    pl::dialogs::RegisterDialogTemplate(kTestDialogId, PmTemplate(false));
    result = WinDlgBox(HWND_DESKTOP, 0, WinDefDlgProc, 0, kTestDialogId, nullptr);
    QMSG q;
    // WinGetMsg returns FALSE for WM_QUIT. Had the dialog's loop swallowed the message, this call
    // would wait for it and the session would not end.
    outerLoopSawQuit = !WinGetMsg(0, &q, 0, 0, 0);
    return 0;
  });
  ASSERT_NE(WaitForShowing(*d, kTestDialogId), 0u);
  WinPostQueueMsg(WinQueryQueueHandle(1), WM_QUIT, 0, 0);
  d->WaitForExit();
  EXPECT_EQ(result.load(), DID_ERROR);
  EXPECT_TRUE(outerLoopSawQuit.load());
  EXPECT_EQ(WinDlgBox(HWND_DESKTOP, 0, WinDefDlgProc, 0, 999, nullptr), DID_ERROR);  // no template
}

TEST(PmDialog, LoadDlgIsModeless) {
  std::atomic<bool> visibleAtReturn{false}, hiddenAfterDismiss{false}, staleRefused{false};
  auto d = test::StartSession([&] {
    RegisterStandInClass();
    pl::dialogs::RegisterDialogTemplate(kTestDialogId, PmTemplate(true));
    HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, nullptr, 0, kTestDialogId, nullptr);
    visibleAtReturn = WinIsWindowVisible(dlg) != FALSE;
    // A dismissal without a running dialog loop still succeeds and hides the window, but the
    // handle stays valid until WinDestroyWindow.
    hiddenAfterDismiss = WinDismissDlg(dlg, 5) && !WinIsWindowVisible(dlg) && WinIsWindow(0, dlg);
    WinDestroyWindow(dlg);
    // Once the window is destroyed, the same handle must make each call report failure: FALSE from
    // the first two, a length of 0 from the query.
    staleRefused = !WinDismissDlg(dlg, 5) && !WinSetDlgItemText(dlg, kStaticId, "x") &&
                   WinQueryDlgItemText(dlg, kStaticId, 0, nullptr) == 0;
    return 0;
  });
  d->WaitForExit();
  EXPECT_TRUE(visibleAtReturn.load());
  EXPECT_TRUE(hiddenAfterDismiss.load());
  EXPECT_TRUE(staleRefused.load());
}

}  // namespace
