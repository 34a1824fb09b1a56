// Message boxes: modal on the calling thread (any thread with a queue), centred on the desktop,
// owner disabled meanwhile; multi-line text; OK button; icons.
#pragma once

#include <string>
#include <vector>

#include "platform/base/types.h"

inline constexpr ULONG MB_OK = 0x0000;
inline constexpr ULONG MB_OKCANCEL = 0x0001;
inline constexpr ULONG MB_YESNO = 0x0004;
inline constexpr ULONG MB_ICONQUESTION = 0x0010;
inline constexpr ULONG MB_ICONEXCLAMATION = 0x0020;
inline constexpr ULONG MB_ICONASTERISK = 0x0030;
inline constexpr ULONG MB_ICONHAND = 0x0040;
inline constexpr ULONG MB_ERROR = MB_ICONHAND;
inline constexpr ULONG MB_WARNING = MB_ICONEXCLAMATION;
inline constexpr ULONG MB_INFORMATION = MB_ICONASTERISK;
inline constexpr ULONG MB_APPLMODAL = 0x0000;
inline constexpr ULONG MB_SYSTEMMODAL = 0x1000;
inline constexpr ULONG MB_HELP = 0x2000;
inline constexpr ULONG MB_MOVEABLE = 0x4000;

inline constexpr ULONG MBID_OK = 1;
inline constexpr ULONG MBID_CANCEL = 2;
inline constexpr ULONG MBID_YES = 6;
inline constexpr ULONG MBID_NO = 7;
inline constexpr ULONG MBID_ERROR = 0xFFFF;

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle);

namespace pl::dialogs {

struct MessageBoxRecord {
  HWND hwnd = 0;
  std::string title;
  std::string text;
  ULONG style = 0;
  HWND owner = 0;
  TID tid = 0;
  bool open = false;
  ULONG answer = 0;
};

std::vector<MessageBoxRecord> MessageBoxes();  // every box of the session, in order
void ClearMessageBoxes();
// Answers an open box as a press of its button would (any thread).
bool AnswerMessageBox(HWND box, ULONG mbid);

}  // namespace pl::dialogs
