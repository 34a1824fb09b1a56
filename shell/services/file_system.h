// The program's small file and directory services: directory names, directory checks, the
// current drive and directory, finding files by a pattern, the selection-list files, file
// sizes and deletion.
#pragma once

#include <cstdio>

#include "platform/iclui.h"
#include "platform/os2.h"

class FileSystem {
 public:
  FileSystem();
  ~FileSystem();

  // The characters before the last separator ('\' or '/'), one in the first two positions not
  // counting; empty when there is none.
  static IString DirectoryNameOf(const char* path);
  IBase::Boolean ValidDirectoryName(IString path);
  void SaveCurrentDrive();
  void SaveCurrentDirectory();
  LONG SetCurrentPathTo(IString path);
  LONG RestoreToPreviousPath();
  // The current drive and its current directory as one path, "C:\dir" (SetCurrentPathTo's
  // saved values are left alone): where a change to an empty path leaves the process.
  IString CurrentPathOf() const;
  // The first or next regular file matching a pattern (without regard to case); an empty string
  // when no more match. Each instance has its own search.
  IString FindFirstFileMatching(const char* pattern);
  IString FindNextFileMatching();
  IBase::Boolean GenerateUniqueFileExtension(IString& name);
  // Creates the next selection-list file "SELECTED.nnn" in the saved-output directory; its
  // path, or "Error creating output list file" (the stream left unchanged).
  IString AllocateSelectionListFile(FILE** stream);
  void AddRecordToFile(FILE* stream, const char* record);
  void CloseFile(FILE* stream);
  void DeleteThisFile(const char* path);
  LONG FileSize(const char* path);

 private:
  ULONG ulFileCount = 1;
  char szLineEnd[3];
  ULONG ulDriveMap = 0;
  ULONG ulSavedDrive = 3;
  ULONG ulTargetDrive = 3;
  char szSavedDirectory[250] = {};
  ULONG ulSavedDirectoryLength = 250;
  HDIR hdirFind = HDIR_CREATE;
  bool fFinding = false;
};
