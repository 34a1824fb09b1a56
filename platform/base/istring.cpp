/*
 * Implements the string over one std::string, subtracting one from a 1-based position to get an
 * offset and returning 0 for "not found". Searches and extractions leave the object unchanged,
 * while the editing calls work in place and return the object, which lets strip() chain its two
 * halves. A start position of 0 counts as 1, and an empty search string finds nothing.
 */
#include "platform/base/istring.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

// %g keeps six significant digits, so 1234567.0 becomes "1.23457e+06".
IString::IString(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", d);
  s_ = buf;
}

IString IString::format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // The measuring pass uses up ap, so the writing pass needs its own copy of the arguments.
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<size_t>(n));
    // The extra byte is the terminator, which lands on the one std::string already keeps behind
    // its text. A result of zero length or a formatting error skips this and gives an empty
    // string.
    std::vsnprintf(out.data(), out.size() + 1, fmt, ap2);
  }
  va_end(ap2);
  return IString(std::move(out));
}

unsigned IString::indexOf(const IString& what, unsigned startPos) const {
  if (what.s_.empty()) return 0;
  size_t from = startPos ? startPos - 1 : 0;
  size_t p = s_.find(what.s_, from);
  return p == std::string::npos ? 0 : static_cast<unsigned>(p + 1);
}

unsigned IString::indexOf(char c, unsigned startPos) const {
  size_t from = startPos ? startPos - 1 : 0;
  size_t p = s_.find(c, from);
  return p == std::string::npos ? 0 : static_cast<unsigned>(p + 1);
}

unsigned IString::lastIndexOf(const IString& what) const {
  if (what.s_.empty()) return 0;
  size_t p = s_.rfind(what.s_);
  return p == std::string::npos ? 0 : static_cast<unsigned>(p + 1);
}

unsigned IString::lastIndexOf(char c) const {
  size_t p = s_.rfind(c);
  return p == std::string::npos ? 0 : static_cast<unsigned>(p + 1);
}

unsigned IString::occurrencesOf(const IString& what) const {
  if (what.s_.empty()) return 0;
  unsigned n = 0;
  // Continues behind each match, so overlaps are not counted: "aa" occurs once in "aaa".
  for (size_t p = s_.find(what.s_); p != std::string::npos; p = s_.find(what.s_, p + what.s_.size())) ++n;
  return n;
}

IString IString::subString(unsigned startPos) const {
  if (startPos == 0) startPos = 1;
  if (startPos > s_.size()) return IString();
  return IString(s_.substr(startPos - 1));
}

IString IString::subString(unsigned startPos, unsigned len, char pad) const {
  if (startPos == 0) startPos = 1;
  std::string out;
  if (startPos <= s_.size()) out = s_.substr(startPos - 1, len);
  // The result has exactly len characters: "abc" from 3 for 4 with '*' gives "c***", and a start
  // beyond the end gives padding alone.
  if (out.size() < len) out.append(len - out.size(), pad);
  return IString(std::move(out));
}

static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

IString& IString::strip() { return stripLeading().stripTrailing(); }

IString& IString::stripLeading() {
  size_t i = 0;
  while (i < s_.size() && IsBlank(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}

IString& IString::stripTrailing() {
  size_t n = s_.size();
  while (n > 0 && IsBlank(s_[n - 1])) --n;
  s_.resize(n);
  return *this;
}

IString& IString::upperCase() {
  // The cast matters: toupper is undefined for negative values, which a byte above 127 has where
  // char is signed.
  for (char& c : s_) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return *this;
}

IString& IString::lowerCase() {
  for (char& c : s_) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return *this;
}

IString& IString::insert(const IString& what, unsigned afterPos) {
  // afterPos counts the characters left in front, so 0 inserts at the start; inserting "X" after 4
  // into "ab" first pads to four characters and gives "ab  X".
  if (afterPos > s_.size()) s_.append(afterPos - s_.size(), ' ');
  s_.insert(afterPos, what.s_);
  return *this;
}

IString& IString::remove(unsigned startPos, unsigned count) {
  if (startPos == 0) startPos = 1;
  if (startPos <= s_.size()) s_.erase(startPos - 1, count);
  return *this;
}

IString& IString::overlayWith(const IString& what, unsigned startPos) {
  if (startPos == 0) startPos = 1;
  size_t at = startPos - 1;
  if (s_.size() < at + what.s_.size()) s_.resize(at + what.s_.size(), ' ');
  s_.replace(at, what.s_.size(), what.s_);
  return *this;
}

IString& IString::change(const IString& from, const IString& to) {
  if (from.s_.empty()) return *this;
  std::string out;
  size_t p = 0;
  // Searches the old text only, so replacements are not scanned again: changing "a" to "aa" ends,
  // and turns "aba" into "aabaa".
  for (size_t q; (q = s_.find(from.s_, p)) != std::string::npos; p = q + from.s_.size())
    out += s_.substr(p, q - p) + to.s_;
  out += s_.substr(p);
  s_.swap(out);
  return *this;
}

bool IString::isDigits() const {
  if (s_.empty()) return false;
  for (char c : s_)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Conversion stops at the first character that does not fit: "12ab" gives 12, "ab" gives 0.
long IString::asInt() const { return std::strtol(s_.c_str(), nullptr, 10); }
unsigned long IString::asUnsigned() const { return std::strtoul(s_.c_str(), nullptr, 10); }
double IString::asDouble() const { return std::strtod(s_.c_str(), nullptr); }
