// Loading files into the program's image slots the way View Port's retry path does (the chosen
// file set, WM_USER_START_PROCESSING posted), and reading what the load made.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "formats/import_exporter.h"
#include "formats/pngproc.h"
#include "formats/telescop.h"
#include "platform/iclui.h"
#include "shell/process.h"
#include "support/main_window_access.h"
#include "support/program.h"
#include "support/window_thread.h"
#include "viewer/image.h"

namespace test {

// Counts one event id on its way through a window's handlers; it consumes nothing.
class EventCounter : public IHandler {
 public:
  explicit EventCounter(ULONG id) : id_(id) {}
  Boolean dispatchHandlerEvent(IEvent& e) override {
    if (e.eventId() == id_) count++;
    return false;
  }
  std::atomic<int> count{0};

 private:
  ULONG id_;
};

// Records the program's own events reaching a window (it consumes nothing).
class EventRecorder : public IHandler {
 public:
  Boolean dispatchHandlerEvent(IEvent& e) override {
    if (e.eventId() >= WM_USER) {
      std::lock_guard<std::mutex> lock(mutex_);
      events_.push_back(e.eventId());
    }
    return false;
  }
  std::vector<ULONG> events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
  }
  void clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<ULONG> events_;
};

inline uiApplicationWindow& MainWindowObject(ProgramRun& run) {
  return *dynamic_cast<uiApplicationWindow*>(IWindow::windowWithHandle(run.MainWindow()));
}

// Opens `path` into the lowest free slot and waits until the program is idle again.
inline void OpenIntoSlot(ProgramRun& run, const std::string& path) {
  auto& w = MainWindowObject(run);
  uiApplicationWindowTestAccess::ChosenFile(w) = path.c_str();
  uiApplicationWindowTestAccess::SlotIndex(w) = 0;
  WinPostMsg(run.MainWindow(), WM_USER_START_PROCESSING, 0, 0);
  run.driver().WaitIdle();
}

inline TelescopeInterface& SlotOf(ProgramRun& run, int i) {
  return uiApplicationWindowTestAccess::Slot(MainWindowObject(run), i);
}

inline ImageWindow* ImageWindowOf(ProgramRun& run, int slot) {
  Telescope* t = SlotOf(run, slot).pTelescope;
  return t ? t->ImageWindowOf() : nullptr;
}

// The image window's pixel rows as the bitmap holds them (row 0 the bottom), without padding.
inline std::vector<std::string> PixelRows(const ImageWindow& w) {
  std::vector<std::string> rows;
  for (LONG r = 0; r < w.ImageHeightOf(); ++r)
    rows.emplace_back(reinterpret_cast<const char*>(w.PixelsOf()) + size_t(r) * w.RowStrideOf(), size_t(w.ImageWidthOf()));
  return rows;
}

// Saves an image as PNG the way the image window's save does, on the image's own thread: the
// window's pixels, the texts of its notes and statistics pages, its boxes; the PNG writer's
// result.
inline LONG SaveAsPng(Telescope* telescope, const std::string& path) {
  ImageWindow* window = telescope->ImageWindowOf();
  LONG rc = -1;
  OnThreadOf(telescope, [&] {
    std::vector<char> label(MAX_TEXT_LENGTH + 1, '\0'), notes(MAX_TEXT_LENGTH + 1, '\0');
    std::string name = path;
    IMG_INFO info{};
    info.pImageWindow = window;
    info.pszOutputFileName = name.data();
    info.pPixels = const_cast<ELEMENT*>(window->PixelsOf());
    info.lWidth = window->ImageWidthOf();
    info.lHeight = window->ImageHeightOf();
    info.lPixelCount = info.lWidth * info.lHeight;
    telescope->LoadImageNotesTo(notes.data());
    telescope->LoadImagePrologTo(label.data());
    info.pszLabelText = label.data();
    info.pszNotesText = notes.data();
    info.chSignature = window->InvertFlagOf() ? 'Y' : 'N';
    ImportExporter exporter(window);
    rc = exporter.OutputImageToFile(&info);
  });
  return rc;
}

}  // namespace test
