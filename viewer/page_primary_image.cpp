// The primary page of an image: a sky-blue page with the reduced image in its 240 x 240 box at
// (1, 1), the identification lines from (260, 210) downwards and the "Finder" button. Once it
// has its picture, every erase of its background is followed by a refresh of text, picture and
// button.
#include <cstring>

#include "shell/services/font_manager.h"
#include "shell/services/memmgr.h"
#include "shell/services/taveno.h"
#include "viewer/notebook.h"
#include "viewer/notebook_pages.h"

namespace {

constexpr unsigned long kPrimaryPageDialog = 1100;
constexpr unsigned long kFinderButton = 2600;
constexpr POINTL kTextOrigin{260, 210};

}  // namespace

PagePrimaryImage::PagePrimaryImage(::Notebook* notebook, IWindow* owner, long)
    : PageBase(notebook, owner, kPrimaryPageDialog, IString("NOTES"), IString("NOTES")) {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::handleEventsFor(this);
  WindowEventHandler::handleEventsFor(this);
  PagePrimaryImage::Setup(nullptr);
}

PagePrimaryImage::~PagePrimaryImage() {
  IFUNCTRACE_DEVELOP();
  WindowEventHandler::stopHandlingEventsFor(this);
  ICommandHandler::stopHandlingEventsFor(this);
  pFinderButton.reset();
  if (pszText) pMemoryManager->DeallocateMemoryBlock(pszText);
  pszText = nullptr;
}

void PagePrimaryImage::Setup(IWindow*) {
  IFUNCTRACE_DEVELOP();
  lBoxWidth = lBoxHeight = 240;
  hpsPage = presSpace();
  setBackgroundColor(Colors[COLOR_SKY_BLUE]);
  if (pFinderButton) return;  // Setup runs again from SetPage: one button
  pFinderButton = std::make_unique<IPushButton>(kFinderButton, this, this, IRectangle(IPoint(280, 40), ISize(110, 35)));
  pFinderButton->enableDefault();
  pFinderButton->setText("Finder");
  pFinderButton->setBackgroundColor(Colors[COLOR_SALMON]);
  pFinderButton->show();
}

void PagePrimaryImage::PlaceTextOnPage(char* text) {
  IFUNCTRACE_DEVELOP();
  if (!text) return;
  const size_t size = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(pMemoryManager->AllocateMemoryBlock(ALLOC_TEXT_BUFFER, size));
  if (!copy) return;  // no block: the page shows no text
  if (pszText) pMemoryManager->DeallocateMemoryBlock(pszText);
  std::memcpy(copy, text, size);
  pszText = copy;
  DrawText();
}

void PagePrimaryImage::DrawText() {
  short width = 0, height = 0;
  FontManager().QueryFontSize(handle(), &width, &height);
  const LONG step = LONG{height} * 11 / 10;  // the character height x 1.1, cut
  if (!pszText) return;
  const size_t size = std::strlen(pszText) + 1;
  auto* work = static_cast<char*>(pMemoryManager->AllocateMemoryBlock(ALLOC_TEXT_BUFFER, size));
  if (!work) return;
  std::memcpy(work, pszText, size);
  GpiSetColor(hpsPage, CLR_BLACK);
  POINTL at = kTextOrigin;
  GpiMove(hpsPage, &at);
  // Runs of line feeds count as one: an empty line leaves no gap.
  char* save = nullptr;
  for (char* line = strtok_r(work, "\n", &save); line; line = strtok_r(nullptr, "\n", &save)) {
    GpiCharStringAt(hpsPage, &at, static_cast<LONG>(std::strlen(line)), line);
    at.y -= step;
  }
  pMemoryManager->DeallocateMemoryBlock(work);
}

void PagePrimaryImage::PlaceImageOnPage(HPS reduced) {
  IFUNCTRACE_DEVELOP();
  hpsReduced = reduced;
  aptlBlit[0] = {1, 1};
  aptlBlit[1] = {1 + lBoxWidth, 1 + lBoxHeight};
  aptlBlit[2] = {0, 0};
  aptlBlit[3] = {0, 0};
  GpiBitBlt(hpsPage, hpsReduced, 3, aptlBlit, ROP_SRCCOPY, BBO_IGNORE);
  fHasImage = 1;
}

void PagePrimaryImage::RefreshImageOnPage() {
  DrawText();
  GpiBitBlt(hpsPage, hpsReduced, 3, aptlBlit, ROP_SRCCOPY, BBO_IGNORE);
  pFinderButton->setFocus();
  pFinderButton->show();
}

IBase::Boolean PagePrimaryImage::callback(IEvent& event) {
  switch (event.eventId()) {
    case WM_ERASEBACKGROUND:
      // The platform erases first; the refresh follows as its own event.
      if (fHasImage) postEvent(WM_USER_REFRESH_PAGE_IMAGE, 0, 0);
      return false;
    case WM_USER_REFRESH_PAGE_IMAGE:
      RefreshImageOnPage();
      return true;
  }
  return false;
}

IBase::Boolean PagePrimaryImage::command(ICommandEvent& event) {
  if (event.commandId() != kFinderButton) return false;
  WinPostMsg(pNotebook->handle(), WM_USER_FIND_IMAGE, MPFROMLONG(static_cast<LONG>(hPageHandle.asUnsigned())), 0);
  return true;
}
