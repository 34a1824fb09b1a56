// The help viewer: one top-level frame per help window, on a thread of the layer's own, showing
// the panel a request asked for. Internal to the layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/types.h"

namespace pl::help {

// A panel of a library in the layer's text format: a line "panel <id> <title>" starts a panel,
// the lines after it up to the next such line are its text. Libraries are read in order; the
// first that holds the panel wins. False when none does (or none can be read).
bool FindPanel(const std::vector<std::string>& libraries, ULONG panel, std::string& title, std::string& text);
// The same over one library's bytes.
bool FindPanelInText(std::string_view library, ULONG panel, std::string& title, std::string& text);
inline constexpr size_t kMaxLibraryBytes = 4u << 20;  // a larger file is read up to here

namespace viewer {

struct ShowRequest {
  uintptr_t instance = 0;  // the help window the request went to
  std::string windowTitle;
  ULONG panel = 0;
  std::vector<std::string> libraries;
};

// Any thread: queues the request for the viewer thread (started on first use) and returns at
// once; nothing waits for the viewer.
void Show(const ShowRequest& request);
// The help window is gone: its viewer frame goes too.
void Forget(uintptr_t instance);
// Ends the viewer thread and waits for it (a session ends).
void Stop();
// A request queued and not yet shown.
bool Busy();

struct State {
  HWND frame = 0;
  std::string windowTitle;
  ULONG panel = 0;
  std::string panelTitle;
  std::string text;  // as shown, "Help panel <id> is not available" when the panel is missing
};
std::vector<State> States();

}  // namespace viewer
}  // namespace pl::help
