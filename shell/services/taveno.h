// The program's shared vocabulary: limits, timer ids, file names, label keywords, event ids,
// result codes, the information area's texts and the dialog colours. Data only.
//
// Everything here is constant-initialised: no constructor runs before main and no destructor
// runs while worker threads may still read a text.
#pragma once

#include "platform/base/icolor.h"
#include "platform/base/types.h"
#include "platform/base/messages.h"  // WM_USER

// ---------------------------------------------------------------------------------------------
// Limits and timer ids.
inline constexpr ULONG MAX_OPEN_PALETTES = 10;   // palette selectors of one image window
inline constexpr ULONG MAX_OPEN_FILTERS = 50;    // request records of one image window
inline constexpr ULONG MAX_ZOOMED_IMAGES = 4;    // zoomed views of one image window (unused)
inline constexpr ULONG IMAGE_BLOCK_SIZE = 4096;  // reader file buffer; one slice of a transfer
inline constexpr ULONG MAX_TEXT_LENGTH = 16383;  // label-text and user-notes capacity
inline constexpr ULONG MAX_TELESCOPES = 16;      // image slots; notebook entries
inline constexpr ULONG NOTEBOOK_TIMER_ID = 5098;
inline constexpr ULONG MOSAIC_TIMER_ID = 5096;

// ---------------------------------------------------------------------------------------------
// Characters and file names. Extension tests and patterns ignore case on this system.
inline constexpr const char IMQ_FILE_EXTENSION[] = ".IMQ";
inline constexpr const char PNG_FILE_EXTENSION[] = ".PNG";
inline constexpr const char PALETTE_FILE_PATTERN[] = "*.PAL";
inline constexpr char LINE_FEED_CHAR = 10;
inline constexpr char CARRIAGE_RETURN_CHAR = 13;

// ---------------------------------------------------------------------------------------------
// Label keywords, each named by its own text.
inline constexpr const char KEYWORD_SFDU_LABEL[] = "SFDU_LABEL";
inline constexpr const char KEYWORD_NJPL[] = "NJPL";
inline constexpr const char KEYWORD_END[] = "END*";
inline constexpr const char KEYWORD_LABEL_RECORDS[] = "LABEL_RECORDS";
inline constexpr const char KEYWORD_IMAGE_ID[] = "IMAGE_ID";
inline constexpr const char KEYWORD_SPACECRAFT_NAME[] = "SPACECRAFT_NAME";
inline constexpr const char KEYWORD_MISSION_PHASE_NAME[] = "MISSION_PHASE_NAME";
inline constexpr const char KEYWORD_TARGET_NAME[] = "TARGET_NAME";
inline constexpr const char KEYWORD_IMAGE_POINTER[] = "^IMAGE ";  // with its trailing blank
inline constexpr const char KEYWORD_RECORD_BYTES[] = "RECORD_BYTES";
inline constexpr const char KEYWORD_LINE_SUFFIX_BYTES[] = "LINE_SUFFIX_BYTES";
inline constexpr const char KEYWORD_LINES[] = "LINES";
inline constexpr const char KEYWORD_LINE_SAMPLES[] = "LINE_SAMPLES";
inline constexpr const char KEYWORD_NBB[] = "NBB=";

// One 8-bit pixel. Image buffers hold one ELEMENT per pixel, rows padded to a multiple of 4 bytes.
using ELEMENT = unsigned char;

// ---------------------------------------------------------------------------------------------
// Result codes: 0 for success.
inline constexpr LONG RC_SUCCESS = 0;
inline constexpr LONG RC_VARIABLE_BLOCK_ERROR = 104;
inline constexpr LONG RC_INVALID_FORMAT = 105;
inline constexpr LONG RC_SEGMENT_OVERFLOW = 106;  // counts as a good load: no event
inline constexpr LONG RC_FILE_IO_ERROR = 107;
inline constexpr LONG RC_NO_MEMORY = 108;
inline constexpr LONG RC_HUFFMAN_DECODE_FAILED = 109;
inline constexpr LONG RC_UNREPORTED_FAILURE_A = 110;
inline constexpr LONG RC_UNREPORTED_FAILURE_B = 111;
inline constexpr LONG RC_DECODER_NO_MEMORY = 113;
inline constexpr LONG RC_WORK_FILE_WRITE_ERROR = 114;
inline constexpr LONG RC_OUTPUT_FILE_OPEN_ERROR = 115;
inline constexpr LONG RC_SELECTION_CANCELLED = 117;
inline constexpr LONG RC_INVALID_FRAME_COUNT = 140;
inline constexpr LONG RC_CANCELLED_BY_USER = 300;
inline constexpr LONG RC_BITMAP_SIZE_MISMATCH = 310;
inline constexpr LONG RC_MAX_OVERLAYS = 480;
inline constexpr LONG RC_KERNEL_TOO_LARGE = 500;
inline constexpr LONG RC_FILTER_HALTED = 501;

// ---------------------------------------------------------------------------------------------
// The information area's texts, indexed by MESSAGE_ID. Texts are exact, blanks and dots included.
enum MESSAGE_ID : int {
  MSG_PROCESSING,
  MSG_HALTED,
  MSG_MOSAIC_PAUSED,
  MSG_EXIT_CLEANUP,
  MSG_IMAGE_FILE_OPEN_ERROR,
  MSG_PALETTE_FILE_OPEN_ERROR,
  MSG_WORK_FILE_OPEN_ERROR,
  MSG_INVALID_IMAGE_FORMAT,
  MSG_VARIABLE_BLOCK_ERROR,
  MSG_INVALID_PALETTE_FORMAT,
  MSG_HUFFMAN_DECODE_FAILED,
  MSG_HUFFMAN_UNSPECIFIED_ERROR,
  MSG_HUFFMAN_DECODING,
  MSG_MAX_IMAGES,
  MSG_MAX_ZOOMED_IMAGES,
  MSG_MAX_PALETTES,
  MSG_MAX_FILTERS,
  MSG_NO_IMAGE_MEMORY,
  MSG_BUFFER_ALLOCATION_ERROR,
  MSG_NO_PALETTE_FILES,
  MSG_NO_DISK_SPACE,
  MSG_UNKNOWN_TYPE_CANCELLED,
  MSG_ANNOTATION_CANCELLED,
  MSG_MOSAIC_SIZE_MISMATCH,
  MSG_ALL_TELESCOPES_BUSY,
  MSG_SEARCHING_TELESCOPE,
  MSG_PALETTE_NEEDS_256_COLORS,
  MSG_FILTER_ERROR,
  MSG_FILTER_THREADS_BUSY,
  MSG_MAX_OVERLAYS,
  MSG_FILTER_ACTIVE,
  MSG_IMAGE_PRINTING,
  MSG_CONTROL_PANEL_TITLE,
  MESSAGE_COUNT
};

inline constexpr const char* MessageTable[MESSAGE_COUNT] = {
    "Processing...Please wait",
    "In HALTED state",
    "Mosaic processing is PAUSED...",
    "Doing cleanup before EXIT...Please wait",
    "Error Opening IMAGE File",
    "Error Opening USER PALETTE File",
    "Error Opening TEMPORARY WORK File",
    "Invalid IMAGE File Format",
    "Internal file structure error detected while reading variable length blocks",
    "Invalid PALETTE File Format",
    "COULD NOT decode Huffman file",
    "Unspecified ERROR in decoding Huffman file",
    "In process of Retrieving/Decoding Huffman file",
    "The Maximum number of open images has been reached",
    "The Maximum number of ZOOMED images has been reached",
    "The Maximum number of open Palettes has been reached",
    "The Maximum number of open Filters has been reached",
    "No additional memory can be allocated for images",
    "Error allocating internal buffer for image",
    "No palette files located in the specified directory",
    "No available disk space for images",
    "Unknown image type cancelled by user",
    "Annotation cancelled by user",
    "MOSAIC can't simultaneously display images of unequal bitmap size",
    "ALL AVAILABLE TELESCOPES that can handle this size image are in use",
    "Searching for an available TELESCOPE to handle image",
    "Palette changes are currently only supported in 256 color mode",
    "Error detected during requested Image FILTER operation",
    "All Filter processing threads are busy...try again in a minute",
    "The Maximum number of Overlay Drawings has been reached",
    "A filter for this image is currently processing",
    "This image is currently being printed ... ",
    "TAVENO Control Panel",
};

// ---------------------------------------------------------------------------------------------
// Dialog colours, indexed by COLOR_ID.
enum COLOR_ID : int {
  COLOR_TEAL,
  COLOR_NAVY,
  COLOR_DARK_RED,
  COLOR_BLACK,
  COLOR_WHITE,
  COLOR_CREAM,
  COLOR_MINT,
  COLOR_TAN,
  COLOR_SKY_BLUE,
  COLOR_SALMON,
  COLOR_LIME,
  COLOR_COUNT
};

inline constexpr IColor Colors[COLOR_COUNT] = {
    {0, 200, 200},   {0, 0, 180},     {200, 0, 0},     {0, 0, 0},       {255, 255, 255}, {255, 255, 190},
    {190, 255, 190}, {194, 160, 133}, {130, 190, 255}, {255, 130, 130}, {150, 255, 105},
};

// ---------------------------------------------------------------------------------------------
// Event ids. Payloads travel in the second parameter unless noted.
inline constexpr ULONG WM_USER_REPAINT_IMAGE = WM_USER + 1;
inline constexpr ULONG WM_USER_CLOSE_IMAGE = WM_USER + 2;             // mp2 = Telescope*
inline constexpr ULONG WM_USER_REPAINT_MOSAIC = WM_USER + 6;
inline constexpr ULONG WM_USER_SHUTDOWN_TELESCOPE = WM_USER + 21;     // mp2 = slot index
inline constexpr ULONG WM_USER_TELESCOPE_RELEASED = WM_USER + 23;     // mp2 = slot index
inline constexpr ULONG WM_USER_SET_FILTER_PREFERENCE = WM_USER + 118; // mp1 = item, mp2 = value
inline constexpr ULONG WM_USER_LOAD_FAILED = WM_USER + 120;
inline constexpr ULONG WM_USER_MAX_PALETTES = WM_USER + 125;
inline constexpr ULONG WM_USER_MAX_FILTERS = WM_USER + 132;
inline constexpr ULONG WM_USER_FILTER_ACTIVE = WM_USER + 133;
inline constexpr ULONG WM_USER_IMAGE_PRINTING = WM_USER + 134;
inline constexpr ULONG WM_USER_NO_PALETTE_FILES = WM_USER + 135;
inline constexpr ULONG WM_USER_INVALID_IMAGE_FORMAT = WM_USER + 140;
inline constexpr ULONG WM_USER_VARIABLE_BLOCK_ERROR = WM_USER + 142;
inline constexpr ULONG WM_USER_INVALID_PALETTE_FORMAT = WM_USER + 145;
inline constexpr ULONG WM_USER_PROCESSING = WM_USER + 150;
inline constexpr ULONG WM_USER_MOSAIC_PAUSED = WM_USER + 152;
inline constexpr ULONG WM_USER_IMAGE_FILE_ERROR = WM_USER + 155;
inline constexpr ULONG WM_USER_PALETTE_FILE_ERROR = WM_USER + 160;
inline constexpr ULONG WM_USER_WORK_FILE_ERROR = WM_USER + 165;
inline constexpr ULONG WM_USER_NO_IMAGE_MEMORY = WM_USER + 170;
inline constexpr ULONG WM_USER_BUFFER_ALLOCATION_ERROR = WM_USER + 171;
inline constexpr ULONG WM_USER_HUFFMAN_DECODE_FAILED = WM_USER + 175;
inline constexpr ULONG WM_USER_WORK_FILE_WRITE_ERROR = WM_USER + 180;
inline constexpr ULONG WM_USER_UNKNOWN_TYPE_CANCELLED = WM_USER + 185;
inline constexpr ULONG WM_USER_TELESCOPE_SIZE_MISMATCH = WM_USER + 190;
inline constexpr ULONG WM_USER_MOSAIC_SIZE_MISMATCH = WM_USER + 191;
inline constexpr ULONG WM_USER_PALETTE_NEEDS_256_COLORS = WM_USER + 195;
inline constexpr ULONG WM_USER_WHO_AM_I = WM_USER + 198;
inline constexpr ULONG WM_USER_MENU_ITEM_SELECTED = WM_USER + 224;   // mp1 = pop-up item id
inline constexpr ULONG WM_USER_PALETTE_SELECTED = WM_USER + 230;
inline constexpr ULONG WM_USER_PRODUCT_INFO_CLOSED = WM_USER + 236;
inline constexpr ULONG WM_USER_CLEAR_STATUS = WM_USER + 250;
inline constexpr ULONG WM_USER_MOSAIC_COMPLETE = WM_USER + 256;
inline constexpr ULONG WM_USER_MOSAIC_CLOSED = WM_USER + 258;
inline constexpr ULONG WM_USER_START_PROCESSING = WM_USER + 259;     // mp2 = none or a record
inline constexpr ULONG WM_USER_FILTER_DONE = WM_USER + 264;          // mp2 = none or pool slot
inline constexpr ULONG WM_USER_PRINT_FINISHED = WM_USER + 266;
inline constexpr ULONG WM_USER_MOSAIC_TICK = WM_USER + 290;
inline constexpr ULONG WM_USER_REFRESH_PAGE_IMAGE = WM_USER + 295;
inline constexpr ULONG WM_USER_HOT_KEY = WM_USER + 300;              // mp2 = HOT_KEY
inline constexpr ULONG WM_USER_ACCELERATOR_KEY = WM_USER + 306;      // mp2 = the character
inline constexpr ULONG WM_USER_FILTER_FAILED = WM_USER + 307;        // mp2 = pool slot
inline constexpr ULONG WM_USER_FILTER_CANCELLED = WM_USER + 308;     // mp2 = none or pool slot
inline constexpr ULONG WM_USER_FILTER_HALTED = WM_USER + 309;        // mp2 = pool slot
inline constexpr ULONG WM_USER_FILTER_THREADS_BUSY = WM_USER + 312;
inline constexpr ULONG WM_USER_MAX_OVERLAYS = WM_USER + 314;
inline constexpr ULONG WM_USER_IMAGE_BUFFER_ERROR = WM_USER + 316;
inline constexpr ULONG WM_USER_ANNOTATION_CANCELLED = WM_USER + 320;
inline constexpr ULONG WM_USER_RESTORE_PRIORITY = WM_USER + 340;
inline constexpr ULONG WM_USER_ADD_NOTATION_TEXT = WM_USER + 350;    // mp2 = the text
inline constexpr ULONG WM_USER_FIND_IMAGE = WM_USER + 360;           // mp1 = page handle (notebook)
inline constexpr ULONG WM_USER_END_FLASH = WM_USER + 361;
inline constexpr ULONG WM_USER_LOAD_FINISHED = WM_USER + 380;
inline constexpr ULONG WM_USER_STATUS_TEXT = WM_USER + 400;          // mp2 = text (owned copy)
