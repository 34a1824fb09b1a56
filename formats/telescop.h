// The image slot object: on its slot's thread it receives the slot's events, opens one image file
// at a time, decodes archive images into the work file, chooses the reader that recognises the
// file, reads its label, sets the window's caption, makes and fills the image's notebook pages,
// and pushes the pixels into its image window. On close it removes them and gives the slot back.
#pragma once

#include <cstdio>
#include <string>

#include "formats/teleres.h"
#include "platform/iclui.h"
#include "shell/services/telescope_interface.h"
#include "shell/services/window_event_handler.h"
#include "viewer/image_file_source.h"

class ImageWindow;
class Notebook;
class PagePrimaryImage;
class PageStatistics;
class PageUserNotes;
class FileSystem;
class TelescopeResolutionEnhancer;

class Telescope : public IFrameWindow, public ICommandHandler, public WindowEventHandler, public ImageFileSource {
 public:
  Telescope(IWindow* owner, TelescopeInterface* slot, IBase::Boolean makeImageWindow);
  ~Telescope() override;

  LONG ProcessNewImageFile();
  LONG AcquireObject(char* path, IBase::Boolean interactive);
  LONG RetrieveImage(IBase::Boolean interactive, IBase::Boolean reduce, long cellWidth, long cellHeight);
  LONG ReleaseObject();
  void FreePreviousImageResources();
  HPS AssociatedImageHPS();

  char* ExternalFileNameOfImage() override;
  void LoadImageNotesTo(char* buffer) override;
  void LoadImagePrologTo(char* buffer) override;
  IWindow* SourceWindow() override { return this; }
  ImageExport* NewImageExport(ImageWindow* window) override;
  LONG ImageWidthOf() const { return lImageWidth; }
  LONG ImageHeightOf() const { return lRowCount; }
  ImageWindow* ImageWindowOf() const { return pImageWindow; }
  PagePrimaryImage* PrimaryPageOf() const { return pPrimaryPage; }
  PageStatistics* StatisticsPageOf() const { return pStatisticsPage; }
  PageUserNotes* NotesPageOf() const { return pNotesPage; }

 protected:
  Boolean command(ICommandEvent&) override { return false; }
  Boolean systemCommand(ICommandEvent&) override { return false; }
  Boolean callback(IEvent& event) override;

 private:
  LONG IdentifyWithReader(const std::string& chosenPath, bool pngFirst);
  LONG LoadPngTexts();
  void ScanLabel(bool interactive);
  void CaptionAndPages();
  void RemovePages();
  void DeletePageObjects();
  void DeleteReader();
  void RemoveWorkFiles();  // those a failed load made
  void GiveBackBoxText();
  void Diagnose(const char* text);

  Notebook* pNotebook = nullptr;
  ImageWindow* pImageWindow = nullptr;
  char szSlotName[8] = {};
  IWindow* pOwner = nullptr;
  LONG fNewBitmap = 1;
  LONG fReduced = 0;
  TelescopeInterface* pSlot = nullptr;
  TelescopeResolutionEnhancer* pReader = nullptr;
  PagePrimaryImage* pPrimaryPage = nullptr;
  PageStatistics* pStatisticsPage = nullptr;
  PageUserNotes* pNotesPage = nullptr;
  FileSystem* pFileSystem = nullptr;
  char szDiagnostic[108] = {};
  char* pLabelText = nullptr;
  char* pNotesText = nullptr;
  char* pBoxText = nullptr;
  std::string strChosenPath;  // the load's chosen path, which the detached-label reader keeps
  std::string szWorkFile;  // the work file's full name; never cut (a cut name could name another file)
  std::string strWorkDirectory;  // the run's private work directory of this load; empty: none
  FILE* pImageFile = nullptr;
  LONG lRecordBytes = 0;
  LONG lSuffixBytes = 0;
  LONG lPrefixBytes = 0;
  int64_t lMaxBytes = 0;
  LONG lTransferBytes = 0;
  LONG cxBitmap = 0, cyBitmap = 0;
  char szMissionPhase[50] = {};
  char szSpacecraft[50] = {};
  char szTarget[50] = {};
  char szImageId[50] = {};
  char szTitle[256] = {};
  LONG lImageWidth = 0;
  LONG lRowCount = 0;
  LONG lRowStride = 0;
  bool fHoldsLoadLock = false;
  bool fPngFrontEndRan = false;
  char szStatusText[256] = {};
};
