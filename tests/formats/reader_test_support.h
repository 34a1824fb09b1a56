// What the reader tests share: a program thread with the buffer pool the readers take their
// file buffer from, files made from text and bytes, and the label text read back as records.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "formats/teleres.h"
#include "shell/services/memmgr.h"
#include "support/session.h"
#include "support/temp_dir.h"

namespace reader_test {

inline std::string VoyagerFile(const std::string& name) { return std::string(TAVENO_DATA_DIR) + "/voyager/" + name; }

// Runs `body` on a program thread (the pool is an object window) with the program's pool in
// `pMemoryManager`; returns what the program wrote to stderr.
inline std::string WithBufferPool(const std::function<void()>& body, pl::testdrv::Options options = {}) {
  auto driver = test::StartSession(
      [&] {
        MemoryManager pool(nullptr);
        pMemoryManager = &pool;
        struct Reset {
          ~Reset() { pMemoryManager = nullptr; }
        } reset;
        body();
        return 0;
      },
      options);
  driver->WaitForExit();
  return driver->Stderr();
}

struct FileCloser {
  void operator()(FILE* file) const {
    if (file) std::fclose(file);
  }
};
using File = std::unique_ptr<FILE, FileCloser>;

inline File OpenForReading(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

// Label lines joined with the line end given.
inline std::string Lines(const std::vector<std::string>& lines, const std::string& lineEnd = "\r\n") {
  std::string text;
  for (const std::string& line : lines) text += line + lineEnd;
  return text;
}

// A label text's records, each without its line feed; an empty vector when the text is not
// made of whole records.
inline std::vector<std::string> LabelRecords(const char* labelText) {
  std::string text(labelText);
  std::vector<std::string> records;
  if (text.size() % LABEL_RECORD_LENGTH != 0) return records;
  for (size_t at = 0; at < text.size(); at += LABEL_RECORD_LENGTH) {
    if (text[at + LABEL_RECORD_LENGTH - 1] != '\n') return {};
    records.push_back(text.substr(at, LABEL_RECORD_LENGTH - 1));
  }
  return records;
}

// A label line as its record shows it: cut to 99 characters, blank-padded to 99.
inline std::string Record(std::string line) {
  line.resize(LABEL_RECORD_LENGTH - 1, ' ');
  return line;
}

// `count` records of `length` bytes, record r filled with the bytes (r * 7 + k) for k = 0...
inline std::string PatternRecords(int count, int length) {
  std::string bytes;
  for (int r = 0; r < count; ++r)
    for (int k = 0; k < length; ++k) bytes.push_back(static_cast<char>(r * 7 + k + 1));
  return bytes;
}

// The pixel buffer the row layout gives: rows of `rowBytes`, the pixels of record r (its bytes
// from `prefix` to `length - suffix`) at the start of row r, or of row rows - 1 - r when
// inverting; everything else 0.
struct Layout {
  int length, suffix, prefix, rowBytes, rows;
};
inline std::string ExpectedRows(const std::string& records, int recordCount, const Layout& layout, bool invert) {
  std::string buffer(static_cast<size_t>(layout.rowBytes) * static_cast<size_t>(layout.rows), '\0');
  for (int r = 0; r < recordCount && r < layout.rows; ++r) {
    size_t from = static_cast<size_t>(r) * static_cast<size_t>(layout.length) + static_cast<size_t>(layout.prefix);
    size_t pixels = static_cast<size_t>(layout.length - layout.suffix - layout.prefix);
    if (from >= records.size()) break;
    std::string row = records.substr(from, pixels);
    int at = invert ? layout.rows - 1 - r : r;
    buffer.replace(static_cast<size_t>(at) * static_cast<size_t>(layout.rowBytes), row.size(), row);
  }
  return buffer;
}

}  // namespace reader_test
