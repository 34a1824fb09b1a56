// Control classes, styles and messages.
#pragma once

#include "platform/base/types.h"

// Class names (PM's numbered classes).
inline constexpr const char WC_FRAME[] = "#1";
inline constexpr const char WC_COMBOBOX[] = "#2";
inline constexpr const char WC_BUTTON[] = "#3";
inline constexpr const char WC_MENU[] = "#4";
inline constexpr const char WC_STATIC[] = "#5";
inline constexpr const char WC_ENTRYFIELD[] = "#6";
inline constexpr const char WC_LISTBOX[] = "#7";
inline constexpr const char WC_TITLEBAR[] = "#9";
inline constexpr const char WC_MLE[] = "#10";
inline constexpr const char WC_SLIDER[] = "#38";
inline constexpr const char WC_NOTEBOOK[] = "#40";

// Static styles: the kind in the low bits, DT_ alignment above. A bitmap static (SS_BITMAP)
// names its bitmap resource in its text, as "#700".
inline constexpr ULONG SS_TEXT = 0x0001;
inline constexpr ULONG SS_GROUPBOX = 0x0002;
inline constexpr ULONG SS_BITMAP = 0x0004;
inline constexpr ULONG SS_FGNDRECT = 0x0005;
inline constexpr ULONG SS_BKGNDRECT = 0x0007;
inline constexpr ULONG SS_AUTOSIZE = 0x0040;

// Button styles, messages and notices.
inline constexpr ULONG BS_PUSHBUTTON = 0x0000;
inline constexpr ULONG BS_CHECKBOX = 0x0001;
inline constexpr ULONG BS_AUTOCHECKBOX = 0x0002;
inline constexpr ULONG BS_RADIOBUTTON = 0x0003;
inline constexpr ULONG BS_AUTORADIOBUTTON = 0x0004;
inline constexpr ULONG BS_HELP = 0x0100;
inline constexpr ULONG BS_DEFAULT = 0x0400;
inline constexpr ULONG BS_NOPOINTERFOCUS = 0x0800;
inline constexpr ULONG BM_CLICK = 0x0120;
inline constexpr ULONG BM_QUERYCHECKINDEX = 0x0121;
inline constexpr ULONG BM_QUERYHILITE = 0x0122;
inline constexpr ULONG BM_SETHILITE = 0x0123;
inline constexpr ULONG BM_QUERYCHECK = 0x0124;
inline constexpr ULONG BM_SETCHECK = 0x0125;
inline constexpr ULONG BM_SETDEFAULT = 0x0126;
inline constexpr USHORT BN_CLICKED = 1;
inline constexpr USHORT BN_DBLCLICKED = 2;

// Dialog results.
inline constexpr ULONG DID_OK = 1;
inline constexpr ULONG DID_CANCEL = 2;
inline constexpr ULONG DID_ERROR = 0xFFFF;

// Entry fields.
inline constexpr ULONG ES_LEFT = 0x0000;
inline constexpr ULONG ES_CENTER = 0x0001;
inline constexpr ULONG ES_RIGHT = 0x0002;
inline constexpr ULONG ES_AUTOSCROLL = 0x0004;
inline constexpr ULONG ES_MARGIN = 0x0008;
inline constexpr ULONG ES_AUTOTAB = 0x0010;
inline constexpr ULONG ES_READONLY = 0x0020;
inline constexpr ULONG EM_QUERYCHANGED = 0x0140;
inline constexpr ULONG EM_QUERYSEL = 0x0141;        // MRFROM2SHORT(first, last + 1)
inline constexpr ULONG EM_SETSEL = 0x0142;          // mp1 = MPFROM2SHORT(first, last + 1)
inline constexpr ULONG EM_SETTEXTLIMIT = 0x0143;    // mp1 = the limit in characters
inline constexpr ULONG EM_CLEAR = 0x0146;
inline constexpr ULONG EM_SETFIRSTCHAR = 0x0148;
inline constexpr ULONG EM_QUERYFIRSTCHAR = 0x0149;
inline constexpr ULONG EM_QUERYREADONLY = 0x014A;
inline constexpr ULONG EM_SETREADONLY = 0x014B;     // mp1 = TRUE or FALSE
inline constexpr ULONG EM_QUERYTEXTLIMIT = 0x014D;  // the layer's: the current limit
inline constexpr USHORT EN_SETFOCUS = 0x0001;
inline constexpr USHORT EN_KILLFOCUS = 0x0002;
inline constexpr USHORT EN_CHANGE = 0x0004;
inline constexpr USHORT EN_OVERFLOW = 0x0020;
inline constexpr ULONG kEntryFieldDefaultLimit = 32;

// Creation data of an entry field (WinCreateWindow's pCtlData).
struct ENTRYFDATA {
  USHORT cb;
  USHORT cchEditLimit;
  USHORT ichMinSel;
  USHORT ichMaxSel;
};

// List boxes (and the list of a combo box).
inline constexpr ULONG LS_MULTIPLESEL = 0x0001;
inline constexpr ULONG LS_NOADJUSTPOS = 0x0004;
inline constexpr ULONG LS_HORZSCROLL = 0x0008;
inline constexpr ULONG LM_QUERYITEMCOUNT = 0x0160;
inline constexpr ULONG LM_INSERTITEM = 0x0161;        // mp1 = index or LIT_END/LIT_SORT*, mp2 = text
inline constexpr ULONG LM_SETTOPINDEX = 0x0162;
inline constexpr ULONG LM_DELETEITEM = 0x0163;        // returns the items left
inline constexpr ULONG LM_SELECTITEM = 0x0164;        // mp1 = index (LIT_NONE: all), mp2 = TRUE/FALSE
inline constexpr ULONG LM_QUERYSELECTION = 0x0165;    // mp1 = LIT_FIRST or the index to search after
inline constexpr ULONG LM_SETITEMTEXT = 0x0166;
inline constexpr ULONG LM_QUERYITEMTEXTLENGTH = 0x0167;
inline constexpr ULONG LM_QUERYITEMTEXT = 0x0168;     // mp1 = MPFROM2SHORT(index, buffer size), mp2 = buffer
inline constexpr ULONG LM_QUERYTOPINDEX = 0x016D;
inline constexpr ULONG LM_DELETEALL = 0x016E;
inline constexpr LONG LIT_CURSOR = -4;
inline constexpr LONG LIT_ERROR = -3;
inline constexpr LONG LIT_MEMERROR = -2;
inline constexpr LONG LIT_NONE = -1;
inline constexpr LONG LIT_FIRST = -1;
inline constexpr LONG LIT_END = -1;
inline constexpr LONG LIT_SORTASCENDING = -2;
inline constexpr LONG LIT_SORTDESCENDING = -3;
inline constexpr USHORT LN_SELECT = 1;
inline constexpr USHORT LN_SETFOCUS = 2;
inline constexpr USHORT LN_KILLFOCUS = 3;
inline constexpr USHORT LN_SCROLL = 4;
inline constexpr USHORT LN_ENTER = 5;

// Combo boxes: a drop-down list (CBS_SIMPLE and CBS_DROPDOWN are taken as one too). The LM_
// messages above work on its list.
inline constexpr ULONG CBS_SIMPLE = 0x0001;
inline constexpr ULONG CBS_DROPDOWN = 0x0002;
inline constexpr ULONG CBS_DROPDOWNLIST = 0x0004;
inline constexpr ULONG CBM_SHOWLIST = 0x0170;
inline constexpr ULONG CBM_HILITE = 0x0171;
inline constexpr ULONG CBM_ISLISTSHOWING = 0x0172;
inline constexpr USHORT CBN_EFCHANGE = 1;
inline constexpr USHORT CBN_LBSELECT = 4;
inline constexpr USHORT CBN_SHOWLIST = 6;
inline constexpr USHORT CBN_ENTER = 7;

// Multi-line edit fields. The text is kept byte for byte; lines break at LF and CR is not
// shown.
inline constexpr ULONG MLS_WORDWRAP = 0x0001;
inline constexpr ULONG MLS_BORDER = 0x0002;
inline constexpr ULONG MLS_VSCROLL = 0x0004;
inline constexpr ULONG MLS_HSCROLL = 0x0008;
inline constexpr ULONG MLS_READONLY = 0x0010;
inline constexpr ULONG MLS_IGNORETAB = 0x0020;
inline constexpr ULONG MLM_SETTEXTLIMIT = 0x01B0;
inline constexpr ULONG MLM_QUERYTEXTLIMIT = 0x01B1;
inline constexpr ULONG MLM_SETWRAP = 0x01B4;
inline constexpr ULONG MLM_QUERYWRAP = 0x01B5;
inline constexpr ULONG MLM_SETREADONLY = 0x01B8;
inline constexpr ULONG MLM_QUERYREADONLY = 0x01B9;
inline constexpr ULONG MLM_QUERYLINECOUNT = 0x01BC;
inline constexpr ULONG MLM_QUERYTEXTLENGTH = 0x01C0;
inline constexpr ULONG MLM_DELETE = 0x01C6;         // mp1 = first byte, mp2 = count
inline constexpr ULONG MLM_INSERT = 0x01C9;         // mp1 = text: replaces the selection
inline constexpr ULONG MLM_SETSEL = 0x01CA;         // mp1 = anchor, mp2 = cursor
inline constexpr ULONG MLM_QUERYSEL = 0x01CB;       // mp1 = MLFQS_*
inline constexpr ULONG MLM_APPEND = 0x01E0;         // the layer's: mp1 = text, mp2 = length
inline constexpr ULONG MLFQS_MINMAXSEL = 0;
inline constexpr ULONG MLFQS_MINSEL = 1;
inline constexpr ULONG MLFQS_MAXSEL = 2;
inline constexpr ULONG MLFQS_ANCHORSEL = 3;
inline constexpr ULONG MLFQS_CURSORSEL = 4;
inline constexpr USHORT MLN_OVERFLOW = 1;
inline constexpr USHORT MLN_CHANGE = 7;
inline constexpr ULONG kMleDefaultLimit = 65536;

// Sliders (horizontal). Positions count increments from the left, 0 .. increments - 1.
inline constexpr ULONG SLS_HORIZONTAL = 0x0000;
inline constexpr ULONG SLS_CENTER = 0x0000;
inline constexpr ULONG SLS_BOTTOM = 0x0002;
inline constexpr ULONG SLS_TOP = 0x0004;
inline constexpr ULONG SLS_SNAPTOINCREMENT = 0x0008;
inline constexpr ULONG SLS_BUTTONSLEFT = 0x0010;
inline constexpr ULONG SLS_BUTTONSRIGHT = 0x0020;
inline constexpr ULONG SLS_READONLY = 0x0080;
inline constexpr ULONG SLS_RIBBONSTRIP = 0x0100;
inline constexpr ULONG SLM_QUERYSCALETEXT = 0x036B;   // mp1 = MPFROM2SHORT(tick, buffer size), mp2 = buffer
inline constexpr ULONG SLM_QUERYSLIDERINFO = 0x036C;  // mp1 = MPFROM2SHORT(SMA_SLIDERARMPOSITION, SMA_INCREMENTVALUE)
inline constexpr ULONG SLM_QUERYTICKSIZE = 0x036E;
inline constexpr ULONG SLM_SETSCALETEXT = 0x0370;     // mp1 = tick, mp2 = text
inline constexpr ULONG SLM_SETSLIDERINFO = 0x0371;    // mp1 as above, mp2 = the tick
inline constexpr ULONG SLM_SETTICKSIZE = 0x0372;      // mp1 = MPFROM2SHORT(SMA_SETALLTICKS or a tick, length)
inline constexpr USHORT SMA_SLIDERARMPOSITION = 0x0001;
inline constexpr USHORT SMA_INCREMENTVALUE = 0x0001;
inline constexpr USHORT SMA_SETALLTICKS = 0xFFFF;
inline constexpr USHORT SLN_CHANGE = 1;
inline constexpr USHORT SLN_SLIDERTRACK = 2;

// Creation data of a slider (WinCreateWindow's pCtlData).
struct SLDCDATA {
  ULONG cbSize;
  USHORT usScale1Increments;
  USHORT usScale1Spacing;
  USHORT usScale2Increments;
  USHORT usScale2Spacing;
};

// Notebooks.
inline constexpr ULONG BKS_BACKPAGESBR = 0x00000001;
inline constexpr ULONG BKS_BACKPAGESBL = 0x00000002;
inline constexpr ULONG BKS_BACKPAGESTR = 0x00000004;
inline constexpr ULONG BKS_BACKPAGESTL = 0x00000008;
inline constexpr ULONG BKS_MAJORTABRIGHT = 0x00000010;
inline constexpr ULONG BKS_MAJORTABLEFT = 0x00000020;
inline constexpr ULONG BKS_MAJORTABTOP = 0x00000040;
inline constexpr ULONG BKS_MAJORTABBOTTOM = 0x00000080;
inline constexpr ULONG BKS_SQUARETABS = 0x00000000;
inline constexpr ULONG BKS_ROUNDEDTABS = 0x00000100;
inline constexpr ULONG BKS_POLYGONTABS = 0x00000200;
inline constexpr ULONG BKS_SOLIDBIND = 0x00000000;
inline constexpr ULONG BKS_SPIRALBIND = 0x00000400;
inline constexpr ULONG BKS_STATUSTEXTLEFT = 0x00000000;
inline constexpr ULONG BKS_STATUSTEXTRIGHT = 0x00001000;
inline constexpr ULONG BKS_STATUSTEXTCENTER = 0x00002000;
inline constexpr ULONG BKS_TABTEXTLEFT = 0x00000000;
inline constexpr ULONG BKS_TABTEXTRIGHT = 0x00004000;
inline constexpr ULONG BKS_TABTEXTCENTER = 0x00008000;
inline constexpr ULONG BKM_CALCPAGERECT = 0x0353;       // mp1 = PRECTL, mp2 = TRUE: notebook to page
inline constexpr ULONG BKM_DELETEPAGE = 0x0354;         // mp1 = page id, mp2 = BKA_SINGLE/BKA_TAB/BKA_ALL
inline constexpr ULONG BKM_INSERTPAGE = 0x0355;         // mp1 = reference id, mp2 = MPFROM2SHORT(BKA_ attrs, BKA_ order)
inline constexpr ULONG BKM_TURNTOPAGE = 0x0357;
inline constexpr ULONG BKM_QUERYPAGECOUNT = 0x0358;
inline constexpr ULONG BKM_QUERYPAGEID = 0x0359;        // mp1 = reference id, mp2 = MPFROM2SHORT(BKA_ order, 0)
inline constexpr ULONG BKM_QUERYPAGEWINDOWHWND = 0x035B;
inline constexpr ULONG BKM_QUERYTABTEXT = 0x035D;
inline constexpr ULONG BKM_SETDIMENSIONS = 0x035E;      // mp1 = MPFROM2SHORT(cx, cy), mp2 = BKA_MAJORTAB/MINORTAB
inline constexpr ULONG BKM_SETPAGEWINDOWHWND = 0x0360;
inline constexpr ULONG BKM_SETSTATUSLINETEXT = 0x0361;
inline constexpr ULONG BKM_SETTABTEXT = 0x0363;
inline constexpr ULONG BKM_SETNOTEBOOKCOLORS = 0x0364;  // mp1 = 0x00RRGGBB, mp2 = BKA_*COLOR
inline constexpr ULONG BKM_QUERYSTATUSLINETEXT = 0x0366;
inline constexpr USHORT BKA_STATUSTEXTON = 0x0001;
inline constexpr USHORT BKA_LAST = 0x0002;
inline constexpr USHORT BKA_FIRST = 0x0004;
inline constexpr USHORT BKA_NEXT = 0x0008;
inline constexpr USHORT BKA_PREV = 0x0010;
inline constexpr USHORT BKA_TOP = 0x0020;
inline constexpr USHORT BKA_MAJOR = 0x0040;
inline constexpr USHORT BKA_MINOR = 0x0080;
inline constexpr USHORT BKA_AUTOPAGESIZE = 0x0100;
inline constexpr USHORT BKA_SINGLE = 0x0001;
inline constexpr USHORT BKA_TAB = 0x0002;
inline constexpr USHORT BKA_ALL = 0x0004;
inline constexpr USHORT BKA_MAJORTAB = 0x0001;
inline constexpr USHORT BKA_MINORTAB = 0x0002;
inline constexpr USHORT BKA_PAGEBUTTON = 0x0100;
inline constexpr ULONG BKA_BACKGROUNDPAGECOLOR = 0x0001;
inline constexpr ULONG BKA_BACKGROUNDMAJORCOLOR = 0x0002;
inline constexpr ULONG BKA_BACKGROUNDMINORCOLOR = 0x0003;
// Notices carry the control in mp2, as every control's notices here do.
inline constexpr USHORT BKN_PAGESELECTED = 130;
inline constexpr USHORT BKN_NEWPAGESIZE = 131;
inline constexpr USHORT BKN_PAGEDELETED = 133;
inline constexpr USHORT BKN_PAGESELECTEDPENDING = 134;

namespace pl::controls {
void RegisterControlClasses();
}
