// The main window's reaction to its menu bar, to the events the other parts post to it and to
// three platform messages: what the information area shows, with which tone and pause, which
// menu items are enabled, and which mode the main window is in.
#include <string>

#include "mosaic/image_mosaic.h"
#include "shell/services/audio_effects.h"
#include "shell/configuration_window.h"
#include "shell/process.h"
#include "shell/product_information.h"
#include "shell/services/error_box.h"
#include "shell/services/load_stop.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"

namespace {

// The numbers in the last two names are the pause handed to the audio object with the warning.
enum class Tone { None, Short, Pause3000, Pause1000 };

// The events that only show a text (and sound a tone).
struct MessageRow {
  ULONG event;
  // An index into MessageTable, not the text itself.
  MESSAGE_ID message;
  Tone tone;
};

// An event listed here is fully handled by its row and never reaches the switch in callback, so an
// event that needs further action belongs there instead. Two events may share a text, as the two
// buffer errors do.
constexpr MessageRow kMessageRows[] = {
    {WM_USER_PROCESSING, MSG_PROCESSING, Tone::None},
    {WM_USER_MOSAIC_PAUSED, MSG_MOSAIC_PAUSED, Tone::None},
    {WM_USER_MAX_PALETTES, MSG_MAX_PALETTES, Tone::Pause3000},
    {WM_USER_PALETTE_FILE_ERROR, MSG_PALETTE_FILE_OPEN_ERROR, Tone::Pause3000},
    {WM_USER_INVALID_PALETTE_FORMAT, MSG_INVALID_PALETTE_FORMAT, Tone::Pause3000},
    {WM_USER_PALETTE_NEEDS_256_COLORS, MSG_PALETTE_NEEDS_256_COLORS, Tone::Short},
    {WM_USER_NO_PALETTE_FILES, MSG_NO_PALETTE_FILES, Tone::Short},
    {WM_USER_INVALID_IMAGE_FORMAT, MSG_INVALID_IMAGE_FORMAT, Tone::Pause3000},
    {WM_USER_VARIABLE_BLOCK_ERROR, MSG_VARIABLE_BLOCK_ERROR, Tone::Pause3000},
    {WM_USER_IMAGE_FILE_ERROR, MSG_IMAGE_FILE_OPEN_ERROR, Tone::Pause3000},
    {WM_USER_WORK_FILE_ERROR, MSG_WORK_FILE_OPEN_ERROR, Tone::Pause3000},
    {WM_USER_NO_IMAGE_MEMORY, MSG_NO_IMAGE_MEMORY, Tone::Pause3000},
    {WM_USER_BUFFER_ALLOCATION_ERROR, MSG_BUFFER_ALLOCATION_ERROR, Tone::Pause3000},
    {WM_USER_IMAGE_BUFFER_ERROR, MSG_BUFFER_ALLOCATION_ERROR, Tone::Pause3000},
    {WM_USER_MOSAIC_SIZE_MISMATCH, MSG_MOSAIC_SIZE_MISMATCH, Tone::Pause3000},
    {WM_USER_MAX_FILTERS, MSG_MAX_FILTERS, Tone::Short},
    {WM_USER_HUFFMAN_DECODE_FAILED, MSG_HUFFMAN_DECODE_FAILED, Tone::Short},
    {WM_USER_UNKNOWN_TYPE_CANCELLED, MSG_UNKNOWN_TYPE_CANCELLED, Tone::Short},
    {WM_USER_FILTER_ACTIVE, MSG_FILTER_ACTIVE, Tone::Pause3000},
    {WM_USER_IMAGE_PRINTING, MSG_IMAGE_PRINTING, Tone::Pause3000},
    {WM_USER_FILTER_THREADS_BUSY, MSG_FILTER_THREADS_BUSY, Tone::Pause3000},
    {WM_USER_MAX_OVERLAYS, MSG_MAX_OVERLAYS, Tone::Pause3000},
    {WM_USER_ANNOTATION_CANCELLED, MSG_ANNOTATION_CANCELLED, Tone::Pause1000},
};

}  // namespace

// Handles the menu bar and the configuration dialog's closing command. Items are disabled before
// their work starts, so that they can't be chosen twice; some are enabled again here, others only
// when a later event reports the end.
IBase::Boolean uiApplicationWindow::command(ICommandEvent& event) {
  IFUNCTRACE_DEVELOP();
  switch (event.commandId()) {
    case MENU_VIEW_PORT:
      MenuBar.disableItem(MENU_VIEW_PORT);
      MenuBar.disableItem(MENU_MOSAIC);
      bOperatingMode = OPERATING_MODE_VIEWING;
      // Only the first View Port shows the notebook. Later ones leave it as it is, and F3 brings
      // it back if it is hidden or minimised.
      if (!fNotebookShown) {
        pNotebookFrame->show();
        fNotebookShown = 1;
      }
      // -1 asks for any available slot; WM_USER_START_PROCESSING reads it when the posted event
      // arrives, so it must be set by then.
      lSlotIndex = -1;
      postEvent(WM_USER_START_PROCESSING, 0, 0);
      return true;
    case MENU_MOSAIC:
      MenuBar.disableItem(MENU_MOSAIC);
      MenuBar.disableItem(MENU_VIEW_PORT);
      bOperatingMode = OPERATING_MODE_MOSAIC;
      pNotebookFrame->hide();
      // An existing mosaic is reused and only brought forward. Its item is enabled again at once,
      // while View Port stays disabled until a later event enables it.
      if (!pMosaic) pMosaic = new ImageMosaic(this, &SlotTable[0]);
      pMosaic->BringToForeground();
      MenuBar.enableItem(MENU_MOSAIC);
      return true;
    case MENU_CONFIGURATION:
      MenuBar.disableItem(MENU_CONFIGURATION);
      pConfigurationWindow = new ConfigurationWindow(this);  // modal inside its constructor
      // The constructor has returned, so the dialog is over and any new image directory is already
      // stored; the next file dialog starts from it.
      RefreshPreferredFileLocation();
      MenuBar.enableItem(MENU_CONFIGURATION);
      return true;
    case CMD_CONFIGURATION_CLOSED:
      // The dialog can't delete itself inside its own handler, so this posted command does it from
      // outside.
      delete pConfigurationWindow;
      pConfigurationWindow = nullptr;
      return true;
    case MENU_PRODUCT_INFORMATION:
      MenuBar.disableItem(MENU_PRODUCT_INFORMATION);
      // The item stays disabled until WM_USER_PRODUCT_INFO_CLOSED arrives. The window object is
      // kept and shown again next time.
      pProductInformation->showModally();
      return true;
    case MENU_EXIT:
      Shutdown();
      return true;
  }
  return false;
}

// Takes over only the close request; other system commands go on to default processing. Unlike
// Shutdown it neither waits for the workers nor sets fWorkersEnded, so TavenoMain then leaves the
// main window and the settings undeleted.
IBase::Boolean uiApplicationWindow::systemCommand(ICommandEvent& event) {
  IFUNCTRACE_DEVELOP();
  if (event.commandId() != SC_CLOSE) return false;
  SetState(RUNSTATE_EXITING);
  // The workers end with the process, which gives them only a moment after the main window's
  // loop ends: a load in progress stops between its chunks and records, as on Exit.
  load_stop::Request();
  postEvent(WM_QUIT);
  return true;
}

// Looks the event up in the message table first and then in the switch. True ends the handling of
// an event; false lets default processing follow, also after some work has been done here.
IBase::Boolean uiApplicationWindow::callback(IEvent& event) {
  const ULONG id = event.eventId();
  for (const MessageRow& row : kMessageRows) {
    if (row.event != id) continue;
    // The text shows before the tone starts (the area repaints at once).
    SetInformationAreaText(MessageTable[row.message]);
    switch (row.tone) {
      case Tone::None: break;
      case Tone::Short: pAudio->ShortWarning(); break;
      case Tone::Pause3000: pAudio->ShortWarningWithPause(3000); break;
      case Tone::Pause1000: pAudio->ShortWarningWithPause(1000); break;
    }
    return true;
  }
  switch (id) {
    case WM_USER_LOAD_FINISHED:
      MenuBar.enableItem(MENU_VIEW_PORT);
      return true;
    case WM_USER_START_PROCESSING:
      // The second argument tells a free choice of slot from a fixed one: -1 becomes (0, true),
      // while 3 becomes (3, false).
      if (lSlotIndex == -1) PrepareNextAvailableTelescope(0, true);
      else PrepareNextAvailableTelescope(lSlotIndex, false);
      return true;
    case WM_USER_CLOSE_IMAGE:
      StartImageShutdown(event.parameter2());
      return true;
    case WM_USER_TELESCOPE_RELEASED:
      MakeTelescopeEntryAvailable(static_cast<long>(event.parameter2().asUnsignedLong()));
      return true;
    case WM_USER_MOSAIC_COMPLETE:
      SetInformationAreaText("MOSAIC processing has completed");
      pAudio->ShortWarning();
      return true;
    case WM_USER_MOSAIC_CLOSED:
      // The pointer is cleared before the refresh: the background and mouse cases below test it,
      // and the erase that the refresh brings must find no mosaic. A null pointer also makes the
      // next Mosaic command build a new one.
      delete pMosaic;
      pMosaic = nullptr;
      refresh();
      MenuBar.enableItem(MENU_VIEW_PORT);
      MenuBar.enableItem(MENU_MOSAIC);
      bOperatingMode = OPERATING_MODE_IDLE;
      return true;
    case WM_USER_LOAD_FAILED:
    case WM_USER_CLEAR_STATUS:
      // A single blank wipes whatever text was left standing.
      SetInformationAreaText(" ");
      return true;
    case WM_USER_STATUS_TEXT: {
      // The event carries a bare pointer, so the sender must keep the text alive until this runs.
      // Null shows as an empty line.
      const char* text = static_cast<const char*>(static_cast<void*>(event.parameter2()));
      SetInformationAreaText(text ? text : "");
      return true;
    }
    case WM_USER_TELESCOPE_SIZE_MISMATCH:
      // Tries the next slot: from 2 the index goes to 3, and the posted event then asks for slot 3
      // itself. The search ends with the busy message once the index reaches MAX_TELESCOPES.
      lSlotIndex += 1;
      if (lSlotIndex < static_cast<LONG>(MAX_TELESCOPES)) {
        SetInformationAreaText(MessageTable[MSG_SEARCHING_TELESCOPE]);
        postEvent(WM_USER_START_PROCESSING, 0, 0);
      } else {
        SetInformationAreaText(MessageTable[MSG_ALL_TELESCOPES_BUSY]);
        pAudio->ShortWarningWithPause(3000);
      }
      return true;
    case WM_USER_FILTER_DONE:
    case WM_USER_FILTER_CANCELLED:
    case WM_USER_FILTER_HALTED:
      // Done, cancelled and halted need the same step: parameter 2 says which filter thread goes
      // back to the pool. No text is shown.
      ReturnFilterThread(static_cast<ULONG>(event.parameter2().asUnsignedLong()));
      return true;
    case WM_USER_FILTER_FAILED:
      // The thread is given back before the tone and its pause, so it need not wait for them.
      ReturnFilterThread(static_cast<ULONG>(event.parameter2().asUnsignedLong()));
      SetInformationAreaText(MessageTable[MSG_FILTER_ERROR]);
      pAudio->ShortWarningWithPause(3000);
      return true;
    case WM_USER_PRODUCT_INFO_CLOSED:
      MenuBar.enableItem(MENU_PRODUCT_INFORMATION);
      return true;
    case WM_USER_SET_FILTER_PREFERENCE:
      SetFilterPreferences(event);
      return false;
    case WM_USER_HOT_KEY:
      HotKeyResponse(static_cast<HOT_KEY>(event.parameter2().asUnsignedLong() & 0xFF));
      return true;
    case WM_ERASEBACKGROUND:
      // With a mosaic open the default erase is suppressed and the mosaic is asked to repaint
      // instead; without one the window erases itself as usual.
      if (!pMosaic) return false;
      pMosaic->postEvent(WM_USER_REPAINT_MOSAIC, 0, 0);
      return true;
    case WM_BUTTON1DOWN:
      // The mosaic gets the click as a selection, and false still lets the click have its normal
      // effect on the window.
      if (pMosaic) pMosaic->AddFrameImageToSelectedList(event);
      return false;
  }
  return false;  // WM_USER_WORK_FILE_WRITE_ERROR among them: nothing is shown
}

// Stores one filter setting per event: parameter 1 picks the setting, parameter 2 gives its value.
void uiApplicationWindow::SetFilterPreferences(IEvent& event) {
  IFUNCTRACE_DEVELOP();
  // Only the low byte of each parameter counts, so values must fit 0 to 255; 0x103 would be taken
  // as 3.
  const BYTE item = static_cast<BYTE>(event.parameter1().asUnsignedLong() & 0xFF);
  const BYTE value = static_cast<BYTE>(event.parameter2().asUnsignedLong() & 0xFF);
  switch (item) {
    case 0: pTavenoConfiguration->SetPreferredFilterType(value); break;
    case 1: pTavenoConfiguration->SetPreferredKernelSize(value); break;
    case 2: pTavenoConfiguration->SetPreferredKernelValue(value); break;
    case 3: pTavenoConfiguration->SetPreferredThreshold(value); break;
    case 4: pTavenoConfiguration->SetPreferredFilterArea(value); break;
    case 5: pTavenoConfiguration->SetPreferredCumulativeEffects(value); break;
    default: return;  // any other item stores nothing
  }
  // Each accepted change is written to disk at once. On failure the box appears, but the value set
  // above is not taken back.
  if (!pTavenoConfiguration->Write()) ShowErrorBox(pTavenoConfiguration->WriteFailureText());
}

void uiApplicationWindow::HotKeyResponse(HOT_KEY key) {
  IFUNCTRACE_DEVELOP();
  // Other keys, and F3 outside viewing mode, are ignored without a message.
  if (key != HOT_KEY_F3 || bOperatingMode != OPERATING_MODE_VIEWING) return;
  // F3 toggles the information notebook.
  if (!pNotebookFrame->isMinimized() && pNotebookFrame->isShowing()) {
    pNotebookFrame->minimize();
    return;
  }
  // The frame may be minimised or just hidden; restore deals with the first and show with the
  // second.
  if (pNotebookFrame->isMinimized()) pNotebookFrame->restore();
  pNotebookFrame->show();
  // Only SWP_ZORDER is given, so the zero position and size are ignored and the frame merely comes
  // to the top.
  WinSetWindowPos(pNotebookFrame->handle(), HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  pNotebookFrame->setFocus();
}
