/*
 * Runs the configuration dialog from inside its own constructor: the fields are filled from the
 * stored settings, the modal loop runs, and button commands arrive at the command handler before
 * the constructor returns. Continue checks the directories, stores them and closes; Cancel closes
 * without storing. Either way a closing command is posted to the owner, which then deletes the
 * object. The settings object must exist before the dialog is made.
 */
#include "shell/configuration_window.h"

#include "shell/services/file_system.h"
#include "shell/process.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"

namespace {

// These numbers must agree with dialog template 1004, where the controls are created; the members
// below only attach to them by id.
constexpr unsigned long kDialogId = 1004;
constexpr unsigned long kClosedCommand = 2230;
constexpr unsigned long kInvertBox = 2226;
constexpr unsigned long kImageField = 2200, kTempWorkField = 2204, kSavedField = 2208, kPaletteField = 2210;
constexpr unsigned long kContinue = 2212, kCancel = 2216;
constexpr unsigned long kFieldLimit = 60;

}  // namespace

// Everything the command handler uses, the directory checker included, must be ready before
// showModally, because the whole dialogue with the user takes place in that last call.
ConfigurationWindow::ConfigurationWindow(IWindow* owner)
    : IFrameWindow(IResourceId(kDialogId), owner),
      pOwner(owner),
      InvertImages(kInvertBox, this),
      ImageFileLocation(kImageField, this),
      TempWorkFileLocation(kTempWorkField, this),
      SavedFileLocation(kSavedField, this),
      PaletteFileLocation(kPaletteField, this),
      Continue(kContinue, this),
      Cancel(kCancel, this) {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::handleEventsFor(this);
  PositionWindow();
  setBackgroundColor(Colors[COLOR_TEAL]);
  setForegroundColor(Colors[COLOR_NAVY]);
  pFileSystem = std::make_unique<FileSystem>();
  for (IEntryField* field : {&ImageFileLocation, &TempWorkFileLocation, &SavedFileLocation, &PaletteFileLocation})
    field->setLimit(kFieldLimit);
  // Without a valid configuration the four fields keep the empty text of the template.
  if (pTavenoConfiguration->ConfigurationIsValid()) {
    ImageFileLocation.setText(pTavenoConfiguration->PreferredFileLocationOf());
    TempWorkFileLocation.setText(pTavenoConfiguration->TempWorkFileLocationOf());
    SavedFileLocation.setText(pTavenoConfiguration->SavedFileLocationOf());
    PaletteFileLocation.setText(pTavenoConfiguration->PaletteFileLocationOf());
    InvertImages.select(pTavenoConfiguration->InvertAllImagesOf() != 0);
  } else {
    // A first run: there is nothing to go back to.
    InvertImages.select();
    Cancel.disable();
  }
  showModally();
}

ConfigurationWindow::~ConfigurationWindow() {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::stopHandlingEventsFor(this);
}

void ConfigurationWindow::PositionWindow() {
  IFUNCTRACE_DEVELOP();
  CentreOnDesktop(*this);
}

// Returning true marks the command as handled. Continue does so even when a check fails, which
// leaves the dialog open for correction instead of passing the command on to default processing.
IBase::Boolean ConfigurationWindow::command(ICommandEvent& event) {
  IFUNCTRACE_DEVELOP();
  switch (event.commandId()) {
    case kContinue:
      if (IsInformationValid()) {
        UpdateInformation();
        TellOwnerAndDismiss();
      }
      return true;
    case kCancel:
      TellOwnerAndDismiss();
      return true;
  }
  return false;
}

void ConfigurationWindow::TellOwnerAndDismiss() {
  // Posted, not sent: the owner deletes this object on receiving the command, and a direct call
  // would do that while this method is still running.
  pOwner->postEvent(WM_COMMAND, MPFROMSHORT(kClosedCommand), MPFROMSHORT(kDialogId));
  dismiss(0);
}

// Returns 1 when all four fields pass, 0 at the first that fails, so the user sees one message at
// a time, in the order of the table.
ULONG ConfigurationWindow::IsInformationValid() {
  IFUNCTRACE_DEVELOP();
  struct Entry {
    IEntryField* field;
    const char* invalid;
    const char* blank;  // the message when it must not be blank
  };
  const Entry entries[] = {
      {&ImageFileLocation, "Invalid 'Initial Image File Location' Path/Directory", nullptr},
      {&TempWorkFileLocation, "Invalid 'Temporary Work File Location' Path/Directory",
       "'Temporary Work File Location' Path/Directory can't be blank"},
      {&SavedFileLocation, "Invalid 'Saved Output File Location' Path/Directory", nullptr},
      {&PaletteFileLocation, "Invalid 'Palette File Location' Path/Directory", nullptr},
  };
  for (const Entry& e : entries) {
    // The path is a local copy, so the slash added for the test stays out of the field: "C:" is
    // tested as "C:/" but stored as "C:".
    IString path = e.field->text().strip();
    const char* failure = nullptr;
    if (path.isEmpty()) {
      // A null blank message means that the field may stay empty, and the loop goes on; only the
      // temporary work directory has one.
      failure = e.blank;
    } else {
      // A drive alone ("C:") is tested as its root.
      if (path.length() <= 3 && !path.str().ends_with('/')) path += "/";
      if (!pFileSystem->ValidDirectoryName(path)) failure = e.invalid;
    }
    if (!failure) continue;
    IMessageBox box(this);
    box.show(failure, IMessageBox::okButton | IMessageBox::errorIcon | IMessageBox::applicationModal);
    // The focus moves after the box has closed, putting the user in the field to correct.
    e.field->setFocus();
    return 0;
  }
  return 1;
}

// Expects IsInformationValid to have passed, as it does not check again. All values are set first
// and written once.
void ConfigurationWindow::UpdateInformation() {
  IFUNCTRACE_DEVELOP();
  // The text that was tested is the one stored: blanks around a path would fail every load.
  pTavenoConfiguration->SetPreferredFileLocation(ImageFileLocation.text().strip());
  pTavenoConfiguration->SetTempWorkFileLocation(TempWorkFileLocation.text().strip());
  pTavenoConfiguration->SetSavedFileLocation(SavedFileLocation.text().strip());
  pTavenoConfiguration->SetPaletteFileLocation(PaletteFileLocation.text().strip());
  pTavenoConfiguration->SetInvertAllImages(InvertImages.isSelected() ? 1 : 0);
  // A failed write is reported but does not keep the dialog open: the caller dismisses it either
  // way.
  if (!pTavenoConfiguration->Write()) {
    IMessageBox box(this);
    box.show(pTavenoConfiguration->WriteFailureText(), IMessageBox::okButton | IMessageBox::errorIcon | IMessageBox::applicationModal);
  }
}
