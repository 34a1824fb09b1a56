// The label-value scan: the accept and reject results of the scan format "%s %c %d", its
// quirks included, without its overruns.
#include "formats/label_scan.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace {

TEST(LabelScan, ReadsAsWordCharacterNumber) {
  struct Row {
    const char* line;
    bool parses;
    LONG value;  // when it parses
  };
  // Expected values are what sscanf(line, "%s %c %d", ...) gives, except where noted.
  static const Row rows[] = {
      {"RECORD_BYTES                     = 836\r\n", true, 836},
      {"RECORD_BYTES = 836", true, 836},
      {" LINES                           = 800\r\n", true, 800},  // indented
      {"\tLINES\t=\t800", true, 800},
      {"KEY= 836", true, 36},      // "KEY=" is the word, '8' the sign character
      {"KEY=836", false, 0},       // one word, then nothing
      {"KEY =836", true, 836},     // the number follows the sign character at once
      {"KEY : 12", true, 12},      // any character stands for the "="
      {"KEY = -3", true, -3},
      {"KEY = +3", true, 3},
      {"KEY = 12abc", true, 12},   // the number ends at its first other character
      {"KEY = 0x10", true, 0},     // decimal only
      {"KEY = - 3", false, 0},     // a sign must touch its digits
      {"KEY = abc", false, 0},
      {"KEY =", false, 0},
      {"KEY", false, 0},
      {"", false, 0},
      {"   \r\n", false, 0},
      // Beyond the 32-bit range the scan format is undefined; here the nearest 32-bit value.
      {"KEY = 2147483647", true, 2147483647},
      {"KEY = 2147483648", true, 2147483647},
      {"KEY = 99999999999999999999999", true, 2147483647},
      {"KEY = -2147483648", true, -2147483647 - 1},
      {"KEY = -99999999999", true, -2147483647 - 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    LONG value = -12345;
    EXPECT_EQ(label_scan::ScanKeywordNumber(row.line, value), row.parses);
    EXPECT_EQ(value, row.parses ? row.value : -12345);  // a line that does not parse changes nothing
  }
}

// Against the library's own scan on many short lines (short enough that no number leaves the
// 32-bit range and no word its buffer): the same lines parse, to the same values.
TEST(LabelScan, AgreesWithTheScanFormatOnShortLines) {
  static const char alphabet[] = " \t\r\n=-+0123456789AEx\x01\x7f\x80\xff";
  std::mt19937 random(836);
  for (int n = 0; n < 50000; ++n) {
    std::string line;
    for (size_t length = random() % 10; line.size() < length;) line += alphabet[random() % (sizeof alphabet - 1)];
    char word[256];
    char sign;
    int expected = 0;
    bool libraryParses = std::sscanf(line.c_str(), "%255s %c %d", word, &sign, &expected) == 3;
    LONG value = -1;
    bool parses = label_scan::ScanKeywordNumber(line.c_str(), value);
    ASSERT_EQ(parses, libraryParses) << "[" << line << "]";
    if (parses) {
      ASSERT_EQ(value, expected) << "[" << line << "]";
    }
  }
}

TEST(LabelScan, LeadingPartOfAWord) {
  struct Row {
    const char* line;
    bool leading;
  };
  static const Row rows[] = {
      {"END", true},   {"END*", true},     {"EN", true},      {"", true},
      {"END\n", false},  // the line end belongs to the line
      {"END\r\n", false}, {"END_OBJECT\r\n", false}, {"END*X", false}, {"XEND", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(label_scan::IsLeadingPartOf(row.line, "END*"), row.leading);
  }
}

}  // namespace
