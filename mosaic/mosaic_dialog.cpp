// The mosaic's dialog: the default layout, the button states by run state, the commands,
// the frame counts, the choice of files, the picking of frames and Save List. Main thread only.
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "mosaic/image_mosaic.h"
#include "mosaic/mosaic_geometry.h"
#include "shell/services/error_box.h"
#include "shell/services/main_window.h"
#include "shell/services/audio_effects.h"
#include "shell/services/display.h"
#include "shell/services/file_system.h"
#include "shell/services/file_window.h"
#include "shell/services/help_event_handler.h"
#include "shell/services/taveno_configuration.h"

namespace {

constexpr unsigned long kContinue = 2320, kPause = 2330, kSaveList = 2334, kCancel = 2340;
constexpr char kFrameCountMessage[] = "FRAMES entry must be in range 1-9";

// One digit from 1 to 9 with the field's one-character limit: a non-empty string of decimal
// digits that is not "0".
bool IsValidFrameCount(const IString& text) {
  const std::string s = text.str();
  if (s.empty() || s == "0") return false;
  return std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

IRectangle Bounding(const IRectangle& a, const IRectangle& b) {
  return IRectangle(std::min(a.left(), b.left()), std::min(a.bottom(), b.bottom()), std::max(a.right(), b.right()),
                    std::max(a.top(), b.top()));
}

}  // namespace

void ImageMosaic::SetDefaultLayout() {
  IFUNCTRACE_DEVELOP();
  lFramesWide = 4;
  lFramesHigh = 3;
  Continue.enable();
  Cancel.enable();
  Help.enable();
  Pause.disable();
  const MOSAIC_LAYOUT layout = DefaultLayoutFor(pDisplay->ScreenHeightOf());
  lFramesWide = layout.lFramesWide;
  lFramesHigh = layout.lFramesHigh;
  // The frame round the buttons, the options group and the list, with 15 pels left and right and
  // 20 below and above, its lower-left corner at (5, y).
  const IRectangle around = Bounding(Bounding(Continue.rect(), OptionsGroup.rect()), SelectionList.rect());
  const ISize size(around.width() + 30, around.height() + 40);
  moveSizeTo(IRectangle(IPoint(5, layout.lDialogBottom), size));
  FramesWide.setText(IString::format("%1d", static_cast<int>(lFramesWide)));
  FramesHigh.setText(IString::format("%1d", static_cast<int>(lFramesHigh)));
}

IBase::Boolean ImageMosaic::setupHelpHandler() {
  IFUNCTRACE_DEVELOP();
  pHelpHandler = new HelpEventHandler(this, true);
  pHelpHandler->handleEventsFor(this);
  pHelpHandler->RegisterWithHelpHandler(this);
  return true;
}

void ImageMosaic::SetButtonStates() {
  switch (bRunState) {
    case MOSAIC_CANCELLED: return;
    case MOSAIC_RUNNING:
      Pause.enable();
      Cancel.disable();  // the user pauses first
      break;
    default:
      Pause.disable();
      Cancel.enable();
      break;
  }
  Continue.enable();
  SaveList.enable();
  Continue.setFocus();
}

void ImageMosaic::BringToForeground() {
  IFUNCTRACE_DEVELOP();
  SetButtonStates();
  showModally();
}

IBase::Boolean ImageMosaic::command(ICommandEvent& event) {
  IFUNCTRACE_DEVELOP();
  switch (event.commandId()) {
    case kContinue:
      if (bRunState == MOSAIC_RUNNING) {
        dismiss(0);
        return true;
      }
      if (ParseOptions() != 0) return true;
      // The grid is fixed for the rest of the mosaic's life.
      FramesWide.disableDataUpdate();
      FramesHigh.disableDataUpdate();
      FramesWideLabel.disable();
      FramesHighLabel.disable();
      PartitionIntoFrames();
      StatusLine.setText(" ");
      StatusLine.hide();
      if (bRunState == MOSAIC_PAUSED) {
        bRunState = MOSAIC_RUNNING;
        pMainWindow->postEvent(WM_USER_PROCESSING, 0, 0);
        postEvent(WM_USER_MOSAIC_TICK, 0, 0);
        dismiss(0);
        return true;
      }
      bRunState = MOSAIC_RUNNING;
      dismiss(0);
      if (SelectImageFiles() == 0) {
        lFileIndex = -1;
        WinSetActiveWindow(HWND_DESKTOP, hwndMainFrame);
        BuildNextMosaicFrame();
      }
      return true;
    case kPause:
      bRunState = MOSAIC_PAUSED;  // the file being loaded is finished; no further one starts
      Cancel.enable();
      pMainWindow->postEvent(WM_USER_MOSAIC_PAUSED, 0, 0);
      dismiss(0);
      return true;
    case kSaveList:
      CreateFileFromSelectedList();
      return true;
    case kCancel:
      bRunState = MOSAIC_CANCELLED;
      pMainWindow->postEvent(WM_USER_MOSAIC_CLOSED, 0, 0);
      dismiss(0);
      return true;
  }
  return false;
}

void ImageMosaic::ShowStatus(COLOR_ID colour, const IString& text) {
  StatusLine.setForegroundColor(Colors[colour]);
  StatusLine.setText(text);
}

LONG ImageMosaic::ParseOptions() {
  IFUNCTRACE_DEVELOP();
  struct Count {
    IEntryField* field;
    LONG* value;
  };
  // Wide first; the second field is not read when the first is wrong.
  for (const Count& c : {Count{&FramesWide, &lFramesWide}, Count{&FramesHigh, &lFramesHigh}}) {
    const IString text = c.field->text();
    if (!IsValidFrameCount(text)) {
      ShowStatus(COLOR_DARK_RED, kFrameCountMessage);
      pAudio->DefaultWarning();
      StatusLine.show();
      return RC_INVALID_FRAME_COUNT;
    }
    *c.value = static_cast<LONG>(text.asInt());
  }
  return 0;
}

LONG ImageMosaic::SelectImageFiles() {
  IFUNCTRACE_DEVELOP();
  strImageDirectory = pTavenoConfiguration->PreferredFileLocationOf();
  strImageDirectoryCopy = strImageDirectory;
  IFileDialog::Settings settings;
  settings.setInitialDrive(strImageDirectoryCopy);
  settings.setFileName("*.IMQ");
  settings.setTitle("MOSAIC Image File Selection Window");
  delete pFileDialog;  // the previous run's choice
  pFileDialog = nullptr;
  try {
    pFileDialog = new FileWindow(pMainWindow, this, settings, IFileDialog::multiSelection);
    if (pFileDialog->pressedOK()) return 0;
  } catch (IException&) {
    ShowErrorBox(IString::format("%s\n\n%s\n\n%s\n%s", "TAVENO", "ERROR in opening File Selection Dialog ",
                                 "USER RESPONSE: verify that the default directory is valid in Configuration Setup",
                                 "If your default is a CD-ROM drive, check to see that there is a disk in place."));
  }
  delete pFileDialog;
  pFileDialog = nullptr;
  return RC_SELECTION_CANCELLED;
}

void ImageMosaic::AddFrameImageToSelectedList(IEvent&) {
  IFUNCTRACE_DEVELOP();
  if (strPreviousFile.isEmpty()) return;  // no frame handled yet
  IString message;
  if (strPreviousFile != strLastSelected) {
    strLastSelected = strPreviousFile;
    SelectionList.addAsLast(strPreviousFile);
    message = IString("Selected file: ") + strPreviousFile;
  } else {
    message = "Thanks, you have already selected this image";
  }
  // The main window gets a copy of its own, however long the path.
  WinPostMsgText(hwndMainFrame, WM_USER_STATUS_TEXT, 0, message);
}

void ImageMosaic::CreateFileFromSelectedList() {
  IFUNCTRACE_DEVELOP();
  const long first = SelectionList.selection();
  if (first == IListBox::notFound) {
    ShowStatus(COLOR_DARK_RED, "No file names selected...");
    pAudio->DefaultWarning();
  } else {
    FILE* stream = nullptr;
    const IString path = pFileSystem->AllocateSelectionListFile(&stream);
    if (!stream) {
      ShowStatus(COLOR_DARK_RED, path);  // the error text in place of the path
      pAudio->DefaultWarning();
    } else {
      const unsigned long count = SelectionList.count();
      for (unsigned long i = static_cast<unsigned long>(first); i < count; ++i)
        if (SelectionList.isSelected(i)) pFileSystem->AddRecordToFile(stream, SelectionList.itemText(i));
      // A record that did not reach the disk is no saved list: say so rather than "Saved To: ".
      const bool failed = std::fflush(stream) != 0 || std::ferror(stream) != 0;
      pFileSystem->CloseFile(stream);
      if (failed) {
        ShowStatus(COLOR_DARK_RED, "Error writing to output list file");
        pAudio->DefaultWarning();
      } else {
        ShowStatus(COLOR_BLACK, IString("Saved To: ") + path);
      }
    }
  }
  StatusLine.show();
}
