// The resource registry: the program registers its strings, menus, dialog templates, bitmaps
// and help tables as data at start-up; the layer's calls look them up by (type, id).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/types.h"

// Menu item styles and attributes.
inline constexpr USHORT MIS_TEXT = 0x0001;
inline constexpr USHORT MIS_BITMAP = 0x0002;
inline constexpr USHORT MIS_SEPARATOR = 0x0004;
inline constexpr USHORT MIS_SUBMENU = 0x0010;
inline constexpr USHORT MIS_SYSCOMMAND = 0x0040;
inline constexpr USHORT MIS_HELP = 0x0080;
inline constexpr USHORT MIS_BREAKSEPARATOR = 0x0200;
inline constexpr USHORT MIS_RIGHTALIGN = 0x4000;  // the item sits at the right end of a menu bar
inline constexpr USHORT MIA_NODISMISS = 0x0020;
inline constexpr USHORT MIA_FRAMED = 0x1000;
inline constexpr USHORT MIA_CHECKED = 0x2000;
inline constexpr USHORT MIA_DISABLED = 0x4000;
inline constexpr USHORT MIA_HILITED = 0x8000;

namespace pl::res {

struct MenuItem {
  USHORT id = 0;
  std::string text;  // "~" marks the mnemonic
  USHORT style = MIS_TEXT;
  USHORT attribute = 0;
  std::vector<MenuItem> submenu;
};

struct Menu {
  std::vector<MenuItem> items;
};

// An 8-bit bitmap: one colour-table index per pel, rows bottom-up without padding.
struct Bitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> colors;  // 0x00RRGGBB, at most 256; indices past the end show black
  std::vector<uint8_t> pels;     // width * height
};

void RegisterString(ULONG id, const std::string& text);
void RegisterMenu(ULONG id, const Menu& menu);
// False (and nothing registered) when the sizes do not agree or exceed 4096 x 4096.
bool RegisterBitmap(ULONG id, const Bitmap& bitmap);
bool FindString(ULONG id, std::string& out);
std::shared_ptr<const Menu> FindMenu(ULONG id);
std::shared_ptr<const Bitmap> FindBitmap(ULONG id);

void ResetForSession();

}  // namespace pl::res

// Loads string resource `id` into the buffer (cut to cchMax - 1); the length, 0 when missing.
LONG WinLoadString(HAB hab, ULONG hmod, ULONG id, LONG cchMax, PSZ pchBuffer);
