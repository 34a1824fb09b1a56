// Dialog templates: a frame and its controls as C++ data, in dialog units, registered by the
// program at start and made into windows by the ICLUI frame (IFrameWindow with a template id)
// and the PM calls WinLoadDlg and WinDlgBox.
//
// Dialog units: one horizontal unit is a quarter of the system font's average character width
// (7), one vertical unit an eighth of its height (16). A position and a size are converted apart,
// each with integer division, so x = 5, cx = 3 gives 8 and 5 pels, not 8 and 6.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/base/geometry.h"
#include "platform/base/types.h"
#include "platform/desktop/frame_internal.h"  // the FCF_ flags of the frame

namespace pl::dialogs {

inline constexpr int32_t kDialogCharWidth = 7;    // the system font's average character width
inline constexpr int32_t kDialogCharHeight = 16;  // its maximum baseline extent

constexpr int32_t DialogXToPels(int32_t units) { return units * kDialogCharWidth / 4; }
constexpr int32_t DialogYToPels(int32_t units) { return units * kDialogCharHeight / 8; }
// Template 1004's 280 x 190 units are its 490 x 380 pels.
static_assert(DialogXToPels(280) == 490 && DialogYToPels(190) == 380);

// A presentation parameter given by the template (PP_FOREGROUNDCOLOR and the like, values
// 0x00RRGGBB).
struct PresParam {
  ULONG id = 0;
  ULONG value = 0;
};

struct ControlTemplate {
  std::string className;  // WC_STATIC, WC_BUTTON, WC_ENTRYFIELD, ... or a class the program registered
  ULONG id = 0;
  std::string text;
  int32_t x = 0, y = 0;    // dialog units from the frame's lower-left corner
  int32_t cx = 0, cy = 0;  // dialog units
  ULONG style = 0;         // WS_ and class styles; every control is made visible
  std::vector<PresParam> presParams;
  // The class's creation data (a slider's increments, ...), handed to WM_CREATE as mp1; none
  // when empty.
  std::vector<unsigned char> controlData;
  bool isDefault = false;  // the button Enter presses (BS_DEFAULT)
  bool isCancel = false;   // the button Esc and the close control press
};

struct DialogTemplate {
  std::string title;
  int32_t x = 0, y = 0;    // dialog units in the parent
  int32_t cx = 0, cy = 0;  // dialog units: the frame's outer size
  ULONG frameFlags = 0;    // FCF_TITLEBAR, FCF_SYSMENU, FCF_DLGBORDER, ...
  ULONG style = 0;         // WS_ styles of the frame; WS_VISIBLE shows a WinLoadDlg dialog at once
  std::vector<PresParam> presParams;
  std::vector<ControlTemplate> controls;  // in creation order; later ones lie on top
};

// Creation data from a plain struct of the control's class.
template <class T>
std::vector<unsigned char> ControlData(const T& data) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::vector<unsigned char> bytes(sizeof(T));
  std::memcpy(bytes.data(), &data, sizeof(T));
  return bytes;
}

// The template's rectangles in pels.
pl::Rect FrameRectOf(const DialogTemplate& t);
pl::Rect ControlRectOf(const ControlTemplate& c);

void RegisterDialogTemplate(ULONG id, DialogTemplate dialogTemplate);
std::shared_ptr<const DialogTemplate> FindDialogTemplate(ULONG id);
void ResetTemplates();
// Templates and the state of PM dialogs, for a new session.
void ResetForSession();

// Makes the frame of template `id` hidden, with its controls inside, on the calling thread.
// `title` replaces the template's title when given. 0 when there is no such template, the
// thread has no queue, or a control cannot be made (an unknown class): nothing is left behind.
HWND CreateDialogFrame(HWND parent, HWND owner, ULONG id, const char* title = nullptr);

}  // namespace pl::dialogs
