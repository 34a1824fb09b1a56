#include "formats/label_scan.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace label_scan {

namespace {

// The scan format's white space: isspace in the "C" locale.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

const unsigned char* SkipSpace(const unsigned char* p) {
  while (*p && IsSpace(*p)) ++p;
  return p;
}

}  // namespace

bool ScanKeywordNumber(const char* line, LONG& value) {
  if (!line) return false;
  // "%s": a word of one or more characters other than white space.
  const unsigned char* p = SkipSpace(reinterpret_cast<const unsigned char*>(line));
  if (!*p) return false;
  while (*p && !IsSpace(*p)) ++p;
  // " %c": the next character other than white space, whatever it is.
  p = SkipSpace(p);
  if (!*p) return false;
  ++p;
  // " %d": an optional sign and at least one decimal digit.
  p = SkipSpace(p);
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (!IsDigit(*p)) return false;
  // Accumulated as a magnitude that stops growing once it passes the 32-bit range.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<LONG>::max()} + 1;
  int64_t magnitude = 0;
  for (; IsDigit(*p); ++p)
    if (magnitude <= kLimit) magnitude = magnitude * 10 + (*p - '0');
  int64_t number = negative ? -magnitude : magnitude;
  if (number > std::numeric_limits<LONG>::max()) number = std::numeric_limits<LONG>::max();
  if (number < std::numeric_limits<LONG>::min()) number = std::numeric_limits<LONG>::min();
  value = static_cast<LONG>(number);
  return true;
}

bool BeginsWith(const char* line, const char* prefix) {
  return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

bool IsLeadingPartOf(const char* line, const char* word) {
  size_t length = std::strlen(line);
  return length <= std::strlen(word) && std::strncmp(line, word, length) == 0;
}

}  // namespace label_scan
