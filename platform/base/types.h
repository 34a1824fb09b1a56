// Fixed-width types, parameter packing and the error codes of the platform's C interface.
//
// LONG and ULONG are 32-bit on every build: records, colour maps and settings values that the
// program lays out by size rely on it. Message parameters and handles are pointer-sized, so
// pointers and handles travel in them unharmed.
#pragma once

#include <cstddef>
#include <cstdint>

using LONG = int32_t;
using ULONG = uint32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using BYTE = uint8_t;
using UCHAR = uint8_t;
using CHAR = char;
using BOOL = uint32_t;
using BOOL32 = uint32_t;
using APIRET = uint32_t;
using FIXED = int32_t;  // 16.16
using PSZ = char*;
using PCHAR = char*;
using PCH = char*;
using PCSZ = const char*;
using PVOID = void*;
using PLONG = LONG*;
using PULONG = ULONG*;
using PBYTE = BYTE*;

using MPARAM = uintptr_t;
using MRESULT = uintptr_t;

// Handles: slot index plus generation, never reused with the same generation; 0 is none.
using LHANDLE = uintptr_t;
using HWND = LHANDLE;
using HPS = LHANDLE;
using HDC = LHANDLE;
using HBITMAP = LHANDLE;
using HPAL = LHANDLE;
using HMTX = LHANDLE;
using HEV = LHANDLE;
using HMQ = LHANDLE;
using HAB = LHANDLE;
using HPOINTER = LHANDLE;
using HDIR = ULONG;
using HFILE = LHANDLE;
using TID = ULONG;
using PID = ULONG;

using PFNWP = MRESULT (*)(HWND, ULONG, MPARAM, MPARAM);

// BOOL is a 32-bit integer, so a value such as 2 passes a condition yet does not equal TRUE.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr LHANDLE NULLHANDLE = 0;

// Reserved window handles.
inline constexpr HWND HWND_DESKTOP = 1;
// The reserved handles are small non-zero numbers, so none of them can be mistaken for NULLHANDLE.
inline constexpr HWND HWND_OBJECT = 2;
inline constexpr HWND HWND_TOP = 3;
inline constexpr HWND HWND_BOTTOM = 4;

// Parameter helpers.
inline MPARAM MPFROMP(const void* p) { return reinterpret_cast<MPARAM>(p); }
// The step through uint32_t keeps a negative value from being sign-extended over a 64-bit
// parameter: -1 travels as 0xFFFFFFFF, and LONGFROMMP makes it -1 again. Bits above the low 32 are
// lost, so pointers must go through MPFROMP instead.
inline MPARAM MPFROMLONG(int64_t l) { return static_cast<MPARAM>(static_cast<uint32_t>(l)); }
inline MPARAM MPFROMHWND(HWND h) { return static_cast<MPARAM>(h); }
// Only 16 bits are kept: -1 travels as 0xFFFF.
inline MPARAM MPFROMSHORT(int s) { return static_cast<MPARAM>(static_cast<uint16_t>(s)); }
// s1 fills the low half and s2 the high half: (5, -1) packs to 0xFFFF0005. Each is cut to 16 bits
// first, or the sign bits of a negative s1 would overwrite s2; the widening to uint32_t keeps the
// shift out of a signed int's sign bit.
inline MPARAM MPFROM2SHORT(int s1, int s2) {
  return static_cast<MPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(s1)) |
                             (static_cast<uint32_t>(static_cast<uint16_t>(s2)) << 16));
}
inline MPARAM MPFROMCHAR(int c) { return static_cast<MPARAM>(static_cast<uint8_t>(c)); }
// Uses the parameter's full width, so it gives back exactly the pointer that MPFROMP packed.
inline void* PVOIDFROMMP(MPARAM m) { return reinterpret_cast<void*>(m); }
inline HWND HWNDFROMMP(MPARAM m) { return static_cast<HWND>(m); }
// Reads the low 32 bits as signed, whatever the upper half holds.
inline LONG LONGFROMMP(MPARAM m) { return static_cast<LONG>(static_cast<uint32_t>(m)); }
inline ULONG ULONGFROMMP(MPARAM m) { return static_cast<ULONG>(m); }
// The result is unsigned: a coordinate packed as -3 comes out as 65533, and the reader has to cast
// it to SHORT to get the sign back.
inline USHORT SHORT1FROMMP(MPARAM m) { return static_cast<USHORT>(m & 0xFFFF); }
inline USHORT SHORT2FROMMP(MPARAM m) { return static_cast<USHORT>((m >> 16) & 0xFFFF); }
// The bytes count from the low end: 0x44332211 gives 0x11, 0x22, 0x33 and 0x44 for CHAR1 to CHAR4.
inline UCHAR CHAR1FROMMP(MPARAM m) { return static_cast<UCHAR>(m & 0xFF); }
inline UCHAR CHAR2FROMMP(MPARAM m) { return static_cast<UCHAR>((m >> 8) & 0xFF); }
inline UCHAR CHAR3FROMMP(MPARAM m) { return static_cast<UCHAR>((m >> 16) & 0xFF); }
inline UCHAR CHAR4FROMMP(MPARAM m) { return static_cast<UCHAR>((m >> 24) & 0xFF); }
// Results follow the same rule as parameters: 32 bits without sign extension, so -1 is returned as
// 0xFFFFFFFF and LONGFROMMR restores it.
inline MRESULT MRFROMLONG(int64_t l) { return static_cast<MRESULT>(static_cast<uint32_t>(l)); }
inline MRESULT MRFROMP(const void* p) { return reinterpret_cast<MRESULT>(p); }
inline MRESULT MRFROMSHORT(int s) { return static_cast<MRESULT>(static_cast<uint16_t>(s)); }
inline LONG LONGFROMMR(MRESULT m) { return static_cast<LONG>(static_cast<uint32_t>(m)); }
inline USHORT SHORT1FROMMR(MRESULT m) { return static_cast<USHORT>(m & 0xFFFF); }

// Error codes of the control program (their OS/2 numbers).
inline constexpr APIRET NO_ERROR = 0;
inline constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
inline constexpr APIRET ERROR_PATH_NOT_FOUND = 3;
inline constexpr APIRET ERROR_ACCESS_DENIED = 5;
inline constexpr APIRET ERROR_INVALID_HANDLE = 6;
inline constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr APIRET ERROR_INVALID_DRIVE = 15;
inline constexpr APIRET ERROR_NO_MORE_FILES = 18;
inline constexpr APIRET ERROR_NOT_READY = 21;
inline constexpr APIRET ERROR_INVALID_PARAMETER = 87;
// DosSleep returns this when the sleeping thread has been asked to stop.
inline constexpr APIRET ERROR_INTERRUPT = 95;
inline constexpr APIRET ERROR_BUFFER_OVERFLOW = 111;
inline constexpr APIRET ERROR_MORE_DATA = 234;
inline constexpr APIRET ERROR_INVALID_THREADID = 309;
inline constexpr APIRET ERROR_DUPLICATE_NAME = 285;
inline constexpr APIRET ERROR_NOT_OWNER = 288;
inline constexpr APIRET ERROR_SEM_OWNER_DIED = 105;
inline constexpr APIRET ERROR_TIMEOUT = 640;
inline constexpr APIRET ERROR_INVALID_FREQUENCY = 395;
inline constexpr APIRET ERROR_SEM_BUSY = 301;
inline constexpr APIRET ERROR_TOO_MANY_SEM_REQUESTS = 298;
