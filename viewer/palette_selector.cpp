#include "viewer/palette_selector.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "platform/fs/file.h"
#include "shell/services/display.h"
#include "shell/services/file_system.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"
#include "viewer/image.h"
#include "viewer/user_palette_file_type_a.h"

namespace {

constexpr unsigned long kDialogId = 1026;
constexpr unsigned long kSelect = 2243, kCancel = 2244, kList = 2242, kGroup = 2248;

IRectangle Grown(const IRectangle& r, long dx, long dy) {
  return IRectangle(r.left() - dx, r.bottom() - dy, r.right() + dx, r.top() + dy);
}

// A file of the palette directory by its own path.
std::string InDirectory(const IString& directory, const std::string& name) {
  std::string path = directory.str();
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  return path + name;
}

}  // namespace

PaletteSelector::PaletteSelector(ImageWindow* imageWindow, IWindow* owner)
    : IFrameWindow(IResourceId(kDialogId), imageWindow),
      pImageWindow(imageWindow),
      pOwner(owner),
      btnSelect(kSelect, this),
      btnCancel(kCancel, this),
      lbFiles(kList, this),
      gbFrame(kGroup, this) {
  ICommandHandler::handleEventsFor(this);
  setBackgroundColor(IColor(IColor::dialogBackground));
  gbFrame.setColor(IGroupBox::foreground, Colors[COLOR_NAVY]);
  gbFrame.setColor(IGroupBox::border, Colors[COLOR_BLACK]);
  lbFiles.setBackgroundColor(Colors[COLOR_CREAM]);
  lbFiles.setForegroundColor(Colors[COLOR_BLACK]);
  CustomizePaletteSelectBox();
  pFileSystem = new FileSystem;
}

PaletteSelector::~PaletteSelector() {
  ICommandHandler::stopHandlingEventsFor(this);
  delete pFileSystem;
  delete[] pColorMap;
}

void PaletteSelector::CustomizePaletteSelectBox() {
  IRectangle list = lbFiles.rect();
  if (pDisplay->ScreenHeightOf() <= 768) list = Grown(list, -4, -15);
  IRectangle group = Grown(list, 10, 25);
  group.moveBy(IPoint(0, 12));
  const IRectangle frame = Grown(group, 15, 38);
  lbFiles.moveSizeTo(list);
  gbFrame.moveSizeTo(group);
  // The group box's text stays clear of the title bar, whatever the title bar's height.
  long height = frame.height();
  const long clientTop = clientRectFor(IRectangle(0, 0, frame.width(), height)).top();
  if (clientTop < group.top() + 2) height += group.top() + 2 - clientTop;
  const IPoint image = pImageWindow->position();
  moveSizeTo(IRectangle(IPoint(image.x() + 6, image.y() + 120), ISize(frame.width(), height)));
}

IString PaletteSelector::PaletteDirectory() const {
  // A directory left blank in the configuration is where a change to it leaves the process:
  // the current drive's current directory, C:'s root (the user's home) unless changed.
  const IString named = pTavenoConfiguration->PaletteFileLocationOf();
  return named.isEmpty() ? pFileSystem->CurrentPathOf() : named;
}

void PaletteSelector::DisplaySelection() {
  // The directory listed is the one the chosen file is opened from, whatever the settings say
  // by then.
  strPaletteDirectory = PaletteDirectory();
  const std::string pattern = InDirectory(strPaletteDirectory, PALETTE_FILE_PATTERN);
  IString name = pFileSystem->FindFirstFileMatching(pattern.c_str());
  if (name.isEmpty()) {
    pOwner->postEvent(WM_USER_NO_PALETTE_FILES, 0, 0);
    return;
  }
  for (; !name.isEmpty(); name = pFileSystem->FindNextFileMatching()) lbFiles.addAsLast(name);
  lbFiles.select(0);
}

void PaletteSelector::BringToForeground() {
  btnSelect.setFocus();
  showModally();
}

IBase::Boolean PaletteSelector::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case kCancel:
      dismiss(0);
      return true;
    case kSelect:
      pImageWindow->postEvent(WM_USER_PALETTE_SELECTED, 0, 0);
      dismiss(0);
      return true;
    default: return false;
  }
}

IString PaletteSelector::ReturnSelection() {
  const long selected = lbFiles.selection();
  if (selected == IListBox::notFound) return IString();
  return lbFiles.itemText(static_cast<unsigned long>(selected));
}

LONG PaletteSelector::LoadPalette(IString fileName) {
  // Pairs of 32-bit values, at least the display table's 256 whatever the colour count.
  const LONG pairs = std::max<LONG>(pDisplay->ColorCountOf(), 256);
  delete[] pColorMap;
  pColorMap = new (std::nothrow) LONG[2 * size_t(pairs)]();
  if (!pColorMap) return RC_NO_MEMORY;
  // Nothing selected (an empty list) is a file that cannot be opened, never a null name.
  if (strPaletteDirectory.isEmpty()) strPaletteDirectory = PaletteDirectory();
  FILE* file =
      fileName.isEmpty() ? nullptr : pl::OpenRegularFile(InDirectory(strPaletteDirectory, fileName.str()).c_str());
  if (!file) {
    pOwner->postEvent(WM_USER_PALETTE_FILE_ERROR, 0, 0);
    std::fputs("Error opening User Palette file", stderr);
    return RC_FILE_IO_ERROR;
  }
  const LONG rc = ReadUserPaletteFile(file, pDisplay->ColorCountOf(), pColorMap);
  std::fclose(file);
  if (rc == 0) {
    pDisplay->SetNewColorMap(pImageWindow->handle(), pImageWindow->ImagePresentationSpace(), pColorMap);
  } else {
    pOwner->postEvent(WM_USER_INVALID_PALETTE_FORMAT, 0, 0);
    std::fputs("User Palette file was not of recognizable format", stderr);
  }
  return rc;
}
