/*
 * Keeps the settings in one process-wide object, which Get() creates on first use and never frees,
 * so references to it stay valid until the process ends. Loading overwrites fields in place: an
 * unset variable leaves its field alone, but headless and monoText are decided anew on each load.
 */
#include "platform/base/config.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace pl::config {

Settings& Get() {
  static auto* s = new Settings;
  return *s;
}

void Reset() { Get() = Settings{}; }

void LoadFromEnvironment() {
  Settings& s = Get();
  const char* backend = std::getenv("PLATFORM_BACKEND");
  if (backend && *backend) {
    s.headless = std::strcmp(backend, "x11") != 0;
  } else {
    const char* display = std::getenv("DISPLAY");
    s.headless = !(display && *display);
  }
  s.monoText = s.headless;
  if (const char* d = std::getenv("PLATFORM_DESKTOP")) {
    int w = 0, h = 0;
    unsigned long colours = 0;
    // Size and colours are checked separately: "100x100x16" is too small to set the desktop but
    // still sets 16 colours.
    int n = std::sscanf(d, "%dx%dx%lu", &w, &h, &colours);
    if (n >= 2 && w >= 320 && h >= 200 && w <= 8192 && h <= 8192) {
      s.desktopWidth = w;
      s.desktopHeight = h;
      s.desktopGiven = true;
    }
    if (n == 3 && (colours == 16 || colours == 256 || colours == 65536 || colours == 16777216))
      s.colorCount = static_cast<uint32_t>(colours);
  }
  if (const char* p = std::getenv("PLATFORM_PDF_DIR")) s.pdfDirectory = p;
  if (const char* a = std::getenv("PLATFORM_AUTO_ANSWER")) s.autoAnswerMessageBoxes = *a && *a != '0';
  if (const char* b = std::getenv("PLATFORM_EXIT_WAIT_MS")) s.exitWaitMs = std::strtoll(b, nullptr, 10);
}

DesktopSize FitDesktop(int32_t screenWidth, int32_t screenHeight) {
  static constexpr DesktopSize kSizes[] = {{1280, 1024}, {1024, 768}, {800, 600}, {640, 480}};
  // The table runs from large to small, so the first fit wins: 1100 x 800 gives 1024 x 768.
  for (const DesktopSize& size : kSizes)
    if (size.width <= screenWidth && size.height <= screenHeight) return size;
  return kSizes[std::size(kSizes) - 1];
}

}  // namespace pl::config
