/*
 * Wraps the system's file calls with a little state kept between them. SetCurrentPathTo saves the
 * current drive and directory before it moves, and RestoreToPreviousPath goes back to them. The
 * two find methods share one search handle, so an object runs one search at a time. Selection
 * lists are opened by AllocateSelectionListFile, filled by AddRecordToFile and ended by CloseFile.
 */
#include "shell/services/file_system.h"

#include <cstring>
#include <string>

#include "platform/fs/file.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"

FileSystem::FileSystem() {
  IFUNCTRACE_DEVELOP();
  szLineEnd[0] = CARRIAGE_RETURN_CHAR;
  szLineEnd[1] = LINE_FEED_CHAR;
  szLineEnd[2] = 0;
}

FileSystem::~FileSystem() {
  if (fFinding) DosFindClose(hdirFind);
}

IString FileSystem::DirectoryNameOf(const char* path) {
  IFUNCTRACE_DEVELOP();
  if (!path) return IString();
  std::string p = path;
  // Searches backwards and stops at index 2, so a separator in the first two characters is not
  // considered. "C:\IMG\X.IMQ" gives "C:\IMG", and a bare file name gives an empty string.
  for (size_t i = p.size(); i-- > 2;)
    if (p[i] == '\\' || p[i] == '/') return IString(p.substr(0, i));
  return IString();
}

IBase::Boolean FileSystem::ValidDirectoryName(IString path) {
  IFUNCTRACE_DEVELOP();
  FILESTATUS3 status;
  return DosQueryPathInfo(path, FIL_STANDARD, &status, sizeof status) == NO_ERROR;
}

void FileSystem::SaveCurrentDrive() {
  IFUNCTRACE_DEVELOP();
  DosQueryCurrentDisk(&ulSavedDrive, &ulDriveMap);
}

void FileSystem::SaveCurrentDirectory() {
  IFUNCTRACE_DEVELOP();
  // The length is both input and output, so it is set to the full buffer size before each query.
  ulSavedDirectoryLength = sizeof szSavedDirectory;
  if (DosQueryCurrentDir(ulSavedDrive, szSavedDirectory, &ulSavedDirectoryLength) != NO_ERROR) szSavedDirectory[0] = 0;
}

LONG FileSystem::SetCurrentPathTo(IString path) {
  IFUNCTRACE_DEVELOP();
  // The drive comes first, since the directory query uses ulSavedDrive. There is one saved place:
  // a second call before the restore overwrites it.
  SaveCurrentDrive();
  SaveCurrentDirectory();
  // IString positions count from 1, with 0 for not found. For "D:\IMG" colon is 2, the drive is 68
  // - 64 = 4, and substr(2) leaves "\IMG".
  unsigned colon = path.indexOf(':');
  std::string dir = path.str();
  if (colon) {
    // The drive letter's code less 64: upper-case letters only name drives.
    ulTargetDrive = static_cast<ULONG>(static_cast<unsigned char>(dir[0]) - 64);
    dir = dir.substr(colon);
  } else {
    ulTargetDrive = ulSavedDrive;
  }
  // The drive is changed first because a directory without a drive letter applies to the default
  // drive.
  DosSetDefaultDisk(ulTargetDrive);
  DosSetCurrentDir(dir.c_str());
  return 0;
}

LONG FileSystem::RestoreToPreviousPath() {
  IFUNCTRACE_DEVELOP();
  DosSetDefaultDisk(ulSavedDrive);
  // The query returns the directory without its leading backslash; without adding it, the path
  // would be taken relative to the present directory. An empty saved directory becomes the root.
  std::string absolute = std::string("\\") + szSavedDirectory;
  DosSetCurrentDir(absolute.c_str());
  return 0;
}

IString FileSystem::CurrentPathOf() const {
  IFUNCTRACE_DEVELOP();
  ULONG drive = 3, map = 0;
  DosQueryCurrentDisk(&drive, &map);
  // A directory longer than the saved-directory field is still read whole.
  std::string directory(sizeof szSavedDirectory, '\0');
  ULONG length = static_cast<ULONG>(directory.size());
  APIRET rc = DosQueryCurrentDir(drive, directory.data(), &length);
  // On overflow the call has put the needed size in length, so the second try fits.
  if (rc == ERROR_BUFFER_OVERFLOW) {
    directory.assign(length, '\0');
    rc = DosQueryCurrentDir(drive, directory.data(), &length);
  }
  // Cuts the buffer at its terminating zero, dropping the unused tail; a failed query leaves the
  // drive's root.
  directory = rc == NO_ERROR ? directory.c_str() : "";
  // Drive numbers start at 1 for A, so 3 gives "C:\".
  return IString(std::string(1, static_cast<char>('A' + drive - 1)) + ":\\" + directory);
}

IString FileSystem::FindFirstFileMatching(const char* pattern) {
  IFUNCTRACE_DEVELOP();
  if (fFinding) DosFindClose(hdirFind);
  // Asks for a fresh handle; the field may still hold the previous search's.
  hdirFind = HDIR_CREATE;
  ulFileCount = 1;
  FILEFINDBUF3 found;
  if (DosFindFirst(pattern, &hdirFind, FILE_NORMAL, &found, sizeof found, &ulFileCount, FIL_STANDARD) != NO_ERROR) {
    DosFindClose(hdirFind);
    fFinding = false;
    return IString();
  }
  fFinding = true;
  return IString(found.achName, found.cchName);
}

IString FileSystem::FindNextFileMatching() {
  IFUNCTRACE_DEVELOP();
  // Once a search has run out, further calls return an empty name until a new one is started.
  if (!fFinding) return IString();
  ulFileCount = 1;
  FILEFINDBUF3 found;
  if (DosFindNext(hdirFind, &found, sizeof found, &ulFileCount) != NO_ERROR) {
    DosFindClose(hdirFind);
    fFinding = false;
    return IString();
  }
  return IString(found.achName, found.cchName);
}

IBase::Boolean FileSystem::GenerateUniqueFileExtension(IString& name) {
  IFUNCTRACE_DEVELOP();
  LONG n = pTavenoConfiguration->NextAvailableMarkedFileExtension();
  // The counter moves on before the file exists, so a number is used up even if the open then
  // fails.
  pTavenoConfiguration->SetNextAvailableMarked(n + 1);
  // Pads to at least three digits: 7 gives "007", 1000 gives "1000".
  name += IString::format("%03d", static_cast<int>(n));
  return true;
}

IString FileSystem::AllocateSelectionListFile(FILE** stream) {
  IFUNCTRACE_DEVELOP();
  // The path is built as a string, so a long saved-output directory cannot overrun a buffer.
  IString path = pTavenoConfiguration->SavedFileLocationOf() + "/" + "SELECTED.";
  GenerateUniqueFileExtension(path);
  // Binary mode writes the carriage return and line feed of szLineEnd unchanged.
  FILE* f = pl::fopen(path, "wb");
  if (!f) {
    std::fputs("Error opening output list file", stderr);
    // This returns a message in place of a path and leaves *stream untouched, so the caller should
    // set its stream to null beforehand to tell the cases apart.
    return "Error creating output list file";
  }
  *stream = f;
  return path;
}

void FileSystem::AddRecordToFile(FILE* stream, const char* record) {
  IFUNCTRACE_DEVELOP();
  if (!stream || !record) return;
  std::fputs(record, stream);
  std::fputs(szLineEnd, stream);
  // The error flag stays set on the stream, so after one failed write later records report it too.
  if (std::ferror(stream)) std::fputs("Error writing to output list file", stderr);
}

void FileSystem::CloseFile(FILE* stream) {
  IFUNCTRACE_DEVELOP();
  if (!stream) return;
  // What stdio still held is written at the close: a failure there is a failed write too.
  if (std::fclose(stream) != 0) std::fputs("Error writing to output list file", stderr);
}

void FileSystem::DeleteThisFile(const char* path) {
  IFUNCTRACE_DEVELOP();
  DosDelete(path);
}

LONG FileSystem::FileSize(const char* path) {
  IFUNCTRACE_DEVELOP();
  HFILE hf = 0;
  ULONG action = 0;
  // A missing file is not created, and -1 tells it from an empty file, whose size is 0.
  if (DosOpen(path, &hf, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
              OPEN_FLAGS_SEQUENTIAL | OPEN_SHARE_DENYNONE | OPEN_ACCESS_READONLY, nullptr) != NO_ERROR)
    return -1;
  FILESTATUS3 status;
  APIRET rc = DosQueryFileInfo(hf, FIL_STANDARD, &status, sizeof status);
  // Closed before the result is examined, so a failed query does not leak the handle.
  DosClose(hf);
  return rc == NO_ERROR ? static_cast<LONG>(status.cbFile) : -1;
}
