// Reading of label lines. The labels' values are read the way the scan format "%s %c %d"
// reads them: the first blank-delimited word (the keyword), the next non-blank character
// (normally the "=" sign), then a decimal number. That reading has its quirks, which stored
// labels rely on and which are kept: "KEY = 836" gives 836, "KEY= 836" gives 36 (the "8" is
// taken as the sign) and "KEY=836" gives nothing.
//
// Unlike the scan format, the word has no buffer to overrun and the number is range-checked:
// a number beyond the 32-bit range gives the nearest 32-bit value, which every size check
// then refuses.
#pragma once

#include <cstddef>

#include "platform/base/types.h"

namespace label_scan {

// True when `line` reads as word, character, number; the number is then in `value`. A line
// that does not read that way leaves `value` unchanged.
bool ScanKeywordNumber(const char* line, LONG& value);

// True when `line` begins with `prefix`.
bool BeginsWith(const char* line, const char* prefix);

// True when the whole of `line` is a leading part of `word` ("END" of "END*"); the line's own
// line end is part of the line, so "END\n" is not a leading part of "END*".
bool IsLeadingPartOf(const char* line, const char* word);

}  // namespace label_scan
