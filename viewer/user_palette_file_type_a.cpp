#include "viewer/user_palette_file_type_a.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "shell/services/taveno.h"

namespace {

constexpr int kHeaderReads = 999;
constexpr int kReadWidth = 254;

void SkipBlanks(const char*& p) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
}

// A decimal integer with an optional sign, after blanks; false when there are no digits or the
// value does not fit 32 bits.
bool ScanInteger(const char*& p, LONG& value) {
  SkipBlanks(p);
  const char* q = p;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*q))) return false;
  int64_t v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*q)); ++q) {
    v = v * 10 + (*q - '0');
    if (v > int64_t(INT32_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT32_MAX || v < INT32_MIN) return false;
  value = static_cast<LONG>(v);
  p = q;
  return true;
}

// "KEYWORD = value": a word, one non-blank character and an integer, separated by blanks (a
// word written together with its equals sign takes the whole of it, and yields nothing).
bool ScanKeywordValue(const char* line, LONG& value) {
  const char* p = line;
  SkipBlanks(p);
  if (!*p) return false;
  while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
  SkipBlanks(p);
  if (!*p) return false;
  ++p;
  return ScanInteger(p, value);
}

// The END line: the first "END" in it is followed by a blank, a line feed, a tab or the end.
bool IsEndLine(const char* line) {
  const char* end = std::strstr(line, "END");
  if (!end) return false;
  const char next = end[3];
  return next == ' ' || next == '\n' || next == '\t' || next == '\0';
}

}  // namespace

bool UserPaletteFileTypeA::ReadLine(FILE* file) {
  return std::fgets(szLine, kReadWidth + 1, file) != nullptr;
}

bool UserPaletteFileTypeA::PaletteFileIsValid(FILE* file) {
  int count = 0;
  for (int read = 0; read < kHeaderReads; ++read) {
    if (!ReadLine(file)) return false;
    LONG value = 0;
    if (std::strstr(szLine, "NJPL")) {
      ++count;
    } else if (std::strstr(szLine, "TABLE_ROWS")) {
      if (ScanKeywordValue(szLine, value) && value <= lColorCount) {
        lTableRows = value;
        ++count;
      }
    } else if (std::strstr(szLine, "ROW_COLUMNS")) {
      if (ScanKeywordValue(szLine, value) && value == 4) ++count;
    }
    if (count >= 3) return true;
  }
  return false;
}

LONG UserPaletteFileTypeA::LoadPalette(FILE* file, LONG* colorMap) {
  // The file must go on after the END line and after every row: a read that meets the end of
  // the file, a last row without its line feed too, rejects it.
  for (;;) {
    const bool got = ReadLine(file);
    if (std::ferror(file)) {
      std::fputs("1.file error on User Palette file during read", stderr);
      return RC_FILE_IO_ERROR;
    }
    if (!got || std::feof(file)) {
      std::fputs("1.early EOF on User Palette file", stderr);
      return RC_INVALID_FORMAT;
    }
    if (IsEndLine(szLine)) break;
  }
  for (LONG k = 0; k < lTableRows; ++k) {
    const bool got = ReadLine(file);
    if (std::ferror(file)) {
      std::fputs("2.file error on User Palette file during read", stderr);
      return RC_FILE_IO_ERROR;
    }
    if (!got || std::feof(file)) {
      std::fputs("2.early EOF on User Palette file", stderr);
      return RC_INVALID_FORMAT;
    }
    LONG row[4];
    const char* p = szLine;
    for (LONG& v : row)
      if (!ScanInteger(p, v)) return RC_INVALID_FORMAT;
    if (row[0] != k) return RC_INVALID_FORMAT;
    for (int c = 1; c < 4; ++c)
      if (row[c] < 0 || row[c] > 255) return RC_INVALID_FORMAT;
    colorMap[2 * k] = k;
    colorMap[2 * k + 1] = 0x01000000 + row[1] * 65536 + row[2] * 256 + row[3];
  }
  return 0;
}

LONG ReadUserPaletteFile(FILE* file, LONG colorCount, LONG* colorMap) {
  UserPaletteFileTypeA reader(colorCount);
  if (!reader.PaletteFileIsValid(file)) return RC_INVALID_FORMAT;
  if (std::fseek(file, 0, SEEK_SET) != 0) return RC_FILE_IO_ERROR;
  return reader.LoadPalette(file, colorMap);
}
