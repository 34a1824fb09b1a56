// Frames: styles, layout and state, shared by the desktop's files. Internal to the layer.
#pragma once

#include <string>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/types.h"
#include "platform/win/window_table.h"

// Frame creation flags.
inline constexpr ULONG FCF_TITLEBAR = 0x00000001;
inline constexpr ULONG FCF_SYSMENU = 0x00000002;
inline constexpr ULONG FCF_MENU = 0x00000004;
inline constexpr ULONG FCF_SIZEBORDER = 0x00000008;
inline constexpr ULONG FCF_MINBUTTON = 0x00000010;
inline constexpr ULONG FCF_MAXBUTTON = 0x00000020;
inline constexpr ULONG FCF_MINMAX = 0x00000030;
inline constexpr ULONG FCF_DLGBORDER = 0x00000100;
inline constexpr ULONG FCF_BORDER = 0x00000200;
inline constexpr ULONG FCF_SHELLPOSITION = 0x00000400;
inline constexpr ULONG FCF_TASKLIST = 0x00000800;
inline constexpr ULONG FCF_NOMOVEWITHOWNER = 0x00002000;
inline constexpr ULONG FCF_ACCELTABLE = 0x00008000;

namespace pl::desktop {

struct FrameExtension {
  HWND hwnd;
  bool belowClient;
  int32_t height;
  bool separator;
};

struct FrameData : win::WindowExtension {
  ULONG flags = 0;  // FCF_*
  std::vector<FrameExtension> extensions;  // in the order added, outermost first
  bool minimizeDisabled = false;
  bool flashing = false;
  bool flashOn = false;
  bool dialog = false;
  ULONG cancelId = 0;  // the template's cancel button; 0: DID_CANCEL
};

FrameData* FrameDataOf(win::Window& w);
int32_t FrameBorder(const FrameData& f);  // 4 for sizing or dialog borders, 1 thin, 0 none
// The least size of a frame with a title bar (its cx and cy): its border, its title-bar
// buttons and kMinimumTitleText pels of title; 0 x 0 for a frame without one.
pl::Rect MinimumFrameSize(const FrameData& f);
// The client area in the frame's own coordinates.
pl::Rect FrameClientRect(win::Window& frame);
// Where a minimised frame's tile goes: the next free place along the bottom of its parent.
pl::Rect MinimizedTileRect(win::Window& frame);
// The area a maximised frame fills: its parent's client area, the screen for top-level frames.
pl::Rect MaximizedRect(win::Window& frame);

inline constexpr int32_t kTitleBarHeight = 21;
inline constexpr int32_t kMenuHeight = 20;
inline constexpr int32_t kTileWidth = 160;
inline constexpr int32_t kTileHeight = 25;
inline constexpr int32_t kMinimumTitleText = 42;  // six characters of the system font

}  // namespace pl::desktop
