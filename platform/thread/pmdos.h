// The control program's calls: threads, priorities, semaphores, the critical section, memory
// objects and the end of the process.
#pragma once

#include "platform/base/types.h"

using PFNTHREAD = void (*)(uintptr_t);
using PTID = TID*;

inline constexpr ULONG CREATE_READY = 0;
inline constexpr ULONG STACK_SPARSE = 2;

// Starts a program thread; the stack is at least 256 KiB whatever is asked.
APIRET DosCreateThread(PTID ptid, PFNTHREAD pfn, uintptr_t param, ULONG flag, ULONG cbStack);
inline constexpr ULONG DCWW_WAIT = 0;
inline constexpr ULONG DCWW_NOWAIT = 1;
// Waits for the thread (tid 0: any other program thread) to end, serving messages sent to the
// caller's windows meanwhile. ERROR_INVALID_THREADID when there is no such thread (left).
APIRET DosWaitThread(PTID ptid, ULONG option);
// A cooperative stop: the thread is asked to stop and WM_QUIT is posted to its queue; layer
// waits in it return ERROR_INTERRUPT. Returns at once.
APIRET DosKillThread(TID tid);

inline constexpr ULONG PRTYS_PROCESS = 0;
inline constexpr ULONG PRTYS_PROCESSTREE = 1;
inline constexpr ULONG PRTYS_THREAD = 2;
inline constexpr ULONG PRTYC_NOCHANGE = 0;
inline constexpr ULONG PRTYC_IDLETIME = 1;
inline constexpr ULONG PRTYC_REGULAR = 2;
inline constexpr ULONG PRTYC_TIMECRITICAL = 3;
inline constexpr ULONG PRTYC_FOREGROUNDSERVER = 4;
APIRET DosSetPriority(ULONG scope, ULONG ulClass, LONG delta, ULONG tid);

inline constexpr ULONG EXIT_THREAD = 0;
inline constexpr ULONG EXIT_PROCESS = 1;
// EXIT_PROCESS: flushes stdout and stderr, stops the backends and ends the process with rc at
// once; no static destructor runs under live threads.
[[noreturn]] void DosExit(ULONG action, ULONG result);

// Mutex semaphores. "\SEM32\..." names are system-wide: a second process gets
// ERROR_DUPLICATE_NAME. Recursive per owner thread.
inline constexpr ULONG SEM_IMMEDIATE_RETURN = 0;
inline constexpr ULONG SEM_INDEFINITE_WAIT = 0xFFFFFFFF;
inline constexpr ULONG DC_SEM_SHARED = 1;
APIRET DosCreateMutexSem(PCSZ pszName, HMTX* phmtx, ULONG flAttr, BOOL32 fState);
APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout);
APIRET DosReleaseMutexSem(HMTX hmtx);
APIRET DosCloseMutexSem(HMTX hmtx);

APIRET DosCreateEventSem(PCSZ pszName, HEV* phev, ULONG flAttr, BOOL32 fState);
APIRET DosPostEventSem(HEV hev);
APIRET DosResetEventSem(HEV hev, PULONG pulPostCt);
APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout);
APIRET DosCloseEventSem(HEV hev);

// One process-wide recursive lock; it does not suspend other threads.
APIRET DosEnterCritSec();
APIRET DosExitCritSec();

// Memory objects: reserved (PROT_NONE) or committed at once; DosSetMem commits.
inline constexpr ULONG PAG_READ = 0x0001;
inline constexpr ULONG PAG_WRITE = 0x0002;
inline constexpr ULONG PAG_EXECUTE = 0x0004;
inline constexpr ULONG PAG_GUARD = 0x0008;
inline constexpr ULONG PAG_COMMIT = 0x0010;
inline constexpr ULONG PAG_DECOMMIT = 0x0020;
inline constexpr ULONG OBJ_TILE = 0x0040;
inline constexpr ULONG PAG_DEFAULT = 0x0400;
APIRET DosAllocMem(PVOID* ppb, ULONG cb, ULONG flag);
APIRET DosSetMem(PVOID pb, ULONG cb, ULONG flag);
APIRET DosFreeMem(PVOID pb);

APIRET DosBeep(ULONG frequency, ULONG duration);
