// The built-in PDF queue's output: each document becomes <dir>/<seq>-<document>.pdf with a
// .json sidecar that tells what the job asked for. The directory is PLATFORM_PDF_DIR, else
// "PDF" in the home directory. The document name comes from the program (an image's title), so
// it is made into a plain file name: no directories, no control characters, no leading dot.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/base/config.h"
#include "platform/print/spooler.h"

namespace pl::print {

namespace {

std::string PdfDirectory() {
  std::string dir = pl::config::Get().pdfDirectory;
  if (!dir.empty()) return dir;
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/PDF";
}

std::string SafeFileName(const std::string& name) {
  std::string out;
  for (unsigned char c : name) out += (c < 0x20 || c == '/' || c == '\\' || c == 0x7F) ? '_' : char(c);
  while (!out.empty() && out.front() == '.') out.erase(out.begin());
  if (out.empty()) out = "document";
  if (out.size() > 200) out.resize(200);
  return out;
}

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') out += '\\', out += char(c);
    else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else out += char(c);
  }
  return out + "\"";
}

bool WriteAll(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

// Writes a new file through a temporary beside it, so a reader never sees half a document.
bool WriteNew(const std::string& path, const std::string& data, std::string& error) {
  std::string temp = path + ".part";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot create " + temp + ": " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, data);
  ok = ::close(fd) == 0 && ok;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
  }
  return ok;
}

}  // namespace

bool WritePdfQueueFiles(const Document& document, const std::string& pdf, std::string& pdfPath, std::string& error) {
  std::string dir = PdfDirectory();
  if (::mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST) {
    error = "cannot make " + dir + ": " + std::strerror(errno);
    return false;
  }
  std::string base = SafeFileName(document.name);
  // The first sequence number whose files do not exist yet.
  for (int seq = 1; seq < 100000; ++seq) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%04d-", seq);
    std::string stem = dir + "/" + prefix + base;
    struct stat st;
    if (::lstat((stem + ".pdf").c_str(), &st) == 0 || ::lstat((stem + ".json").c_str(), &st) == 0) continue;
    std::string json = "{\n  \"queue\": " + JsonString(document.queue) + ",\n  \"document\": " +
                       JsonString(document.name) + ",\n  \"comment\": " + JsonString(document.comment) +
                       ",\n  \"copies\": " + std::to_string(document.copies) + ",\n  \"form\": " +
                       JsonString(document.form) + ",\n  \"media\": " + JsonString(document.media) +
                       ",\n  \"dataType\": " + JsonString(document.dataType) + ",\n  \"aborted\": false\n}\n";
    if (!WriteNew(stem + ".pdf", pdf, error)) return false;
    if (!WriteNew(stem + ".json", json, error)) {
      ::unlink((stem + ".pdf").c_str());
      return false;
    }
    pdfPath = stem + ".pdf";
    return true;
  }
  error = "no free file name in " + dir;
  return false;
}

}  // namespace pl::print
