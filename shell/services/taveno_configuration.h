// The user's settings for the whole run, kept in the settings file "TAVENO.INI" in the
// program's directory: four working directories, the invert flag, six filter preferences and
// the selection-list counter; also the program's directory and the mosaic mutex (not stored).
//
// The main thread changes the directories, the flag and the preferences while slot threads read
// them: every read and every replacement takes the object's lock, so a reader always sees a
// whole value.
#pragma once

#include <memory>
#include <mutex>

#include "platform/base/istring.h"
#include "platform/base/types.h"

class IProfile;

class TavenoConfiguration {
 public:
  explicit TavenoConfiguration(char* programPath);
  ~TavenoConfiguration();
  TavenoConfiguration(const TavenoConfiguration&) = delete;
  TavenoConfiguration& operator=(const TavenoConfiguration&) = delete;

  void Read();
  // Writes every value to the settings file; false when the file could not be written (the
  // earlier file then stays as it was, and the caller tells the user with WriteFailureText()).
  IBase::Boolean Write();
  IString WriteFailureText() const;
  void ClearConfig();
  ULONG ConfigurationIsValid() const;

  IString PreferredFileLocationOf() const;
  IString TempWorkFileLocationOf() const;
  IString SavedFileLocationOf() const;
  IString PaletteFileLocationOf() const;
  void SetPreferredFileLocation(const IString& s);
  void SetTempWorkFileLocation(const IString& s);
  void SetSavedFileLocation(const IString& s);
  void SetPaletteFileLocation(const IString& s);

  LONG InvertAllImagesOf() const;
  void SetInvertAllImages(long flag);

  BYTE PreferredFilterTypeOf() const;
  BYTE PreferredKernelSizeOf() const;
  BYTE PreferredKernelValueOf() const;
  BYTE PreferredThresholdOf() const;
  BYTE PreferredFilterAreaOf() const;
  BYTE PreferredCumulativeEffectsOf() const;
  void SetPreferredFilterType(BYTE b);
  void SetPreferredKernelSize(BYTE b);
  void SetPreferredKernelValue(BYTE b);
  void SetPreferredThreshold(BYTE b);
  void SetPreferredFilterArea(BYTE b);
  void SetPreferredCumulativeEffects(BYTE b);

  LONG NextAvailableMarkedFileExtension();
  void SetNextAvailableMarked(long n);

  IString ProgramDirectoryOf() const;
  HMTX MosaicSemaphoreOf() const;
  void SetMosaicSemaphore(HMTX h);

 private:
  void ClearLocked();
  void WriteLocked();

  mutable std::mutex mutex_;
  ULONG fValid = 0;
  IProfile* pProfile = nullptr;  // owned
  HMTX hmtxMosaic = 0;
  LONG lInvertAllImages = 0;
  IString strPreferredFileLocation;
  IString strTempWorkFileLocation;
  IString strSavedFileLocation;
  IString strPaletteFileLocation;
  BYTE bFilterType = 0;
  BYTE bKernelSize = 0;
  BYTE bKernelValue = 0;
  BYTE bThreshold = 0;
  BYTE bFilterArea = 0;
  BYTE bCumulativeEffects = 0;
  IString strProgramDirectory;
  LONG lNextAvailableMarked = 1;
};

// The program's one settings object, made by main before any window.
extern TavenoConfiguration* pTavenoConfiguration;
