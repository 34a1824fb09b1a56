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

namespace {

void FillPageWith(IMultiLineEdit& field, IWindow* pageWindow) {
  if (pageWindow) field.moveSizeTo(IRectangle(IPoint(0, 0), pageWindow->size()));
}

IString TextOfField(const IMultiLineEdit& field) { return field.length() ? field.text() : IString(); }

}  // namespace

PageStatistics::PageStatistics(::Notebook* notebook, IWindow* owner, long)
    : PageBase(notebook, owner, 1200, IString("STATS"), IString("STATS")),
      mle(kStatisticsField, this) {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::handleEventsFor(this);
  WindowEventHandler::handleEventsFor(this);
}

PageStatistics::~PageStatistics() {
  IFUNCTRACE_DEVELOP();
  WindowEventHandler::stopHandlingEventsFor(this);
  ICommandHandler::stopHandlingEventsFor(this);
}

void PageStatistics::Setup(IWindow* pageWindow) { FillPageWith(mle, pageWindow); }

void PageStatistics::UpdateStatistics(char* text) {
  IFUNCTRACE_DEVELOP();
  if (text) mle.addAsLast(text);
  DisableDialog();
}

void PageStatistics::DisableDialog() { mle.disableDataUpdate(); }

IString PageStatistics::TextOf() const { return TextOfField(mle); }

PageUserNotes::PageUserNotes(::Notebook* notebook, IWindow* owner, long)
    : PageBase(notebook, owner, 1300, IString("NOTES"), IString("NOTES")),
      mle(kNotesField, this) {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::handleEventsFor(this);
  WindowEventHandler::handleEventsFor(this);
}

PageUserNotes::~PageUserNotes() {
  IFUNCTRACE_DEVELOP();
  WindowEventHandler::stopHandlingEventsFor(this);
  ICommandHandler::stopHandlingEventsFor(this);
}

void PageUserNotes::Setup(IWindow* pageWindow) { FillPageWith(mle, pageWindow); }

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

IString PageUserNotes::TextOf() const { return TextOfField(mle); }
