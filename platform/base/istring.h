// The class library's string: binary-safe text with 1-based positions (0 = not found).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/base/ibase.h"

// Holds its text in a std::string and converts implicitly from text, characters and numbers. NUL
// bytes inside the text count in size(), searches and comparisons, but a C function given c_str()
// stops at the first one.
class IString : public IBase {
 public:
  IString() = default;
  IString(const char* s) : s_(s ? s : "") {}
  // Takes n bytes, NULs included; a null pointer gives the empty string whatever n is.
  IString(const char* s, size_t n) : s_(s ? std::string(s, n) : std::string()) {}
  IString(const std::string& s) : s_(s) {}
  IString(std::string&& s) : s_(std::move(s)) {}
  IString(std::string_view s) : s_(s) {}
  // A char becomes text, but uint8_t promotes to int and is written as a number: 'A' gives "A",
  // uint8_t 65 gives "65".
  IString(char c) : s_(1, c) {}
  IString(int n) : s_(std::to_string(n)) {}
  IString(long n) : s_(std::to_string(n)) {}
  IString(long long n) : s_(std::to_string(n)) {}
  IString(unsigned n) : s_(std::to_string(n)) {}
  IString(unsigned long n) : s_(std::to_string(n)) {}
  IString(unsigned long long n) : s_(std::to_string(n)) {}
  IString(double d);

  // printf-style formatting.
  static IString format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  unsigned length() const { return static_cast<unsigned>(s_.size()); }
  size_t size() const { return s_.size(); }
  bool isEmpty() const { return s_.empty(); }
  bool isNull() const { return s_.empty(); }  // the empty string is the "null string"

  // 1-based search; 0 when not found.
  unsigned indexOf(const IString& what, unsigned startPos = 1) const;
  unsigned indexOf(char c, unsigned startPos = 1) const;
  unsigned lastIndexOf(const IString& what) const;
  unsigned lastIndexOf(char c) const;
  unsigned occurrencesOf(const IString& what) const;
  // False for an empty what, since indexOf reports 0 for it.
  bool includes(const IString& what) const { return indexOf(what) != 0; }

  // Copies; positions are 1-based, lengths are cut to what exists.
  IString subString(unsigned startPos) const;
  // Unlike the form without a length, this one pads a short result up to len.
  IString subString(unsigned startPos, unsigned len, char pad = ' ') const;
  IString& strip();
  IString& stripLeading();
  IString& stripTrailing();
  IString& upperCase();
  IString& lowerCase();
  // Works on a copy, so the argument keeps its blanks; the member strip() changes its own object.
  static IString stripBlanks(const IString& s) { IString t(s); return t.strip(); }
  static IString upperCase(const IString& s) { IString t(s); return t.upperCase(); }

  IString& insert(const IString& what, unsigned afterPos);
  IString& remove(unsigned startPos, unsigned count);
  IString& overlayWith(const IString& what, unsigned startPos = 1);
  IString& change(const IString& from, const IString& to);

  // False for the empty string, and for "-5" or "1.5", as each character must be a digit.
  bool isDigits() const;
  long asInt() const;
  unsigned long asUnsigned() const;
  double asDouble() const;

  IString& operator+=(const IString& o) { s_ += o.s_; return *this; }
  friend IString operator+(const IString& a, const IString& b) { return IString(a.s_ + b.s_); }
  friend IString operator+(const IString& a, const char* b) { return IString(a.s_ + (b ? b : "")); }
  friend IString operator+(const char* a, const IString& b) { return IString((a ? a : "") + b.s_); }
  bool operator==(const IString& o) const { return s_ == o.s_; }
  bool operator==(const char* o) const { return s_ == (o ? o : ""); }
  // Orders by unsigned byte value, not by locale: "Z" comes before "a".
  bool operator<(const IString& o) const { return s_ < o.s_; }
  // pos1 must be from 1 to size() and is not checked; 0 would wrap round to a huge index.
  char& operator[](unsigned pos1) { return s_[pos1 - 1]; }  // 1-based, as the library's
  char operator[](unsigned pos1) const { return s_[pos1 - 1]; }

  operator const char*() const { return s_.c_str(); }
  // Gives write access to the string's own buffer: writes must stay within size(), and the pointer
  // is good only until the text is next resized or reassigned.
  operator char*() { return s_.data(); }
  const char* c_str() const { return s_.c_str(); }
  const std::string& str() const { return s_; }
  std::string& str() { return s_; }

 private:
  std::string s_;
};
