#include "viewer/notebook_pages.h"

#include "shell/services/taveno.h"
#include "viewer/notebook.h"

namespace {

constexpr unsigned long kStatisticsField = 2400;
constexpr unsigned long kNotesField = 2500;

}  // namespace

// ---------------------------------------------------------------------------------------------
// PageBase

PageBase::PageBase(::Notebook* notebook, IWindow* owner, unsigned long dialogId, const IString& name1,
                   const IString& name2)
    : IFrameWindow(IResourceId(dialogId), notebook, notebook, IRectangle(), IFrameWindow::noStyle),
      WindowEventHandler(nullptr),
      pNotebook(notebook),
      pOwner(owner),
      strNames{name1, name2},
      ulDialogId(dialogId) {
  IFUNCTRACE_DEVELOP();
}

PageBase::~PageBase() {
  IFUNCTRACE_DEVELOP();
  // After DeleteAllPagesFor the notebook no longer holds the page, and this removes nothing.
  if (pNotebook && hPageHandle.isValid()) pNotebook->RemovePageIfPresent(hPageHandle);
}

void PageBase::SetPage(IPageHandle page) {
  hPageHandle = page;
  Setup(nullptr);
}

void PageBase::Setup(IWindow*) {}

// ---------------------------------------------------------------------------------------------
// The label text and the notes: an edit field that fills the page. The field sits at the page's
// origin: the page window's position is its place in the notebook, which inside the page would
// push the field's top and right edges out of sight.

PageWithEditField::PageWithEditField(::Notebook* notebook, IWindow* owner, unsigned long dialogId, const char* name,
                                     unsigned long fieldId)
    : PageBase(notebook, owner, dialogId, IString(name), IString(name)), mle(fieldId, this) {
  ICommandHandler::handleEventsFor(this);
  WindowEventHandler::handleEventsFor(this);
}

PageWithEditField::~PageWithEditField() {
  WindowEventHandler::stopHandlingEventsFor(this);
  ICommandHandler::stopHandlingEventsFor(this);
}

void PageWithEditField::Setup(IWindow* pageWindow) {
  if (pageWindow) mle.moveSizeTo(IRectangle(IPoint(0, 0), pageWindow->size()));
}

IString PageWithEditField::TextOf() const { return mle.length() ? mle.text() : IString(); }

PageStatistics::PageStatistics(::Notebook* notebook, IWindow* owner, long)
    : PageWithEditField(notebook, owner, 1200, "STATS", kStatisticsField) {}

void PageStatistics::UpdateStatistics(char* text) {
  IFUNCTRACE_DEVELOP();
  if (text) mle.addAsLast(text);
  DisableDialog();
}

void PageStatistics::DisableDialog() { mle.disableDataUpdate(); }

PageUserNotes::PageUserNotes(::Notebook* notebook, IWindow* owner, long)
    : PageWithEditField(notebook, owner, 1300, "NOTES", kNotesField) {}

void PageUserNotes::AddText(char* text) {
  IFUNCTRACE_DEVELOP();
  if (!text) return;
  // The first text of an empty field follows two line feeds; later texts follow directly.
  if (mle.length() == 0) mle.addAsLast("\n\n");
  mle.addAsLast(text);
}

void PageUserNotes::AddSavedText(char* text) {
  if (text) mle.addAsLast(text);
}
