// The C run-time's file streams with the layer's path rules, and the faults tests inject into
// them (a full disk after n bytes, or a failing close).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace pl {

// fopen with the path rules: '\\' is '/', "X:" maps through the drive table, an existing file
// is found without regard to case when the exact name is missing, and creating a file replaces
// an existing case-insensitive match. Null (errno set) on failure, as fopen. A mode that writes
// never follows a symbolic link at the name (ELOOP); "x" in it asks for a new file (EEXIST).
FILE* fopen(const char* path, const char* mode);

// fopen of a host path as it stands, for a name already resolved (as by path::ForCreateIn): no
// drive mapping and no case-insensitive lookup; links, "x" and injected faults as fopen.
FILE* OpenResolved(const std::string& hostPath, const char* mode);

// Opens a file that stands at a resolved host path for writing over it in place (and reading),
// keeping its bytes until they are written over: only a regular file of the effective user with
// no other link, reached without following a link, and only when the stream is a plain one of
// the file's own (no injected fault). Null otherwise; a caller then makes a new file. Writing
// over a file the file system already holds costs it far less than making one.
FILE* OpenForRewrite(const std::string& hostPath);
// Flushes the stream and cuts its file at the current position: what a rewrite left of the old
// contents past its end goes. False on any failure.
bool TruncateAtPosition(FILE* stream);

// Opens an existing file for binary reading (found as fopen finds it) only when it is a regular
// file: it is opened without blocking and checked before a byte is read, so that a FIFO, a
// device or a directory fails at once (null, errno EINVAL; ENOENT when there is nothing). A
// `maxBytes` of 0 or more also refuses a larger file (EFBIG).
FILE* OpenRegularFile(const char* path, int64_t maxBytes = -1);

namespace fs {

int64_t FileSize64(const std::string& path);  // -1 when it does not exist or is no file
bool Exists(const std::string& path);         // anything at all
bool IsDirectory(const std::string& path);
bool Remove(const std::string& path);            // the name; a link itself, not what it names

// A directory of this user's own that no one else can write into: a real directory (not a
// link), owned by the effective user, with no access for group or others.
bool IsPrivateDirectory(const std::string& hostPath);
// Makes a fresh directory `prefix` + six random characters inside `parent`, mode 0700, and
// checks it as IsPrivateDirectory does. False (errno set) when it cannot be made.
bool MakePrivateDirectory(const std::string& parent, const std::string& prefix, std::string& made);
// Removes a directory and everything in it, following no link. False when something stays.
bool RemoveTree(const std::string& hostPath);

// Writes a file through a temporary file beside it and a rename, so that a failed write never
// damages the file that was there. Commit() reports every failure, the final close included.
// The temporary file has no name while it is written (O_TMPFILE; where the file system cannot,
// a short one of its own): any valid name can be written, and a write killed midway leaves
// nothing, or at most a temporary file that RemoveInterruptedWrites clears.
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
  std::string target_, directory_, temp_;  // temp_: the named temporary file, if there is one
  FILE* stream_ = nullptr;
  int fd_ = -1;  // the stream's descriptor (an unnamed file is linked in through it)
};

// Removes the temporary files of writes that were killed midway in `directory` (those of the
// user's own; a start of the program does it before anything else is written there).
void RemoveInterruptedWrites(const std::string& directory);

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
