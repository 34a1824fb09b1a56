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

void RegisterString(ULONG id, const std::string& text);
void RegisterMenu(ULONG id, const Menu& menu);
bool FindString(ULONG id, std::string& out);
std::shared_ptr<const Menu> FindMenu(ULONG id);

void ResetForSession();

}  // namespace pl::res

// Loads string resource `id` into the buffer (cut to cchMax - 1); the length, 0 when missing.
LONG WinLoadString(HAB hab, ULONG hmod, ULONG id, LONG cchMax, PSZ pchBuffer);
