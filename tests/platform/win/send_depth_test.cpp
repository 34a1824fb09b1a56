// A window procedure that sends to its own window without end is stopped at a depth bound with
// a clear failure (the send returns 0 and the log names it), instead of overflowing the stack.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/os2.h"
#include "support/session.h"

namespace {

constexpr ULONG kDeeper = WM_USER + 7;
int g_deepest = 0;

// Each message sends the next one deeper to the same window; the answer is 1 + the inner one.
MRESULT RecursiveProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != kDeeper) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  const int depth = static_cast<int>(LONGFROMMP(mp1));
  g_deepest = std::max(g_deepest, depth);
  if (mp2 && depth >= static_cast<int>(LONGFROMMP(mp2))) return 1;  // a bounded run stops here
  return 1 + WinSendMsg(hwnd, kDeeper, MPFROMLONG(depth + 1), mp2);
}

TEST(SendDepth, SendsToOnesOwnWindowNestAtMost64Deep) {
  const struct {
    const char* name;
    LONG stopAt;  // 0: never
    MRESULT answer;
    int deepest;
    bool logged;
  } rows[] = {
      {"a recursion that stops by itself at 60 is untouched", 60, 60, 60, false},
      {"an endless one is cut at 64", 0, 64, 64, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    g_deepest = 0;
    MRESULT answer = 0;
    auto d = test::StartSession([&] {
      WinRegisterClass(0, "recursive", RecursiveProc, 0, 0);
      HWND w = WinCreateWindow(HWND_OBJECT, "recursive", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 1, nullptr, nullptr);
      answer = WinSendMsg(w, kDeeper, MPFROMLONG(1), MPFROMLONG(row.stopAt));
      // The thread goes on working after the refused send.
      answer += WinSendMsg(w, kDeeper, MPFROMLONG(1), MPFROMLONG(1)) - 1;
      return 0;
    });
    EXPECT_EQ(d->WaitForExit().exitCode, 0);
    EXPECT_EQ(answer, row.answer);
    EXPECT_EQ(g_deepest, row.deepest);
    EXPECT_EQ(d->LayerLog().find("sends nested 64 deep") != std::string::npos, row.logged) << d->LayerLog();
  }
}

}  // namespace
