// The control program's file calls, with the layer's path rules (platform/fs/path.h): '\' is
// '/', "X:" maps through the drive table, patterns and existing names match without regard to
// case.
#pragma once

#include "platform/base/types.h"

inline constexpr ULONG FIL_STANDARD = 1;

inline constexpr ULONG FILE_NORMAL = 0x0000;
inline constexpr ULONG FILE_READONLY = 0x0001;
inline constexpr ULONG FILE_HIDDEN = 0x0002;
inline constexpr ULONG FILE_SYSTEM = 0x0004;
inline constexpr ULONG FILE_DIRECTORY = 0x0010;
inline constexpr ULONG FILE_ARCHIVED = 0x0020;

inline constexpr HDIR HDIR_SYSTEM = 1;
inline constexpr HDIR HDIR_CREATE = 0xFFFFFFFF;

struct FDATE {
  USHORT value;
};
struct FTIME {
  USHORT value;
};

struct FILESTATUS3 {
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONG cbFile;       // clamped to 2^31 - 1
  ULONG cbFileAlloc;
  ULONG attrFile;
  int64_t cbFile64;   // the real size
};

struct FILEFINDBUF3 {
  ULONG oNextEntryOffset;
  FDATE fdateCreation;
  FTIME ftimeCreation;
  FDATE fdateLastAccess;
  FTIME ftimeLastAccess;
  FDATE fdateLastWrite;
  FTIME ftimeLastWrite;
  ULONG cbFile;
  ULONG cbFileAlloc;
  ULONG attrFile;
  UCHAR cchName;
  CHAR achName[256];
};

APIRET DosQueryPathInfo(PCSZ pszPath, ULONG ulInfoLevel, PVOID pInfoBuf, ULONG cbInfoBuf);

// Drives: 1 = A, 2 = B, 3 = C ... from the drive table; the current drive starts at C.
APIRET DosQueryCurrentDisk(PULONG pdisknum, PULONG plogical);
APIRET DosSetDefaultDisk(ULONG disknum);
// The current directory of a drive (0: the current one) below its root, without a leading
// separator; ERROR_BUFFER_OVERFLOW when it does not fit.
APIRET DosQueryCurrentDir(ULONG disknum, PCHAR pBuf, PULONG pcbBuf);
APIRET DosSetCurrentDir(PCSZ pszDir);

// Find: HDIR_SYSTEM is one handle per thread; HDIR_CREATE makes a new one. FILE_NORMAL finds
// regular files whose names do not start with "."; names only, sorted without regard to case.
APIRET DosFindFirst(PCSZ pszFileSpec, HDIR* phdir, ULONG flAttribute, PVOID pfindbuf, ULONG cbBuf, PULONG pcFileNames,
                    ULONG ulInfoLevel);
APIRET DosFindNext(HDIR hDir, PVOID pfindbuf, ULONG cbfindbuf, PULONG pcFilenames);
APIRET DosFindClose(HDIR hDir);

inline constexpr ULONG OPEN_ACTION_FAIL_IF_NEW = 0x0000;
inline constexpr ULONG OPEN_ACTION_OPEN_IF_EXISTS = 0x0001;
inline constexpr ULONG OPEN_ACCESS_READONLY = 0x0000;
inline constexpr ULONG OPEN_SHARE_DENYNONE = 0x0040;
inline constexpr ULONG OPEN_FLAGS_SEQUENTIAL = 0x0100;
APIRET DosOpen(PCSZ pszFileName, HFILE* pHf, PULONG pulAction, ULONG cbFile, ULONG ulAttribute, ULONG fsOpenFlags,
               ULONG fsOpenMode, PVOID peaop2);
APIRET DosQueryFileInfo(HFILE hf, ULONG ulInfoLevel, PVOID pInfo, ULONG cbInfoBuf);
APIRET DosClose(HFILE hFile);
APIRET DosDelete(PCSZ pszFile);

namespace pl::fs {
void ResetForSession();  // current drive C:, no open find handles or files
}
