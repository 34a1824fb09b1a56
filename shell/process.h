// The main window: the frame the user sees first, with its menu bar, a black client area on
// which the mosaic draws and an information area along its bottom edge. It owns the shell's
// services, the table of image slots and the filter-thread pool, and stops every worker at Exit.
#pragma once

#include <memory>
#include <string>

#include "filters/filter_thread_slot.h"
#include "platform/iclui.h"
#include "platform/os2.h"
#include "shell/services/main_window.h"
#include "shell/services/telescope_interface.h"
#include "shell/services/window_event_handler.h"
#include "viewer/keyboard_manager.h"

class AudioEffects;
class ConfigurationWindow;
class FileWindow;
class HelpEventHandler;
class ImageMosaic;
class uiApplicationWindowThreadFn;
class Notebook;
class ProductInformation;

enum OPERATING_MODE : BYTE {
  OPERATING_MODE_IDLE = 0,
  OPERATING_MODE_MOSAIC = 1,
  OPERATING_MODE_VIEWING = 2,
};

enum RunState : int {
  RUNSTATE_SELECTING_FILE = 1,
  RUNSTATE_EXITING = 6,
};

inline constexpr ULONG MINIMIZE_IMAGE_LIMIT = 8;

// Menu 1001.
inline constexpr USHORT MENU_VIEW_PORT = 100;
inline constexpr USHORT MENU_MOSAIC = 101;
inline constexpr USHORT MENU_CONFIGURATION = 104;
inline constexpr USHORT MENU_PRODUCT_INFORMATION = 107;
inline constexpr USHORT MENU_EXIT = 108;
inline constexpr USHORT MENU_HELP = 109;
inline constexpr USHORT CMD_CONFIGURATION_CLOSED = 2230;

inline constexpr ULONG MAIN_WINDOW_ID = 1001;
inline constexpr ULONG INFORMATION_AREA_ID = 1003;
inline constexpr ULONG NOTEBOOK_FRAME_ID = 1049;
inline constexpr ULONG NOTEBOOK_ID = 1048;

class uiApplicationWindow : public MainWindow, public ICommandHandler, public WindowEventHandler {
 public:
  explicit uiApplicationWindow(unsigned long id);
  ~uiApplicationWindow() override;

  void ClientRegion(LONG* box) override;  // a BOX of eight values, for the mosaic
  void SetState(RunState state);
  void SetInformationAreaText(const IString text);
  void RefreshPreferredFileLocation();
  IBase::Boolean setupHelpHandler();
  IBase::Boolean setupChildHelpHandler(IFrameWindow* frame);

  void SetFilterPreferences(IEvent& event);
  void HotKeyResponse(HOT_KEY key);

  // The image slots.
  void PrepareNextAvailableTelescope(long start, IBase::Boolean ask);
  void UseExistingTelescope(void* record);
  void SetupNewTelescope(void* record);
  void StartImageShutdown(void* telescope);
  void MakeTelescopeEntryAvailable(long slot);
  IBase::Boolean PrimaryWindowCannotBeMinimized();
  void DisableMinMaxButton();
  void EnableMinMaxButton();
  void ForceSecondaryThreadsShutdown();

  // The filter-thread pool: hand-out on image threads, give-back on the main thread.
  FILTER_THREAD_SLOT* AvailableFilterThread() override;
  void ReturnFilterThread(ULONG slot);
  void HaltRequestsOf(HWND image);
  void ShutdownFilterThreads();

  // True once Exit has seen every other thread end.
  bool WorkersEnded() const { return fWorkersEnded; }

 protected:
  Boolean command(ICommandEvent& event) override;
  Boolean systemCommand(ICommandEvent& event) override;
  Boolean callback(IEvent& event) override;

 private:
  friend struct uiApplicationWindowTestAccess;

  void SetUpFilterPool();
  bool ChooseImageFile();  // the open-file dialog; false when nothing was chosen
  void ApplyMinimizeRule();
  void SetUpSlotTable();
  void Shutdown();
  void WaitForOtherThreads();

  BYTE bOperatingMode = OPERATING_MODE_IDLE;
  ULONG fNotebookShown = 0;
  std::unique_ptr<HelpEventHandler> pHelpHandler;
  TelescopeInterface SlotTable[16];
  LONG lSlotIndex = 0;
  FileWindow* pFileDialog = nullptr;
  LONG lNotebookWidth = 0, lNotebookHeight = 0;
  LONG lNotebookFrameWidth = 0, lNotebookFrameHeight = 0;
  std::unique_ptr<Notebook> pNotebook;
  std::unique_ptr<AudioEffects> pAudio;
  ImageMosaic* pMosaic = nullptr;
  RECTL rectMosaicArea{0, 0, 0, 0};
  std::unique_ptr<IFrameWindow> pNotebookFrame;
  std::unique_ptr<KeyboardManager> pKeyboard;
  IString strPreferredLocation;
  IString strImageDirectory;
  char szFilePattern[8] = "*.IMQ";
  HWND hwndMinMax = 0;
  HPS hpsMain = 0;
  ConfigurationWindow* pConfigurationWindow = nullptr;
  IString strChosenFile;
  std::unique_ptr<ProductInformation> pProductInformation;
  IMenuBar MenuBar;
  IStaticText InformationArea;
  LONG lMenuHeight = 0;
  LONG lFullScreenHeight = 0, lFullScreenWidth = 0;
  uiApplicationWindowThreadFn* pThreadFn = nullptr;
  IThread* pThread = nullptr;
  bool fWorkersEnded = false;
  bool fExiting = false;  // Exit or Close has begun: no new image is started
  bool fFilterPoolClosed = false;  // under the pool lock: the filter threads were told to end
};

// Moves a frame so that it is centred on the desktop (integer halves of the spare room).
void CentreOnDesktop(IWindow& frame);
