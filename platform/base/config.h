// The layer's configuration: set from PLATFORM_* variables at start, or by the test driver
// before a session. The program reads none of it.
#pragma once

#include <cstdint>
#include <string>

namespace pl::config {

struct FontMetricsOverride {
  bool active = false;
  int32_t aveCharWidth = 7;
  int32_t maxBaselineExt = 16;
  int32_t maxAscender = 13;
  int32_t maxDescender = 3;
  int32_t emHeight = 14;
};

struct Settings {
  int32_t desktopWidth = 1024;
  int32_t desktopHeight = 768;
  uint32_t colorCount = 256;  // 16, 256, 65536 or 16777216
  bool desktopGiven = false;  // PLATFORM_DESKTOP named the size
  bool headless = true;
  bool monoText = true;          // 1-bit glyphs on the desktop too (deterministic tests)
  FontMetricsOverride fontMetrics;
  std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  std::string programPath;       // reported in place of /proc/self/exe when set
  std::string pdfDirectory;
  // Where system-wide semaphore names are locked: $XDG_RUNTIME_DIR (or /tmp) when empty. The test
  // driver gives each session its own, so parallel test runs do not meet as two instances.
  std::string lockDirectory;
  int64_t exitWaitMs = 10000;    // bound of "wait until every other thread has ended"
  bool autoAnswerMessageBoxes = false;  // headless runs without a driver answer boxes with OK
  // Thread priorities reach the host's scheduler (the idle class as SCHED_IDLE). The test driver
  // keeps them as recorded only: on a busy machine an idle-class thread may get no processor for
  // longer than any real-time bound of a test.
  bool nativePriorities = true;
};

Settings& Get();
void Reset();  // defaults

// Reads PLATFORM_BACKEND, PLATFORM_DESKTOP (WxH[xCOLOURS]), PLATFORM_PDF_DIR and the rest.
void LoadFromEnvironment();

struct DesktopSize {
  int32_t width, height;
  bool operator==(const DesktopSize&) const = default;
};
// The desktop for a screen (its area below the panels): the largest of 640 x 480, 800 x 600,
// 1024 x 768 and 1280 x 1024 that fits, the size the program's layouts are made for;
// 640 x 480 on a screen smaller than all of them.
DesktopSize FitDesktop(int32_t screenWidth, int32_t screenHeight);

}  // namespace pl::config
