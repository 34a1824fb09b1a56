// The print part's texts and its message boxes.
#pragma once

#include <string>

#include "print/prtdata.h"

std::string LoadPrintString(ULONG id);
// A print message box: on the desktop, owned by hwndOwner, titled pszTitle, OK, the
// exclamation icon, moveable.
void ShowPrintMessage(PMAIN_PARM pmp, const std::string& text);
// Formats string `id` with up to two text arguments.
std::string FormatPrintString(ULONG id, const std::string& first, const std::string& second = std::string());
// One diagnostic line on stderr, written at once.
void WritePrintDiagnostic(const std::string& line);
