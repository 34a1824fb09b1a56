// The graphics interface: device contexts and their capabilities, presentation spaces,
// bitmaps, logical colour tables and palettes, blits, drawing primitives and text.
//
// Names and numbers follow Presentation Manager where the program relies on them. Named
// colours (CLR_*, SYSCLR_*) carry layer values outside 0..255, so they never collide with raw
// colour indices; colour words 0x01RRGGBB are RGB.
#pragma once

#include "platform/base/geometry.h"
#include "platform/base/types.h"

// ---------------------------------------------------------------------------------------------
// Results

inline constexpr LONG GPI_ERROR = 0;
inline constexpr LONG GPI_OK = 1;
inline constexpr LONG GPI_HITS = 2;
inline constexpr LONG GPI_ALTERROR = -1;

inline constexpr LONG DEV_ERROR = 0;
inline constexpr LONG DEV_OK = 1;

using HMF = LHANDLE;
inline const HBITMAP HBM_ERROR = static_cast<HBITMAP>(-1);
inline const HPAL PAL_ERROR = static_cast<HPAL>(-1);
inline const HDC HDC_ERROR = static_cast<HDC>(-1);

// ---------------------------------------------------------------------------------------------
// Device contexts

inline constexpr LONG OD_QUEUED = 2;
inline constexpr LONG OD_DIRECT = 5;
inline constexpr LONG OD_INFO = 6;
inline constexpr LONG OD_METAFILE = 7;
inline constexpr LONG OD_MEMORY = 8;

struct DRIVDATA;  // the spooler's driver data, defined by the print module
using PDRIVDATA = DRIVDATA*;

struct DEVOPENSTRUC {
  PSZ pszLogAddress;
  PSZ pszDriverName;
  PDRIVDATA pdriv;
  PSZ pszDataType;
  PSZ pszComment;
  PSZ pszQueueProcName;
  PSZ pszQueueProcParams;
  PSZ pszSpoolerParams;
  PSZ pszNetworkParams;
};
using PDEVOPENSTRUC = DEVOPENSTRUC*;
using PDEVOPENDATA = PSZ*;  // the fields above as an array; lCount says how many are given
using PSIZEL = SIZEL*;

// DevQueryCaps items.
inline constexpr LONG CAPS_FAMILY = 0;
inline constexpr LONG CAPS_IO_CAPS = 1;
inline constexpr LONG CAPS_TECHNOLOGY = 2;
inline constexpr LONG CAPS_DRIVER_VERSION = 3;
inline constexpr LONG CAPS_HEIGHT = 4;
inline constexpr LONG CAPS_WIDTH = 5;
inline constexpr LONG CAPS_HEIGHT_IN_CHARS = 6;
inline constexpr LONG CAPS_WIDTH_IN_CHARS = 7;
inline constexpr LONG CAPS_VERTICAL_RESOLUTION = 8;    // pels per metre
inline constexpr LONG CAPS_HORIZONTAL_RESOLUTION = 9;  // pels per metre
inline constexpr LONG CAPS_CHAR_HEIGHT = 10;
inline constexpr LONG CAPS_CHAR_WIDTH = 11;
inline constexpr LONG CAPS_SMALL_CHAR_HEIGHT = 12;
inline constexpr LONG CAPS_SMALL_CHAR_WIDTH = 13;
inline constexpr LONG CAPS_COLORS = 14;
inline constexpr LONG CAPS_COLOR_PLANES = 15;
inline constexpr LONG CAPS_COLOR_BITCOUNT = 16;
inline constexpr LONG CAPS_COLOR_TABLE_SUPPORT = 17;
inline constexpr LONG CAPS_MOUSE_BUTTONS = 18;
inline constexpr LONG CAPS_FOREGROUND_MIX_SUPPORT = 19;
inline constexpr LONG CAPS_BACKGROUND_MIX_SUPPORT = 20;
inline constexpr LONG CAPS_VIO_LOADABLE_FONTS = 21;
inline constexpr LONG CAPS_WINDOW_BYTE_ALIGNMENT = 22;
inline constexpr LONG CAPS_BITMAP_FORMATS = 23;
inline constexpr LONG CAPS_RASTER_CAPS = 24;
inline constexpr LONG CAPS_MARKER_HEIGHT = 25;
inline constexpr LONG CAPS_MARKER_WIDTH = 26;
inline constexpr LONG CAPS_DEVICE_FONTS = 27;
inline constexpr LONG CAPS_GRAPHICS_SUBSET = 28;
inline constexpr LONG CAPS_GRAPHICS_VERSION = 29;
inline constexpr LONG CAPS_GRAPHICS_VECTOR_SUBSET = 30;
inline constexpr LONG CAPS_DEVICE_WINDOWING = 31;
inline constexpr LONG CAPS_ADDITIONAL_GRAPHICS = 32;
inline constexpr LONG CAPS_PHYS_COLORS = 33;
inline constexpr LONG CAPS_COLOR_INDEX = 34;
inline constexpr LONG CAPS_GRAPHICS_CHAR_WIDTH = 35;
inline constexpr LONG CAPS_GRAPHICS_CHAR_HEIGHT = 36;
inline constexpr LONG CAPS_HORIZONTAL_FONT_RES = 37;
inline constexpr LONG CAPS_VERTICAL_FONT_RES = 38;
inline constexpr LONG CAPS_DEVICE_FONT_SIM = 39;
inline constexpr LONG CAPS_LINEWIDTH_THICK = 40;
inline constexpr LONG CAPS_DEVICE_POLYSET_POINTS = 41;

inline constexpr LONG CAPS_TECH_RASTER_DISPLAY = 2;
inline constexpr LONG CAPS_TECH_RASTER_PRINTER = 3;
inline constexpr LONG CAPS_IO_SUPPORTS_IO = 4;

HDC DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PDEVOPENDATA pdopData, HDC hdcComp);
HMF DevCloseDC(HDC hdc);  // DEV_OK, or DEV_ERROR (stale, a window's DC, or a PS still associated)
BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray);
HDC WinOpenWindowDC(HWND hwnd);  // one DC per window; repeated calls give the same handle

// ---------------------------------------------------------------------------------------------
// Presentation spaces

inline constexpr ULONG PU_ARBITRARY = 0x0004;
inline constexpr ULONG PU_PELS = 0x0008;
inline constexpr ULONG PU_LOMETRIC = 0x000C;
inline constexpr ULONG PU_HIMETRIC = 0x0010;
inline constexpr ULONG PU_LOENGLISH = 0x0014;
inline constexpr ULONG PU_HIENGLISH = 0x0018;
inline constexpr ULONG PU_TWIPS = 0x001C;
inline constexpr ULONG GPIF_DEFAULT = 0x0000;
inline constexpr ULONG GPIF_LONG = 0x0100;
inline constexpr ULONG GPIT_NORMAL = 0x0000;
inline constexpr ULONG GPIT_MICRO = 0x1000;
inline constexpr ULONG GPIA_NOASSOC = 0x0000;
inline constexpr ULONG GPIA_ASSOC = 0x4000;

HPS GpiCreatePS(HAB hab, HDC hdc, PSIZEL psizlSize, ULONG flOptions);  // 0 on failure
BOOL GpiDestroyPS(HPS hps);  // deselects its bitmap and palette; window PSs belong to the desktop
BOOL GpiAssociate(HPS hps, HDC hdc);  // hdc 0 disassociates (and deselects the bitmap)
HDC GpiQueryDevice(HPS hps);          // 0 when not associated, HDC_ERROR for a stale PS
ULONG GpiQueryPS(HPS hps, PSIZEL psizlSize);  // the creation options, GPI_ERROR when stale
BOOL GpiQueryDeviceBitmapFormats(HPS hps, LONG lCount, PLONG alArray);

// ---------------------------------------------------------------------------------------------
// Bitmaps

#pragma pack(push, 1)
struct BITMAPINFOHEADER2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  ULONG ulCompression;
  ULONG cbImage;
  ULONG cxResolution;
  ULONG cyResolution;
  ULONG cclrUsed;
  ULONG cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  ULONG cSize1;
  ULONG cSize2;
  ULONG ulColorEncoding;
  ULONG ulIdentifier;
};
static_assert(sizeof(BITMAPINFOHEADER2) == 64, "the 64-byte form the program fills field by field");

struct RGB2 {
  BYTE bBlue;
  BYTE bGreen;
  BYTE bRed;
  BYTE fcOptions;
};
static_assert(sizeof(RGB2) == 4);

// The colour table starts cbFix bytes into the block, as in PM; with cbFix 64 that is argbColor.
struct BITMAPINFO2 {
  ULONG cbFix;
  ULONG cx;
  ULONG cy;
  USHORT cPlanes;
  USHORT cBitCount;
  ULONG ulCompression;
  ULONG cbImage;
  ULONG cxResolution;
  ULONG cyResolution;
  ULONG cclrUsed;
  ULONG cclrImportant;
  USHORT usUnits;
  USHORT usReserved;
  USHORT usRecording;
  USHORT usRendering;
  ULONG cSize1;
  ULONG cSize2;
  ULONG ulColorEncoding;
  ULONG ulIdentifier;
  RGB2 argbColor[256];
};
static_assert(sizeof(BITMAPINFO2) == 64 + 256 * 4);
#pragma pack(pop)

using PBITMAPINFOHEADER2 = BITMAPINFOHEADER2*;
using PBITMAPINFO2 = BITMAPINFO2*;
using PRGB2 = RGB2*;

inline constexpr ULONG CBM_INIT = 0x0004;
inline constexpr ULONG BCA_UNCOMP = 0;

// Formats: 1, 8 or 24 bits per pel in one plane; rows bottom-up, each padded to 4 bytes;
// 24-bit pels are blue, green, red. At most 64 Mpel.
HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* pbmpNew, ULONG flOptions, const BYTE* pbInitData,
                        const BITMAPINFO2* pbmiInfoTable);
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm);  // the previous bitmap (or 0), HBM_ERROR on failure
LONG GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, const BYTE* pbBuffer, const BITMAPINFO2* pbmiInfo);
// The colour table written into pbmiInfo (and used for 24-bit data) is the PS's current one.
LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, BITMAPINFO2* pbmiInfo);
BOOL GpiDeleteBitmap(HBITMAP hbm);  // FALSE while selected in a PS
BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, BITMAPINFOHEADER2* pbmp);  // fills pbmp->cbFix bytes

// ---------------------------------------------------------------------------------------------
// Colours

// Named colours. PM's CLR_BACKGROUND..CLR_PALEGRAY are 0..15; here they sit below -100 so that
// 0..255 always means a raw index.
inline constexpr LONG CLR_FALSE = -5;
inline constexpr LONG CLR_TRUE = -4;
inline constexpr LONG CLR_DEFAULT = -3;
inline constexpr LONG CLR_WHITE = -2;
inline constexpr LONG CLR_BLACK = -1;
inline constexpr LONG CLR_BACKGROUND = -100;
inline constexpr LONG CLR_BLUE = -101;
inline constexpr LONG CLR_RED = -102;
inline constexpr LONG CLR_PINK = -103;
inline constexpr LONG CLR_GREEN = -104;
inline constexpr LONG CLR_CYAN = -105;
inline constexpr LONG CLR_YELLOW = -106;
inline constexpr LONG CLR_NEUTRAL = -107;
inline constexpr LONG CLR_DARKGRAY = -108;
inline constexpr LONG CLR_DARKBLUE = -109;
inline constexpr LONG CLR_DARKRED = -110;
inline constexpr LONG CLR_DARKPINK = -111;
inline constexpr LONG CLR_DARKGREEN = -112;
inline constexpr LONG CLR_DARKCYAN = -113;
inline constexpr LONG CLR_BROWN = -114;
inline constexpr LONG CLR_PALEGRAY = -115;

// System colours keep PM's values (-50..-10).
inline constexpr LONG SYSCLR_SHADOWHILITEBGND = -50;
inline constexpr LONG SYSCLR_SHADOWHILITEFGND = -49;
inline constexpr LONG SYSCLR_SHADOWTEXT = -48;
inline constexpr LONG SYSCLR_ENTRYFIELD = -47;
inline constexpr LONG SYSCLR_MENUDISABLEDTEXT = -46;
inline constexpr LONG SYSCLR_MENUHILITE = -45;
inline constexpr LONG SYSCLR_MENUHILITEBGND = -44;
inline constexpr LONG SYSCLR_PAGEBACKGROUND = -43;
inline constexpr LONG SYSCLR_FIELDBACKGROUND = -42;
inline constexpr LONG SYSCLR_BUTTONLIGHT = -41;
inline constexpr LONG SYSCLR_BUTTONMIDDLE = -40;
inline constexpr LONG SYSCLR_BUTTONDARK = -39;
inline constexpr LONG SYSCLR_BUTTONDEFAULT = -38;
inline constexpr LONG SYSCLR_TITLEBOTTOM = -37;
inline constexpr LONG SYSCLR_SHADOW = -36;
inline constexpr LONG SYSCLR_ICONTEXT = -35;
inline constexpr LONG SYSCLR_DIALOGBACKGROUND = -34;
inline constexpr LONG SYSCLR_HILITEFOREGROUND = -33;
inline constexpr LONG SYSCLR_HILITEBACKGROUND = -32;
inline constexpr LONG SYSCLR_INACTIVETITLETEXTBGND = -31;
inline constexpr LONG SYSCLR_ACTIVETITLETEXTBGND = -30;
inline constexpr LONG SYSCLR_INACTIVETITLETEXT = -29;
inline constexpr LONG SYSCLR_ACTIVETITLETEXT = -28;
inline constexpr LONG SYSCLR_OUTPUTTEXT = -27;
inline constexpr LONG SYSCLR_WINDOWSTATICTEXT = -26;
inline constexpr LONG SYSCLR_SCROLLBAR = -25;
inline constexpr LONG SYSCLR_BACKGROUND = -24;
inline constexpr LONG SYSCLR_ACTIVETITLE = -23;
inline constexpr LONG SYSCLR_INACTIVETITLE = -22;
inline constexpr LONG SYSCLR_MENU = -21;
inline constexpr LONG SYSCLR_WINDOW = -20;
inline constexpr LONG SYSCLR_WINDOWFRAME = -19;
inline constexpr LONG SYSCLR_MENUTEXT = -18;
inline constexpr LONG SYSCLR_WINDOWTEXT = -17;
inline constexpr LONG SYSCLR_TITLETEXT = -16;
inline constexpr LONG SYSCLR_ACTIVEBORDER = -15;
inline constexpr LONG SYSCLR_INACTIVEBORDER = -14;
inline constexpr LONG SYSCLR_APPWORKSPACE = -13;
inline constexpr LONG SYSCLR_HELPBACKGROUND = -12;
inline constexpr LONG SYSCLR_HELPTEXT = -11;
inline constexpr LONG SYSCLR_HELPHILITE = -10;

// The colour word flag of RGB values (PC_RESERVED in logical colour tables and palettes).
inline constexpr LONG PC_RESERVED = 0x01;

inline constexpr ULONG LCOL_RESET = 0x0001;
inline constexpr ULONG LCOL_REALIZABLE = 0x0002;
inline constexpr ULONG LCOL_PURECOLOR = 0x0004;
inline constexpr LONG LCOLF_DEFAULT = 0;    // with LCOL_RESET: remove the logical colour table
inline constexpr LONG LCOLF_INDRGB = 1;     // pairs {index, colour word}
inline constexpr LONG LCOLF_CONSECRGB = 2;  // colour words for lStart, lStart + 1, ...

// lCount counts LONGs (two per pair with LCOLF_INDRGB); colour words keep their low 24 bits.
BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, const LONG* alTable);
HPAL GpiCreatePalette(HAB hab, ULONG flOptions, ULONG ulFormat, ULONG ulCount, const ULONG* aulTable);
HPAL GpiSelectPalette(HPS hps, HPAL hpal);  // the previous palette (or 0), PAL_ERROR on failure
BOOL GpiDeletePalette(HPAL hpal);           // FALSE while selected in a PS
// The entries of the PS's current table (also in *pcclr); invalidates nothing. GPI_ALTERROR when stale.
LONG WinRealizePalette(HWND hwnd, HPS hps, PULONG pcclr);
LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColor);       // 0x00RRGGBB or GPI_ALTERROR
LONG GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor);  // nearest index or GPI_ALTERROR

// ---------------------------------------------------------------------------------------------
// Blits

inline constexpr LONG ROP_SRCCOPY = 0x00CC;
inline constexpr LONG ROP_PATCOPY = 0x00F0;
inline constexpr LONG ROP_DSTINVERT = 0x0055;
inline constexpr ULONG BBO_OR = 0;
inline constexpr ULONG BBO_AND = 1;
inline constexpr ULONG BBO_IGNORE = 2;

// Points in device coordinates: target lower-left, target upper-right (exclusive), source
// lower-left and, with four points, source upper-right (exclusive): a stretch by pel
// replication. ROP_PATCOPY and ROP_DSTINVERT need only the two target points.
LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, const POINTL* aptlPoints, LONG lRop, ULONG flOptions);
// The target points in the target's page units; hbmSource must not be selected in any PS.
LONG GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, const POINTL* aptlPoints, LONG lRop,
                 ULONG flOptions);

// ---------------------------------------------------------------------------------------------
// Attributes and drawing (page units; clipped, safe for any coordinates)

inline constexpr LONG FM_DEFAULT = 0;
inline constexpr LONG FM_OVERPAINT = 2;
inline constexpr LONG FM_LEAVEALONE = 5;
inline constexpr LONG BM_DEFAULT = 0;
inline constexpr LONG BM_OVERPAINT = 2;
inline constexpr LONG BM_LEAVEALONE = 5;

inline constexpr LONG LINETYPE_DEFAULT = 0;  // solid
inline constexpr LONG LINETYPE_DOT = 1;
inline constexpr LONG LINETYPE_SHORTDASH = 2;
inline constexpr LONG LINETYPE_DASHDOT = 3;
inline constexpr LONG LINETYPE_DOUBLEDOT = 4;
inline constexpr LONG LINETYPE_LONGDASH = 5;
inline constexpr LONG LINETYPE_DASHDOUBLEDOT = 6;
inline constexpr LONG LINETYPE_SOLID = 7;
inline constexpr LONG LINETYPE_INVISIBLE = 8;
inline constexpr LONG LINETYPE_ALTERNATE = 9;

inline constexpr LONG DRO_FILL = 1;
inline constexpr LONG DRO_OUTLINE = 2;
inline constexpr LONG DRO_OUTLINEFILL = 3;

BOOL GpiSetColor(HPS hps, LONG lColor);
BOOL GpiSetBackColor(HPS hps, LONG lColor);
BOOL GpiSetMix(HPS hps, LONG lMixMode);
BOOL GpiSetBackMix(HPS hps, LONG lMixMode);
BOOL GpiSetLineType(HPS hps, LONG lLineType);
BOOL GpiMove(HPS hps, const POINTL* pptlPoint);
BOOL GpiSetCurrentPosition(HPS hps, const POINTL* pptlPoint);
BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint);
LONG GpiLine(HPS hps, const POINTL* pptlEndPoint);  // both end points drawn
LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptlPoint, LONG lHRound, LONG lVRound);  // inclusive
LONG GpiSetPel(HPS hps, const POINTL* pptlPoint);
LONG GpiQueryPel(HPS hps, const POINTL* pptlPoint);  // index, or RGB on RGB surfaces; GPI_ALTERROR outside
BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor);  // xRight and yTop exclusive

// ---------------------------------------------------------------------------------------------
// Text: one system font. Characters are bytes (ISO 8859-1).

inline constexpr int FACESIZE = 32;

struct FONTMETRICS {
  CHAR szFamilyname[FACESIZE];
  CHAR szFacename[FACESIZE];
  USHORT idRegistry;
  USHORT usCodePage;
  LONG lEmHeight;
  LONG lXHeight;
  LONG lMaxAscender;
  LONG lMaxDescender;
  LONG lLowerCaseAscent;
  LONG lLowerCaseDescent;
  LONG lInternalLeading;
  LONG lExternalLeading;
  LONG lAveCharWidth;
  LONG lMaxCharInc;
  LONG lEmInc;
  LONG lMaxBaselineExt;
  SHORT sCharSlope;
  SHORT sInlineDir;
  SHORT sCharRot;
  USHORT usWeightClass;
  USHORT usWidthClass;
  SHORT sXDeviceRes;
  SHORT sYDeviceRes;
  SHORT sFirstChar;
  SHORT sLastChar;
  SHORT sDefaultChar;
  SHORT sBreakChar;
  SHORT sNominalPointSize;
  SHORT sMinimumPointSize;
  SHORT sMaximumPointSize;
  USHORT fsType;
  USHORT fsDefn;
  USHORT fsSelection;
  USHORT fsCapabilities;
  LONG lSubscriptXSize;
  LONG lSubscriptYSize;
  LONG lSubscriptXOffset;
  LONG lSubscriptYOffset;
  LONG lSuperscriptXSize;
  LONG lSuperscriptYSize;
  LONG lSuperscriptXOffset;
  LONG lSuperscriptYOffset;
  LONG lUnderscoreSize;
  LONG lUnderscorePosition;
  LONG lStrikeoutSize;
  LONG lStrikeoutPosition;
  SHORT sKerningPairs;
  SHORT sFamilyClass;
  LONG lMatch;
  LONG FamilyNameAtom;
  LONG FaceNameAtom;
};
using PFONTMETRICS = FONTMETRICS*;

// The string starts on the baseline at the current position, which moves to its end.
LONG GpiCharString(HPS hps, LONG lCount, PCSZ pchString);
LONG GpiCharStringAt(HPS hps, const POINTL* pptlPoint, LONG lCount, PCSZ pchString);
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, PFONTMETRICS pfmMetrics);

inline constexpr ULONG DT_LEFT = 0x0000;
inline constexpr ULONG DT_QUERYEXTENT = 0x0002;
inline constexpr ULONG DT_UNDERSCORE = 0x0010;
inline constexpr ULONG DT_CENTER = 0x0100;
inline constexpr ULONG DT_RIGHT = 0x0200;
inline constexpr ULONG DT_TOP = 0x0000;
inline constexpr ULONG DT_VCENTER = 0x0400;
inline constexpr ULONG DT_BOTTOM = 0x0800;
inline constexpr ULONG DT_MNEMONIC = 0x2000;
inline constexpr ULONG DT_WORDBREAK = 0x4000;
inline constexpr ULONG DT_ERASERECT = 0x8000;

// One line of text in a rectangle, clipped to it; the line ends at the first line feed or
// carriage return. cchText -1 means up to the terminating zero. Colours as for GpiSetColor.
// DT_MNEMONIC underlines the character after '~' ("~~" shows one '~'). DT_WORDBREAK draws only
// the whole words that fit. DT_QUERYEXTENT draws nothing and sets *prcl to the text's box.
// Returns the characters consumed, the line end included, so a caller can loop over lines.
LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, RECTL* prcl, LONG clrFore, LONG clrBack, ULONG flCmd);
