// The main window's event dispatch: for each event its text, its tone, its pause on the clock,
// whether it is consumed, and what else it does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/os2.h"
#include "shell/process.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"
#include "support/main_window_access.h"
#include "support/program.h"

namespace {

// A marker, never a text to be shown. The test recognises it by its address, so a row must name
// this constant and not repeat the literal.
constexpr const char* kUnchanged = "\x01unchanged";

// The expected outcome of one event. The pause excludes the tone's own 300 ms, which the test adds
// for a row with a tone.
struct Row {
  ULONG event;
  const char* text;  // the information area afterwards, or kUnchanged
  int tone;          // 0 none, 1 the short warning
  int64_t pause;     // ms the main thread sleeps after the tone
  bool consumed;
};

// The rows of the dispatch table that show a text, clear it, or only return true or false.
const Row kRows[] = {
    {WM_USER_PROCESSING, "Processing...Please wait", 0, 0, true},
    {WM_USER_MOSAIC_PAUSED, "Mosaic processing is PAUSED...", 0, 0, true},
    {WM_USER_MOSAIC_COMPLETE, "MOSAIC processing has completed", 1, 0, true},
    {WM_USER_LOAD_FAILED, " ", 0, 0, true},
    {WM_USER_CLEAR_STATUS, " ", 0, 0, true},
    {WM_USER_MAX_PALETTES, "The Maximum number of open Palettes has been reached", 1, 3000, true},
    {WM_USER_PALETTE_FILE_ERROR, "Error Opening USER PALETTE File", 1, 3000, true},
    {WM_USER_INVALID_PALETTE_FORMAT, "Invalid PALETTE File Format", 1, 3000, true},
    {WM_USER_PALETTE_NEEDS_256_COLORS, "Palette changes are currently only supported in 256 color mode", 1, 0, true},
    {WM_USER_NO_PALETTE_FILES, "No palette files located in the specified directory", 1, 0, true},
    {WM_USER_INVALID_IMAGE_FORMAT, "Invalid IMAGE File Format", 1, 3000, true},
    {WM_USER_VARIABLE_BLOCK_ERROR, "Internal file structure error detected while reading variable length blocks", 1, 3000, true},
    {WM_USER_IMAGE_FILE_ERROR, "Error Opening IMAGE File", 1, 3000, true},
    {WM_USER_WORK_FILE_ERROR, "Error Opening TEMPORARY WORK File", 1, 3000, true},
    {WM_USER_NO_IMAGE_MEMORY, "No additional memory can be allocated for images", 1, 3000, true},
    {WM_USER_BUFFER_ALLOCATION_ERROR, "Error allocating internal buffer for image", 1, 3000, true},
    {WM_USER_IMAGE_BUFFER_ERROR, "Error allocating internal buffer for image", 1, 3000, true},
    {WM_USER_MOSAIC_SIZE_MISMATCH, "MOSAIC can't simultaneously display images of unequal bitmap size", 1, 3000, true},
    {WM_USER_MAX_FILTERS, "The Maximum number of open Filters has been reached", 1, 0, true},
    {WM_USER_HUFFMAN_DECODE_FAILED, "COULD NOT decode Huffman file", 1, 0, true},
    {WM_USER_UNKNOWN_TYPE_CANCELLED, "Unknown image type cancelled by user", 1, 0, true},
    {WM_USER_FILTER_ACTIVE, "A filter for this image is currently processing", 1, 3000, true},
    {WM_USER_IMAGE_PRINTING, "This image is currently being printed ... ", 1, 3000, true},
    {WM_USER_FILTER_THREADS_BUSY, "All Filter processing threads are busy...try again in a minute", 1, 3000, true},
    {WM_USER_MAX_OVERLAYS, "The Maximum number of Overlay Drawings has been reached", 1, 3000, true},
    {WM_USER_ANNOTATION_CANCELLED, "Annotation cancelled by user", 1, 1000, true},
    {WM_USER_FILTER_FAILED, "Error detected during requested Image FILTER operation", 1, 3000, true},
    {WM_USER_FILTER_DONE, kUnchanged, 0, 0, true},
    {WM_USER_FILTER_CANCELLED, kUnchanged, 0, 0, true},
    {WM_USER_FILTER_HALTED, kUnchanged, 0, 0, true},
    {WM_USER_LOAD_FINISHED, kUnchanged, 0, 0, true},
    {WM_USER_PRODUCT_INFO_CLOSED, kUnchanged, 0, 0, true},
    {WM_USER_WORK_FILE_WRITE_ERROR, kUnchanged, 0, 0, false},  // no handler: nothing is shown
    {WM_USER_SET_FILTER_PREFERENCE, kUnchanged, 0, 0, false},
    {WM_USER_HOT_KEY, kUnchanged, 0, 0, true},
};

// One program run serves the whole table, so each pass sets its own starting text and takes its
// own baselines for tones, clock and default processing before it posts.
TEST(Dispatch, EachEventShowsItsTextWithItsToneAndPause) {
  test::ProgramRun run;
  auto& d = run.driver();
  HWND main = run.MainWindow();
  HWND area = d.FindById(1003, main);
  for (const Row& row : kRows) {
    // A failure is reported with the event's offset from WM_USER, which tells the rows apart.
    SCOPED_TRACE(row.event - WM_USER);
    // A known text that no row expects: if it is still there afterwards, the event left the area
    // alone.
    WinSetWindowText(area, "before");
    d.WaitIdle();
    auto tonesBefore = d.Tones().size();
    d.RecordDefaultProcessing(main);
    const int64_t start = d.Now();
    WinPostMsg(main, row.event, MPFROMLONG(7), 0);
    d.WaitIdle();
    // Compares pointers, not characters: only rows that hold kUnchanged itself expect the starting
    // text to survive.
    EXPECT_EQ(d.Text(area), row.text == kUnchanged ? std::string("before") : std::string(row.text));
    auto tones = d.Tones();
    // An assertion that ends the test, because back() below needs a tone in the list. The list
    // grows over the whole run, hence the difference from the earlier size.
    ASSERT_EQ(tones.size() - tonesBefore, static_cast<size_t>(row.tone));
    if (row.tone) {
      EXPECT_EQ(tones.back().frequency, 2000u);
      EXPECT_EQ(tones.back().duration, 300u);
    }
    // The driver's clock can be compared exactly. A row with a tone and a 3000 ms pause takes
    // 3300, one with a tone alone takes 300, and a silent row takes no time.
    EXPECT_EQ(d.Now() - start, row.tone ? 300 + row.pause : 0);
    // An event that the handlers do not consume goes on to default processing, so finding it there
    // is the opposite of consumed.
    auto passed = d.DefaultProcessed();
    bool reachedDefault = std::find(passed.begin(), passed.end(), row.event) != passed.end();
    EXPECT_EQ(reachedDefault, !row.consumed);
  }
  run.Exit();
}

TEST(Dispatch, StatusTextShowsTheTextAsItWasPosted) {
  test::ProgramRun run;
  auto& d = run.driver();
  HWND main = run.MainWindow();
  char buffer[256] = "File:  /data/c4369805.imq";
  WinPostMsgText(main, WM_USER_STATUS_TEXT, 0, buffer);
  // Overwrites the buffer while the message may still be queued. The original text can only appear
  // if posting took a copy, so a poster may reuse its buffer at once.
  std::strcpy(buffer, "changed after the post");
  d.WaitIdle();
  EXPECT_EQ(d.Text(d.FindById(1003, main)), "File:  /data/c4369805.imq");
  EXPECT_TRUE(d.Tones().empty());
  run.Exit();
}

TEST(Dispatch, AFailedLoadShowsItsMessageForThePauseThenClears) {
  test::ProgramOptions o;
  // With the manual clock, time moves only through Advance(), so the test can look at the window
  // in the middle of the pause.
  o.manualClock = true;
  test::ProgramRun run(o);
  auto& d = run.driver();
  HWND main = run.MainWindow();
  HWND area = d.FindById(1003, main);
  // All three are queued before the main thread is waited for. The first handler sleeps through
  // its tone and pause, which holds back the other two; by the table above, it is the load-failed
  // event that clears the text.
  WinPostMsg(main, WM_USER_INVALID_IMAGE_FORMAT, 0, 0);
  WinPostMsg(main, WM_USER_LOAD_FAILED, 0, 0);
  WinPostMsg(main, WM_USER_LOAD_FINISHED, 0, 0);
  d.WaitIdle();
  // During the tone and the pause the main thread sleeps: the message stays up.
  for (int64_t step : {0, 300, 2000, 999}) {
    // The steps add up to 3299 ms, one short of the 300 ms tone plus the 3000 ms pause. The first
    // step of 0 checks the text before any time has passed.
    d.Advance(step);
    SCOPED_TRACE(d.Now());
    EXPECT_EQ(d.Text(area), "Invalid IMAGE File Format");
  }
  d.Advance(1);  // 3300 ms after the event: the area is cleared and View Port comes back
  EXPECT_EQ(d.Text(area), " ");
  EXPECT_TRUE(d.IsMenuItemEnabled(main, 100));
  run.Exit();
}

TEST(Dispatch, SizeMismatchGivesUpAfterTheLastSlot) {
  test::ProgramRun run;
  auto& d = run.driver();
  HWND main = run.MainWindow();
  auto* w = dynamic_cast<uiApplicationWindow*>(IWindow::windowWithHandle(main));
  // Starts from the last slot, so the handler finds no later one to try and has to report that all
  // are in use.
  uiApplicationWindowTestAccess::SlotIndex(*w) = 15;
  const int64_t start = d.Now();
  WinPostMsg(main, WM_USER_TELESCOPE_SIZE_MISMATCH, 0, 0);
  d.WaitIdle();
  EXPECT_EQ(d.Text(d.FindById(1003, main)), "ALL AVAILABLE TELESCOPES that can handle this size image are in use");
  // The 300 ms tone and a 3000 ms pause.
  EXPECT_EQ(d.Now() - start, 3300);
  run.Exit();
}

TEST(Dispatch, FilterPreferencesAreStoredAndWritten) {
  test::ProgramRun run;
  auto& d = run.driver();
  HWND main = run.MainWindow();
  struct Pref {
    int item, value;
  };
  // Items 0 to 5 are, in order, filter type, kernel size, kernel value, threshold, filter area and
  // cumulative effects. Nothing is checked for item 6 itself; the checks below show that it leaves
  // the other values alone.
  for (Pref p : {Pref{0, 1}, Pref{1, 2}, Pref{2, 9}, Pref{3, 0x105}, Pref{4, 5}, Pref{5, 0}, Pref{6, 1}})
    WinPostMsg(main, WM_USER_SET_FILTER_PREFERENCE, MPFROMLONG(p.item), MPFROMLONG(p.value));
  d.WaitIdle();
  // Each expected value differs from the default that ClearLocked() sets (0, 3, 1, 10, 4 and 6),
  // so a preference that was not stored would fail its check.
  EXPECT_EQ(pTavenoConfiguration->PreferredFilterTypeOf(), 1);
  EXPECT_EQ(pTavenoConfiguration->PreferredKernelSizeOf(), 2);
  EXPECT_EQ(pTavenoConfiguration->PreferredKernelValueOf(), 9);
  // 0x105 is 261; a BYTE keeps 261 - 256 = 5.
  EXPECT_EQ(pTavenoConfiguration->PreferredThresholdOf(), 5);  // the low byte
  EXPECT_EQ(pTavenoConfiguration->PreferredFilterAreaOf(), 5);
  EXPECT_EQ(pTavenoConfiguration->PreferredCumulativeEffectsOf(), 0);
  // Each stored preference is written to the settings file.
  TavenoConfiguration reread(const_cast<char*>(run.dir().file("taveno").c_str()));
  EXPECT_EQ(reread.PreferredThresholdOf(), 5);
  run.Exit();
}

}  // namespace
