// Frames for the layer's other modules (the class library, dialogs, message boxes).
#pragma once

#include <string>

#include "platform/base/geometry.h"
#include "platform/base/types.h"
#include "platform/desktop/frame_internal.h"

namespace pl::desktop {

inline constexpr ULONG kFlashTimerId = 0xFFFF0001;  // layer-internal timer of title bars

void RegisterFrameClass();
// A frame with the frame controls its FCF_ flags ask for; the menu bar from the menu resource
// of its id when FCF_MENU is given and that menu exists. Hidden unless WS_VISIBLE.
HWND CreateFrame(HWND parent, HWND owner, ULONG frameFlags, ULONG style, ULONG id, const std::string& title,
                 const pl::Rect& rect, bool dialog = false);
bool AddFrameExtension(HWND frame, HWND extension, bool belowClient, int32_t height, bool separator);
bool SetMinimizeDisabled(HWND frame, bool disabled);
bool IsMinimizeDisabled(HWND frame);
bool IsFlashing(HWND frame);
void FlashTick(HWND frame);

}  // namespace pl::desktop
