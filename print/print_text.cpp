/*
 * Loads the print part's texts by id, fills in their arguments, and shows them in a message box or
 * writes lines to stderr.
 */
#include "print/print_text.h"

#include <unistd.h>

#include <vector>

std::string LoadPrintString(ULONG id) {
  char buffer[512];
  LONG n = WinLoadString(0, 0, id, sizeof buffer, buffer);
  // A result of 0 or less gives an empty string.
  return std::string(buffer, size_t(n > 0 ? n : 0));
}

void ShowPrintMessage(PMAIN_PARM pmp, const std::string& text) {
  WinMessageBox(HWND_DESKTOP, pmp->hwndOwner, text.c_str(), pmp->pszTitle, 0,
                MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE);
}

// Arguments are used in order and not scanned again, so a "%s" inside a queue name stays as it is.
// A third placeholder is copied literally.
std::string FormatPrintString(ULONG id, const std::string& first, const std::string& second) {
  // The texts hold "%s" (and 3003 "%d"); anything else is copied as it stands.
  std::string pattern = LoadPrintString(id), out;
  const std::string* args[] = {&first, &second};
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 's' || pattern[i + 1] == 'd') && next < 2) {
      out += *args[next++];
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

void WritePrintDiagnostic(const std::string& line) {
  ssize_t ignored = ::write(2, line.data(), line.size());
  (void)ignored;
}
