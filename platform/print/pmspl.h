// The spooler's C interface: print queues and their driver data, the forms a queue offers, the
// driver's job-properties dialog and the escapes that start, end and abandon a document.
//
// Queues: the built-in "PDF" queue (documents become PDF files in the layer's PDF directory)
// and the destinations of CUPS. Queued device contexts record what is drawn on their page; the
// document is rendered with cairo when it ends and handed to its queue.
#pragma once

#include "platform/base/types.h"
#include "platform/gpi/pmgpi.h"

using SPLERR = ULONG;
inline constexpr SPLERR NO_ERROR_SPL = 0;
inline constexpr SPLERR NERR_QNotFound = 2150;
inline constexpr SPLERR ERROR_INVALID_LEVEL = 124;

// The driver data of a queue: the layer's own content. The device name is "PDF" or the CUPS
// make-and-model cut to 31 characters; the job options are the media (full name) and the
// orientation.
struct DRIVDATA {
  LONG cb;          // bytes of the whole record
  LONG lVersion;    // kDriverDataVersion
  CHAR szDeviceName[32];
  CHAR szMedia[128];  // the full media name, empty: the queue's default
  LONG lOrientation;  // DRIVDATA_PORTRAIT or DRIVDATA_LANDSCAPE
};
inline constexpr LONG kDriverDataVersion = 1;
inline constexpr LONG DRIVDATA_PORTRAIT = 0;
inline constexpr LONG DRIVDATA_LANDSCAPE = 1;

inline constexpr USHORT PRQ3_TYPE_RAW = 0x0001;
inline constexpr USHORT PRQ3_TYPE_BYPASS = 0x0002;
inline constexpr USHORT PRQ3_TYPE_APPDEFAULT = 0x0004;

struct PRQINFO3 {
  PSZ pszName;        // whole: a CUPS queue name runs to 127 characters
  USHORT uPriority;
  USHORT uStartTime;
  USHORT uUntilTime;
  USHORT fsType;
  PSZ pszSepFile;
  PSZ pszPrProc;
  PSZ pszParms;
  PSZ pszComment;     // the description
  USHORT fsStatus;
  USHORT cJobs;
  PSZ pszPrinters;    // "printer[,printer...]"
  PSZ pszDriverName;  // "DRIVER.DEVICE"
  PDRIVDATA pDriverData;
};
using PPRQINFO3 = PRQINFO3*;

// Lists the queues (level 3) into pBuf: the PRQINFO3 entries first, their strings and driver
// data after them. A buffer too small gives ERROR_MORE_DATA with *pcbNeeded (and *pcTotal) set.
SPLERR SplEnumQueue(PSZ pszComputerName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcReturned, PULONG pcTotal,
                    PULONG pcbNeeded, PVOID pReserved);
// One queue by name, laid out as SplEnumQueue lays out an entry. NERR_QNotFound for an unknown
// name.
SPLERR SplQueryQueue(PSZ pszComputerName, PSZ pszQueueName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf,
                     PULONG pcbNeeded);

// Forms, in millimetres.
inline constexpr LONG HC_CURRENT = 0x0001;
inline constexpr LONG HC_SELECTABLE = 0x0002;
struct HCINFO {
  CHAR szFormname[32];
  LONG cx;
  LONG cy;
  LONG xLeftClip;
  LONG yBottomClip;
  LONG xRightClip;
  LONG yTopClip;
  LONG xPels;
  LONG yPels;
  LONG flAttributes;
};
using PHCINFO = HCINFO*;
inline constexpr LONG DQHC_ERROR = -1;
// The forms of an information or queued printer DC; lForms 0 asks for their number.
LONG DevQueryHardcopyCaps(HDC hdc, LONG lStartForm, LONG lForms, PHCINFO phciHcInfo);

// The driver's job-properties dialog (form and orientation), modal on the calling thread: edits
// *pDriv and gives DEV_OK on OK, DPDM_NONE on Cancel (the data unchanged). A null pDriv gives the size of the
// driver data.
inline constexpr ULONG DPDM_POSTJOBPROP = 0;
inline constexpr ULONG DPDM_CHANGEPROP = 1;
inline constexpr ULONG DPDM_QUERYJOBPROP = 2;
inline constexpr LONG DPDM_ERROR = -1;
inline constexpr LONG DPDM_NONE = 0;
LONG DevPostDeviceModes(HAB hab, PDRIVDATA pDriv, PCSZ pszDriverName, PCSZ pszDeviceName, PCSZ pszName,
                        ULONG flOptions);

inline constexpr LONG DEVESC_ERROR = -1;
inline constexpr LONG DEVESC_NOTIMPLEMENTED = 0;
inline constexpr LONG DEVESC_STARTDOC = 8150;
inline constexpr LONG DEVESC_ENDDOC = 8151;
inline constexpr LONG DEVESC_ABORTDOC = 8153;
inline constexpr LONG DEVESC_NEWFRAME = 16300;
// STARTDOC takes the document name (lInCount bytes, or up to its zero); ENDDOC renders the
// document and hands it to the queue: DEV_ERROR when that fails (logged). ABORTDOC discards it.
LONG DevEscape(HDC hdc, LONG lCode, LONG lInCount, PBYTE pbInData, PLONG plOutCount, PBYTE pbOutData);
