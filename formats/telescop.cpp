#include "formats/telescop.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <new>
#include <strings.h>

#include "formats/huffman_file_decoder.h"
#include "formats/teleres.h"
#include "formats/telerese.h"
#include "platform/fs/file.h"
#include "platform/fs/path.h"
#include "platform/os2.h"
#include "shell/services/file_system.h"
#include "shell/services/load_stop.h"
#include "shell/services/memmgr.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"
#include "formats/import_exporter.h"
#include "shell/services/work_directory.h"
#include "viewer/image.h"
#include "viewer/notebook.h"
#include "viewer/notebook_pages.h"

namespace {

constexpr unsigned long kTelescopeId = 1028;
constexpr size_t kIdentificationTextSize = 500;
constexpr size_t kBoxTextSize = 4096;
constexpr int64_t kLargestPixelBlock = 16777216;  // the buffer pool's largest image block

// One load at a time in the whole process, from the start of identification to the closing of
// its file: the archive and PNG decoders, the work files and the PNG signature are single.
HMTX LoadLock() {
  static HMTX lock = [] {
    HMTX h = 0;
    DosCreateMutexSem(nullptr, &h, 0, FALSE);
    return h;
  }();
  return lock;
}

bool ContainsNoCase(const std::string& text, const char* what) {
  const size_t n = std::strlen(what);
  for (size_t i = 0; i + n <= text.size(); ++i)
    if (strncasecmp(text.data() + i, what, n) == 0) return true;
  return false;
}

// "%s %c %s": the key word, then the next non-blank character (normally "="), then the next
// blank-delimited word, cut to 49 characters. False when a part is missing.
bool ScanKeyValueWord(const std::string& line, char out[50]) {
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  };
  skipBlanks();
  if (i >= line.size()) return false;
  while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;  // the key
  skipBlanks();
  if (i >= line.size()) return false;
  ++i;  // the "=" sign, or whatever character stands there
  skipBlanks();
  if (i >= line.size()) return false;
  size_t start = i;
  while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
  size_t n = std::min<size_t>(i - start, 49);
  std::memcpy(out, line.data() + start, n);
  out[n] = 0;
  return true;
}

bool IsLeadingPartOfEnd(const std::string& line) {
  return !line.empty() && line.size() <= 4 && std::strncmp("END*", line.c_str(), line.size()) == 0;
}

struct FailureEvent {
  LONG result;
  ULONG event;
};

// The event each identification result gives (the main window's messages follow it).
constexpr FailureEvent kIdentificationEvents[] = {
    {RC_FILE_IO_ERROR, WM_USER_IMAGE_FILE_ERROR},
    {RC_INVALID_FORMAT, WM_USER_INVALID_IMAGE_FORMAT},
    {RC_VARIABLE_BLOCK_ERROR, WM_USER_VARIABLE_BLOCK_ERROR},
    {RC_DECODER_NO_MEMORY, WM_USER_NO_IMAGE_MEMORY},
    {RC_OUTPUT_FILE_OPEN_ERROR, WM_USER_WORK_FILE_ERROR},
    {RC_WORK_FILE_WRITE_ERROR, WM_USER_WORK_FILE_WRITE_ERROR},
    {RC_HUFFMAN_DECODE_FAILED, WM_USER_HUFFMAN_DECODE_FAILED},
    {RC_BITMAP_SIZE_MISMATCH, WM_USER_TELESCOPE_SIZE_MISMATCH},
    {RC_CANCELLED_BY_USER, WM_USER_UNKNOWN_TYPE_CANCELLED},
};

}  // namespace

Telescope::Telescope(IWindow* owner, TelescopeInterface* slot, IBase::Boolean makeImageWindow)
    : IFrameWindow(IResourceId(kTelescopeId), owner, owner, IRectangle(0, 0, 1, 1), IFrameWindow::noStyle),
      WindowEventHandler(this),
      pOwner(owner),
      pSlot(slot) {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::handleEventsFor(this);
  pNotebook = slot->pNotebook;
  std::memcpy(szSlotName, slot->szName, sizeof szSlotName);
  pFileSystem = new FileSystem;
  fReduced = 0;
  fNewBitmap = 1;
  if (makeImageWindow) pImageWindow = new ImageWindow(this, pOwner);
}

Telescope::~Telescope() {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::stopHandlingEventsFor(this);
  WindowEventHandler::stopHandlingEventsFor(this);
  RemovePages();
  DeleteReader();
  delete pFileSystem;
  delete pImageWindow;
}

ImageFileSource* ImageFileSourceOf(Telescope* telescope) { return telescope; }

ImageExport* Telescope::NewImageExport(ImageWindow* window) { return new ImportExporter(window); }

char* Telescope::ExternalFileNameOfImage() { return pSlot->szFileName.data(); }

void Telescope::Diagnose(const char* text) {
  std::snprintf(szDiagnostic, sizeof szDiagnostic, "%s", text);
  std::fputs(szDiagnostic, stderr);
}

LONG Telescope::ProcessNewImageFile() {
  IFUNCTRACE_DEVELOP();
  LONG rc = AcquireObject(pSlot->szFileName.data(), true);
  bool failed = rc != 0;
  if (failed && load_stop::Requested()) {
    // Stopped because the program ends: the main window is told nothing more.
  } else if (failed) {
    for (const FailureEvent& f : kIdentificationEvents)
      if (f.result == rc) pOwner->postEvent(f.event, 0, 0);
    pOwner->postEvent(WM_USER_LOAD_FAILED, 0, 0);
  } else {
    rc = RetrieveImage(true, false, 0, 0);
    switch (rc) {
      case RC_DECODER_NO_MEMORY:
      case RC_NO_MEMORY: pOwner->postEvent(WM_USER_NO_IMAGE_MEMORY, 0, 0); failed = true; break;
      case RC_FILE_IO_ERROR: pOwner->postEvent(WM_USER_IMAGE_FILE_ERROR, 0, 0); failed = true; break;
      case RC_BITMAP_SIZE_MISMATCH: pOwner->postEvent(WM_USER_TELESCOPE_SIZE_MISMATCH, 0, 0); failed = true; break;
      case RC_INVALID_FORMAT: pOwner->postEvent(WM_USER_INVALID_IMAGE_FORMAT, 0, 0); failed = true; break;
      default: rc = 0; pSlot->hpsImage = AssociatedImageHPS(); break;  // RC_SEGMENT_OVERFLOW included
    }
  }
  ReleaseObject();
  if (failed) {
    DeleteReader();
    RemoveWorkFiles();
    RemovePages();
    delete pImageWindow;
    pImageWindow = nullptr;
    pSlot->hwndImageWindow = 0;
    pSlot->ulStatus = TELESCOPE_AVAILABLE;
  }
  pSlot->lResult = rc;
  return rc;
}

LONG Telescope::AcquireObject(char* path, IBase::Boolean interactive) {
  IFUNCTRACE_DEVELOP();
  DosRequestMutexSem(LoadLock(), SEM_INDEFINITE_WAIT);
  fHoldsLoadLock = true;
  fPngFrontEndRan = false;
  lRecordBytes = lSuffixBytes = lPrefixBytes = 0;
  szImageId[0] = szSpacecraft[0] = szMissionPhase[0] = szTarget[0] = 0;
  pNotesText = nullptr;
  strChosenPath = path ? path : "";
  const std::string& chosen = strChosenPath;
  std::string current = chosen;

  // The work files of this load go into the run's own directory inside the configured location.
  strWorkDirectory = PrivateWorkDirectory::In(pTavenoConfiguration->TempWorkFileLocationOf().str());
  szWorkFile = strWorkDirectory.empty() ? std::string() : pl::path::Join(strWorkDirectory, "tempimag");

  // An archive image is decoded into the work file first.
  bool pngFirst = false;
  if (ContainsNoCase(chosen, IMQ_FILE_EXTENSION)) {
    if (szWorkFile.empty()) return RC_OUTPUT_FILE_OPEN_ERROR;
    auto decoder = std::make_unique<HuffmanFileDecoder>();
    decoder->SetStopRequest(&load_stop::Flag());
    LONG rc = decoder->DecodeToFile(current.data(), szWorkFile.data());
    decoder.reset();
    if (rc != 0) {
      RemoveWorkFiles();
      return rc;
    }
    current = szWorkFile;
  } else if (ContainsNoCase(chosen, PNG_FILE_EXTENSION)) {
    pngFirst = true;
  }

  lMaxBytes = pl::fs::FileSize64(current);
  // Only a regular file is an image: a FIFO, a device or a directory is the file error at once.
  pImageFile = pl::OpenRegularFile(current.c_str());
  if (!pImageFile) {
    Diagnose("Error opening Raw Image file");
    return RC_FILE_IO_ERROR;
  }
  pLabelText = new (std::nothrow) char[LABEL_BUFFER_SIZE];
  if (!pLabelText) ITHROW(IOutOfMemory("Unable to allocate buffer for image Statistics"));
  pLabelText[0] = 0;
  // The invert flag is the setting's at the start of every load (a PNG signature clears it).
  pSlot->fInvertRows = pTavenoConfiguration->InvertAllImagesOf() ? 1 : 0;

  LONG rc = IdentifyWithReader(chosen, pngFirst);
  if (rc == 0) {
    ScanLabel(interactive);
    if (interactive) CaptionAndPages();
  }
  delete[] pLabelText;
  pLabelText = nullptr;
  if (pNotesText) pMemoryManager->DeallocateMemoryBlock(pNotesText);
  pNotesText = nullptr;
  if (rc != 0) {
    DeleteReader();
    GiveBackBoxText();
    RemoveWorkFiles();
  }
  // A load that ran the PNG front end but ended before the signature query removes the text
  // file, as its fourth loader would have: the next PNG load must not read these texts.
  if (fPngFrontEndRan) {
    if (!strWorkDirectory.empty()) pl::fs::Remove(pl::path::Join(strWorkDirectory, "temptext"));
    fPngFrontEndRan = false;
  }
  return rc;
}

LONG Telescope::IdentifyWithReader(const std::string& chosenPath, bool pngFirst) {
  LONG recordBytes = 0, rows = 0;
  bool pngReader = false;
  auto attempt = [&](TelescopeResolutionEnhancer* reader, bool withLabel) {
    pLabelText[0] = 0;
    std::rewind(pImageFile);
    if (reader->ObjectIdentified(pImageFile, withLabel ? pLabelText : nullptr, &recordBytes, &rows)) {
      pReader = reader;
      return true;
    }
    delete reader;
    return false;
  };
  // The PNG front end may leave texts in "temptext" whether or not its reader answers true.
  // A PNG file whose work files fail is no invalid format: the probe ends with the work-file
  // error.
  bool workFileFailed = false;
  auto attemptPng = [&] {
    fPngFrontEndRan = true;
    auto* reader = new TelescopeResolutionEnhancerTypeF(this, chosenPath.c_str(), strWorkDirectory);
    pLabelText[0] = 0;
    std::rewind(pImageFile);
    if (reader->ObjectIdentified(pImageFile, nullptr, &recordBytes, &rows)) {
      pReader = reader;
      pngReader = true;
      return true;
    }
    workFileFailed = reader->WorkFileFailedOf();
    delete reader;
    return false;
  };
  // A ".PNG" name tries the PNG reader first; the probe still follows when it answers false.
  bool found = pngFirst && attemptPng();
  if (!found && !workFileFailed)
    found = attempt(new TelescopeResolutionEnhancerTypeA(this), true) ||
            attempt(new TelescopeResolutionEnhancerTypeC(this, chosenPath.c_str()), true) ||
            attempt(new TelescopeResolutionEnhancerTypeE(this), true) || attemptPng();
  if (load_stop::Requested()) {
    DeleteReader();
    return RC_CANCELLED_BY_USER;  // the program is ending: nothing is reported
  }
  if (workFileFailed) return RC_OUTPUT_FILE_OPEN_ERROR;
  if (!found) return RC_INVALID_FORMAT;

  // Rows and widths from a label are checked before anything is allocated: a width that is
  // not positive, or more pixels than the largest image block, is no image of ours.
  const int64_t suffix = pReader->LineSuffixBytesOf(), prefix = pReader->LinePrefixBytesOf();
  const int64_t width = (suffix || prefix) ? int64_t(recordBytes) - suffix - prefix : recordBytes;
  if (recordBytes <= 0 || rows <= 0 || width <= 0 || width * rows > kLargestPixelBlock) {
    DeleteReader();
    return RC_INVALID_FORMAT;
  }
  lRecordBytes = static_cast<LONG>(recordBytes);
  lRowCount = static_cast<LONG>(rows);
  // The suffix and prefix are the chosen reader's: a scan of the label text would also find
  // them in a PNG file's label, whose rows carry none.
  lSuffixBytes = static_cast<LONG>(suffix);
  lPrefixBytes = static_cast<LONG>(prefix);
  return pngReader ? LoadPngTexts() : 0;
}

// After the PNG reader has answered true: the notes and box buffers, the three texts, the
// transfer bound, and the signature, which keeps the file's rows in file order.
LONG Telescope::LoadPngTexts() {
  pNotesText = static_cast<char*>(pMemoryManager->AllocateMemoryBlock(ALLOC_PNG_TEXT, MAX_TEXT_LENGTH + 1));
  pBoxText = static_cast<char*>(pMemoryManager->AllocateMemoryBlock(ALLOC_PNG_TEXT, kBoxTextSize));
  if (!pNotesText || !pBoxText) {
    pOwner->postEvent(WM_USER_IMAGE_BUFFER_ERROR, 0, 0);
    return RC_NO_MEMORY;
  }
  pLabelText[0] = pNotesText[0] = pBoxText[0] = 0;
  pReader->LoadRetrievedText(pLabelText, pNotesText, pBoxText);
  lMaxBytes = int64_t{lRowCount} * lRecordBytes;
  // The signature query is the fourth text loader, after which the text file is gone.
  IBase::Boolean inverted = false;
  const bool signature = pReader->SignatureLocated(&inverted);
  fPngFrontEndRan = false;
  if (signature) pSlot->fInvertRows = 0;
  return 0;
}

void Telescope::ScanLabel(bool interactive) {
  // Split at line feeds; empty lines are skipped; at most 99 lines are examined.
  std::vector<std::string> lines;
  const char* p = pLabelText;
  while (*p && lines.size() < size_t(MAX_LABEL_RECORDS)) {
    const char* end = std::strchr(p, '\n');
    std::string line = end ? std::string(p, end) : std::string(p);
    p = end ? end + 1 : p + line.size();
    if (!line.empty()) lines.push_back(line);
  }
  // The rebuilt label text goes into a buffer of its own: a short line must not overwrite lines
  // not yet read.
  std::string rebuilt;
  bool started = false;
  for (const std::string& line : lines) {
    if (interactive) {
      if (!started) started = line.find_first_not_of(' ') != std::string::npos;
      if (started) {
        std::string record = line.substr(0, 99);
        record.resize(99, ' ');
        rebuilt += record + '\n';
      }
    }
    if (line.compare(0, std::strlen(KEYWORD_IMAGE_ID), KEYWORD_IMAGE_ID) == 0) ScanKeyValueWord(line, szImageId);
    else if (line.compare(0, std::strlen(KEYWORD_SPACECRAFT_NAME), KEYWORD_SPACECRAFT_NAME) == 0)
      ScanKeyValueWord(line, szSpacecraft);
    else if (line.compare(0, std::strlen(KEYWORD_MISSION_PHASE_NAME), KEYWORD_MISSION_PHASE_NAME) == 0)
      ScanKeyValueWord(line, szMissionPhase);
    else if (line.compare(0, std::strlen(KEYWORD_TARGET_NAME), KEYWORD_TARGET_NAME) == 0)
      ScanKeyValueWord(line, szTarget);
    if (IsLeadingPartOfEnd(line)) break;
  }
  if (interactive) {
    rebuilt.resize(std::min<size_t>(rebuilt.size(), size_t(LABEL_BUFFER_SIZE - 1)));
    std::memcpy(pLabelText, rebuilt.c_str(), rebuilt.size() + 1);
  }
}

void Telescope::CaptionAndPages() {
  char caption[256];
  if (szImageId[0] || szSpacecraft[0] || szMissionPhase[0]) {
    std::snprintf(caption, sizeof caption, "[%s] [%s] [%s]", szImageId, szSpacecraft, szMissionPhase);
    std::snprintf(szTitle, sizeof szTitle, "%s", caption);
  } else {
    std::snprintf(caption, sizeof caption, "[Unknown Image ID]");
    std::snprintf(szTitle, sizeof szTitle, "%s", pSlot->szFileName.c_str());
  }
  if (std::strlen(caption) > 70) caption[69] = 0;
  WinSetWindowText(pImageWindow->handle(), caption);
  pPrimaryPage = pNotebook->CreatePrimaryImagePage(pImageWindow->handle(), szSlotName, caption);
  pStatisticsPage = pNotebook->CreateImageStatisticsPage(szSlotName);
  pStatisticsPage->UpdateStatistics(pLabelText);
  pNotesPage = pNotebook->CreateUserNotesPage(szSlotName);
  if (pNotesText && *pNotesText) pNotesPage->AddSavedText(pNotesText);
  if (auto* text = static_cast<char*>(pMemoryManager->AllocateMemoryBlock(ALLOC_TEXT_BUFFER, kIdentificationTextSize))) {
    std::snprintf(text, kIdentificationTextSize, "IMAGE ID: %s\nTARGET: %s\nSPACECRAFT: %s\nMISSION PHASE: %s\nFILE NAME: %s",
                  szImageId, szTarget, szSpacecraft, szMissionPhase, pSlot->szFileName.c_str());
    pPrimaryPage->PlaceTextOnPage(text);
    pMemoryManager->DeallocateMemoryBlock(text);
  }
}

LONG Telescope::RetrieveImage(IBase::Boolean interactive, IBase::Boolean reduce, long cellWidth, long cellHeight) {
  IFUNCTRACE_DEVELOP();
  fReduced = reduce ? 1 : 0;
  lRowStride = lRecordBytes;
  lImageWidth = (lSuffixBytes == 0 && lPrefixBytes == 0) ? lRecordBytes : lRecordBytes - lSuffixBytes - lPrefixBytes;
  // The whole buffer of rows goes over: the reader zeroes it, so a short file shows the rows it
  // has, and inverted rows placed from the end reach the window.
  lTransferBytes = lImageWidth * lRowCount;
  auto fail = [&](LONG rc) {
    DeleteReader();
    GiveBackBoxText();
    return rc;
  };
  if (fNewBitmap) {
    if (pImageWindow->AllocateBitmapSpace(lImageWidth, lRowCount) == RC_NO_MEMORY) {
      Diagnose("Error allocating buffer for BITMAP\n");
      return fail(RC_NO_MEMORY);
    }
    pImageWindow->ClearResidualObjects();
    cxBitmap = lImageWidth;
    cyBitmap = lRowCount;
    pSlot->cxImage = lImageWidth;
    pSlot->cyImage = lRowCount;
  } else {
    if (lImageWidth != cxBitmap || lRowCount != cyBitmap) return fail(RC_BITMAP_SIZE_MISMATCH);
    FreePreviousImageResources();
    pImageWindow->ReinitializeImageResources();
  }
  auto* pixels = static_cast<char*>(pMemoryManager->AllocateMemoryBlock(ALLOC_IMAGE_BITMAP, size_t(lTransferBytes)));
  if (!pixels) {
    Diagnose("Error allocating Image Buffer");
    return fail(RC_NO_MEMORY);
  }
  LONG count = lTransferBytes;
  LONG rc = pReader->RetrieveImage(pixels, &count, pSlot->fInvertRows != 0);
  if (rc != 0) {
    char line[64];
    std::snprintf(line, sizeof line, "Error on input file : IOStatus=[%d]\n", rc);
    Diagnose(line);
    pMemoryManager->DeallocateMemoryBlock(pixels);
    return fail(rc);
  }
  LONG result = 0;
  const long total = std::min<long>(count, lTransferBytes);
  for (long done = 0; done < total; done += IMAGE_BLOCK_SIZE) {
    long slice = std::min<long>(IMAGE_BLOCK_SIZE, total - done);
    if (pImageWindow->NextImageSegment(reinterpret_cast<ELEMENT*>(pixels + done), slice) != 0) {
      result = RC_SEGMENT_OVERFLOW;
      break;
    }
  }
  pMemoryManager->DeallocateMemoryBlock(pixels);
  DeleteReader();
  if (fNewBitmap) pImageWindow->RealizeImage(lImageWidth, lRowCount, lRowStride);
  else pImageWindow->MapNewImageToExistingBitmap(lRowCount);
  pImageWindow->SetTitleAndInvertFlag(szTitle, static_cast<long>(pSlot->fInvertRows));
  if (reduce) {
    if (!pImageWindow->CreateReducedImage(cellWidth, cellHeight, true)) {
      GiveBackBoxText();
      return RC_NO_MEMORY;
    }
  } else if (interactive) {
    HPS reduced = pImageWindow->CreateReducedImage(std::min<long>(lImageWidth, pPrimaryPage->ImageBoxWidthOf()),
                                                   std::min<long>(lRowCount, pPrimaryPage->ImageBoxHeightOf()), false);
    if (reduced) pPrimaryPage->PlaceImageOnPage(reduced);
  }
  if (pBoxText && *pBoxText) pImageWindow->StoreNotationBoxesParameters(pBoxText);
  GiveBackBoxText();
  // Only the interactive road shows the window: the mosaic's image window is never shown.
  if (interactive) pImageWindow->postEvent(WM_USER_REPAINT_IMAGE, 0, 0);
  fNewBitmap = 0;
  return result;
}

LONG Telescope::ReleaseObject() {
  IFUNCTRACE_DEVELOP();
  if (pImageFile) std::fclose(pImageFile);
  pImageFile = nullptr;
  if (fHoldsLoadLock) {
    fHoldsLoadLock = false;
    DosReleaseMutexSem(LoadLock());
  }
  return 0;
}

void Telescope::FreePreviousImageResources() {
  IFUNCTRACE_DEVELOP();
  if (pImageWindow) pImageWindow->FreeTemporaryImageResources();
  DeletePageObjects();
}

HPS Telescope::AssociatedImageHPS() {
  if (!pImageWindow) return 0;
  return fReduced ? pImageWindow->ReducedImagePresentationSpace() : pImageWindow->ImagePresentationSpace();
}

namespace {

// A page's text into a caller's buffer of MAX_TEXT_LENGTH + 1 bytes; an empty text leaves it.
void CopyPageText(const IString& text, char* buffer) {
  if (text.isEmpty()) return;
  size_t n = std::min<size_t>(text.size(), MAX_TEXT_LENGTH);
  std::memcpy(buffer, text.c_str(), n);
  buffer[n] = 0;
}

}  // namespace

void Telescope::LoadImageNotesTo(char* buffer) {
  if (buffer && pNotesPage) CopyPageText(pNotesPage->TextOf(), buffer);
}

void Telescope::LoadImagePrologTo(char* buffer) {
  if (buffer && pStatisticsPage) CopyPageText(pStatisticsPage->TextOf(), buffer);
}

void Telescope::RemovePages() {
  if (!pPrimaryPage && !pStatisticsPage && !pNotesPage) return;
  pNotebook->DeleteAllPagesFor(szSlotName);
  DeletePageObjects();
}

void Telescope::DeletePageObjects() {
  delete pPrimaryPage;
  delete pStatisticsPage;
  delete pNotesPage;
  pPrimaryPage = nullptr;
  pStatisticsPage = nullptr;
  pNotesPage = nullptr;
}

void Telescope::DeleteReader() {
  delete pReader;
  pReader = nullptr;
}

void Telescope::RemoveWorkFiles() {
  if (strWorkDirectory.empty()) return;
  for (const char* name : {"tempimag", "temptext"}) pl::fs::Remove(pl::path::Join(strWorkDirectory, name));
  for (int pass = 0; pass < 7; pass++)
    pl::fs::Remove(pl::path::Join(strWorkDirectory, "pngpass" + std::to_string(pass) + ".tmp"));
}

void Telescope::GiveBackBoxText() {
  if (pBoxText) pMemoryManager->DeallocateMemoryBlock(pBoxText);
  pBoxText = nullptr;
}

IBase::Boolean Telescope::callback(IEvent& event) {
  switch (event.eventId()) {
    case WM_USER_START_PROCESSING:
      pImageWindow = new ImageWindow(this, pOwner);
      pSlot->hwndImageWindow = pImageWindow->handle();
      fNewBitmap = 1;
      if (ProcessNewImageFile() != RC_BITMAP_SIZE_MISMATCH) pOwner->postEvent(WM_USER_LOAD_FINISHED, 0, 0);
      return true;
    case WM_USER_WHO_AM_I:
      std::snprintf(szStatusText, sizeof szStatusText, "File:  %s", pSlot->szFileName.c_str());
      WinPostMsgText(pOwner->handle(), WM_USER_STATUS_TEXT, 0, szStatusText);
      return true;
    case WM_USER_SHUTDOWN_TELESCOPE:
      // A shutdown with no image window is a second close of the same image: the first released
      // the slot, which may hold another image by now.
      if (!pImageWindow) return true;
      // The window is inside a modal operation of its own (a dialog, a box being dragged),
      // whose code still runs on this thread: it hands the shutdown back when that ends.
      if (pImageWindow->InModalOperation()) {
        pImageWindow->DeferShutdown(event.eventId(), event.parameter1(), event.parameter2());
        return true;
      }
      IThread::current().adjustPriority(25);
      RemovePages();
      delete pImageWindow;
      pImageWindow = nullptr;
      pOwner->postEvent(WM_USER_TELESCOPE_RELEASED, event.parameter1(), event.parameter2());
      postEvent(WM_USER_RESTORE_PRIORITY, 0, 0);
      return true;
    case WM_USER_RESTORE_PRIORITY:
      IThread::current().adjustPriority(-25);
      return true;
    case WM_USER_ADD_NOTATION_TEXT:
      if (pNotesPage) pNotesPage->AddText(static_cast<char*>(static_cast<void*>(event.parameter2())));
      return true;
  }
  return false;
}
