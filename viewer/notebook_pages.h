// The three pages an image has in the information notebook, and their base: the primary page
// (dialog 1100: a reduced copy of the image, its identification lines and the "Finder" button),
// the statistics page (dialog 1200: the label text, read-only once filled) and the notes page
// (dialog 1300: the user's notes, editable). Each page is a frame made from its template on the
// image slot's thread that asked the notebook for it, inside the main thread's notebook; every
// page operation runs on that slot thread.
#pragma once

#include <memory>

#include "platform/iclui.h"
#include "platform/os2.h"
#include "shell/services/window_event_handler.h"

class Notebook;

class PageBase : public IFrameWindow, public ICommandHandler, public WindowEventHandler {
 public:
  // The frame of template `dialogId` (a standard hidden frame when there is none), with the
  // notebook as parent and owner. The handlers are not attached: each page attaches its own.
  PageBase(::Notebook* notebook, IWindow* owner, unsigned long dialogId, const IString& name1, const IString& name2);
  // Takes the page out of the notebook when it is still there.
  ~PageBase() override;

  void SetPage(IPageHandle page);  // keeps the handle, then Setup(0)
  IPageHandle PageHandleOf() const { return hPageHandle; }
  virtual void Setup(IWindow* pageWindow);

 protected:
  Boolean command(ICommandEvent&) override { return false; }
  Boolean callback(IEvent&) override { return false; }

  ::Notebook* pNotebook;
  IWindow* pOwner;
  IPageHandle hPageHandle;
  IString strNames[2];
  unsigned long ulDialogId;
};

class PagePrimaryImage : public PageBase {
 public:
  PagePrimaryImage(::Notebook* notebook, IWindow* owner, long tableIndex);
  ~PagePrimaryImage() override;

  void Setup(IWindow* pageWindow) override;
  // Keeps a copy of the identification lines (separated by line feeds) and draws them.
  void PlaceTextOnPage(char* text);
  void DrawText();
  // Copies the reduced image into the 240 x 240 box at (1, 1); the page reads from that
  // presentation space again at every refresh.
  void PlaceImageOnPage(HPS reduced);
  void RefreshImageOnPage();
  LONG ImageBoxWidthOf() const { return lBoxWidth; }
  LONG ImageBoxHeightOf() const { return lBoxHeight; }
  IPushButton* FinderButtonOf() const { return pFinderButton.get(); }
  const char* TextOf() const { return pszText; }

 protected:
  Boolean command(ICommandEvent& event) override;
  Boolean callback(IEvent& event) override;

 private:
  HPS hpsPage = 0;
  HPS hpsReduced = 0;
  LONG lBoxWidth = 240;
  LONG lBoxHeight = 240;
  POINTL aptlBlit[4] = {};
  LONG fHasImage = 0;
  std::unique_ptr<IPushButton> pFinderButton;
  char* pszText = nullptr;  // a buffer-pool block
};

// What the statistics and notes pages share: the template's multi-line edit field, which the
// page's Setup fits to the page window, and its text.
class PageWithEditField : public PageBase {
 public:
  PageWithEditField(::Notebook* notebook, IWindow* owner, unsigned long dialogId, const char* name, unsigned long fieldId);
  ~PageWithEditField() override;

  void Setup(IWindow* pageWindow) override;
  IString TextOf() const;  // empty when the field holds no text

 protected:
  IMultiLineEdit mle;
};

class PageStatistics : public PageWithEditField {
 public:
  PageStatistics(::Notebook* notebook, IWindow* owner, long tableIndex);

  // Appends the label text, then makes the field read-only.
  void UpdateStatistics(char* text);
  void DisableDialog();
};

class PageUserNotes : public PageWithEditField {
 public:
  PageUserNotes(::Notebook* notebook, IWindow* owner, long tableIndex);

  // Appends a text; the first one that reaches an empty field follows two line feeds.
  void AddText(char* text);
  // Appends notes read back from a saved file as they are: they carry their line feeds
  // already, so saving and opening a file again leaves its notes unchanged.
  void AddSavedText(char* text);
};
