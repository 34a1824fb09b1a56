// Modal loops and the dialog keys.
//
// A modal loop dispatches everything of its thread (posts, timers, paints, sends) and ends
// right after the message that dismisses it. It also ends when it meets WM_QUIT, which it posts
// again to the same queue, so the thread's outer loop ends too.
#pragma once

#include <functional>
#include <string>

#include "platform/base/geometry.h"
#include "platform/base/types.h"

namespace pl::dialogs {

// Runs the thread's messages until done() holds after a dispatch. False when WM_QUIT ended it.
bool RunModalLoop(const std::function<bool()>& done);

// The first enabled, visible control of a dialog with WS_TABSTOP, in template order; 0 for none.
HWND FirstTabStop(HWND dialog);

// Disables `owner` (any thread's window), activates the dialog, with the focus on its first tab
// stop unless a control of it has the focus already, runs the loop, then enables and activates
// the owner.
bool RunModalFor(HWND dialog, HWND owner, const std::function<bool()>& done);

// The cancel rule: Esc, the close control and WM_CLOSE press the dialog's cancel button (the
// one flagged in its template, else id DID_CANCEL); a disabled one means nothing happens; with
// none the dialog gets WM_COMMAND(DID_CANCEL). Enter presses the default button.
void SetCancelButton(HWND dialog, ULONG id);
void ApplyCancelRule(HWND dialog);
void PressDefaultButton(HWND dialog);

int ModalDepth();  // on the calling thread

// The procedure of a dialog's frame: Enter, Esc and WM_CLOSE follow the dialog rules above; the
// rest goes on to the frame's own procedure.
MRESULT DialogFrameProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// A dialog's frame (hidden unless `style` has WS_VISIBLE): a frame whose own procedure answers
// Enter with the default button, and Esc and WM_CLOSE with the cancel rule.
HWND CreateDialogFrameWindow(HWND parent, HWND owner, ULONG frameFlags, ULONG style, ULONG id, const std::string& title,
                             const pl::Rect& rect);

}  // namespace pl::dialogs
