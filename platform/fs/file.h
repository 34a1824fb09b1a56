// The C run-time's file streams with the layer's path rules, and the faults tests inject into
// them (a full disk after n bytes, or a failing close).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace pl {

// fopen with the path rules: '\\' is '/', "X:" maps through the drive table, an existing file
// is found without regard to case when the exact name is missing, and creating a file replaces
// an existing case-insensitive match. Null (errno set) on failure, as fopen.
FILE* fopen(const char* path, const char* mode);

namespace fs {

int64_t FileSize64(const std::string& path);  // -1 when it does not exist or is no file
bool Exists(const std::string& path);         // anything at all
bool IsDirectory(const std::string& path);
bool Remove(const std::string& path);

// Writes a file through a temporary file beside it and a rename, so that a failed write never
// damages the file that was there. Commit() reports every failure, the final close included.
class AtomicFileWriter {
 public:
  explicit AtomicFileWriter(const std::string& path);
  ~AtomicFileWriter();  // discards an uncommitted temporary file
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  FILE* stream() const { return stream_; }  // null when the temporary file could not be made
  bool Commit();                             // flush, sync, close, rename; false on any failure
  void Discard();

 private:
  std::string target_, temp_;
  FILE* stream_ = nullptr;
};

}  // namespace fs

namespace fault {

// A write fault for files whose path contains `pathPart` (every file when empty): writes fail
// with ENOSPC once `failAfterBytes` bytes have gone to the file (-1: never), or the close
// fails. Streams opened while a fault is armed are affected.
struct WriteFault {
  std::string pathPart;
  int64_t failAfterBytes = -1;
  bool failAtClose = false;
};

void ArmWriteFault(const WriteFault& fault);
void ClearWriteFault();
bool WriteFaultArmed();
int WriteFaultsTriggered();

}  // namespace fault

}  // namespace pl
