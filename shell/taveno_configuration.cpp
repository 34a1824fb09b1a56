// FIXME: the settings are kept in memory only until the profile store lands; the defaults,
// accessors and validity rule are final.
#include "shell/taveno_configuration.h"

#include "platform/fs/path.h"

TavenoConfiguration* pTavenoConfiguration = nullptr;

namespace {
constexpr const char kDefaultDirectory[] = "C:";
}

// A null path is treated as an empty one. The program directory is set here alone, so
// ClearConfig() leaves it in place.
TavenoConfiguration::TavenoConfiguration(char* programPath) {
  strProgramDirectory = pl::path::DirName(programPath ? programPath : "");
  lInvertAllImages = 0;
  std::lock_guard<std::mutex> lock(mutex_);
  ClearLocked();
}

TavenoConfiguration::~TavenoConfiguration() = default;

// Puts the defaults back. The caller must hold mutex_ and this must not lock it again, since a
// std::mutex is not recursive. The validity flag, the program directory and the mosaic mutex keep
// their values.
void TavenoConfiguration::ClearLocked() {
  strPreferredFileLocation = kDefaultDirectory;
  strTempWorkFileLocation = kDefaultDirectory;
  strSavedFileLocation = kDefaultDirectory;
  strPaletteFileLocation = kDefaultDirectory;
  lNextAvailableMarked = 1;
  lInvertAllImages = 0;
  bFilterType = 0;
  bKernelSize = 3;
  bKernelValue = 1;
  bThreshold = 10;
  bFilterArea = 4;
  bCumulativeEffects = 6;
}

void TavenoConfiguration::Read() {}
void TavenoConfiguration::WriteLocked() { fValid = 1; }
void TavenoConfiguration::Write() {
  std::lock_guard<std::mutex> lock(mutex_);
  WriteLocked();
}
void TavenoConfiguration::ClearConfig() {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearLocked();
}
// Stays 0 until Write() has run; ClearConfig() does not take it back to 0.
ULONG TavenoConfiguration::ConfigurationIsValid() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fValid;
}

// The return value is made from the field before the guard is released, so it cannot mix an old
// and a new setting. Each getter locks for itself: a kernel size and a kernel value read one after
// the other may come from either side of a change.
#define PL_GETTER(Type, Name, Field)            \
  Type TavenoConfiguration::Name() const {      \
    std::lock_guard<std::mutex> lock(mutex_);   \
    return Field;                               \
  }
// Type is the parameter's type, a const reference for the strings; the field is assigned while the
// lock is held.
#define PL_SETTER(Type, Name, Field)            \
  void TavenoConfiguration::Name(Type v) {      \
    std::lock_guard<std::mutex> lock(mutex_);   \
    Field = v;                                  \
  }

PL_GETTER(IString, PreferredFileLocationOf, strPreferredFileLocation)
PL_GETTER(IString, TempWorkFileLocationOf, strTempWorkFileLocation)
PL_GETTER(IString, SavedFileLocationOf, strSavedFileLocation)
PL_GETTER(IString, PaletteFileLocationOf, strPaletteFileLocation)
PL_SETTER(const IString&, SetPreferredFileLocation, strPreferredFileLocation)
PL_SETTER(const IString&, SetTempWorkFileLocation, strTempWorkFileLocation)
PL_SETTER(const IString&, SetSavedFileLocation, strSavedFileLocation)
PL_SETTER(const IString&, SetPaletteFileLocation, strPaletteFileLocation)
PL_GETTER(LONG, InvertAllImagesOf, lInvertAllImages)
PL_GETTER(BYTE, PreferredFilterTypeOf, bFilterType)
PL_GETTER(BYTE, PreferredKernelSizeOf, bKernelSize)
PL_GETTER(BYTE, PreferredKernelValueOf, bKernelValue)
PL_GETTER(BYTE, PreferredThresholdOf, bThreshold)
PL_GETTER(BYTE, PreferredFilterAreaOf, bFilterArea)
PL_GETTER(BYTE, PreferredCumulativeEffectsOf, bCumulativeEffects)
PL_SETTER(BYTE, SetPreferredFilterType, bFilterType)
PL_SETTER(BYTE, SetPreferredKernelSize, bKernelSize)
PL_SETTER(BYTE, SetPreferredKernelValue, bKernelValue)
PL_SETTER(BYTE, SetPreferredThreshold, bThreshold)
PL_SETTER(BYTE, SetPreferredFilterArea, bFilterArea)
PL_SETTER(BYTE, SetPreferredCumulativeEffects, bCumulativeEffects)
PL_GETTER(IString, ProgramDirectoryOf, strProgramDirectory)
PL_GETTER(HMTX, MosaicSemaphoreOf, hmtxMosaic)
PL_SETTER(HMTX, SetMosaicSemaphore, hmtxMosaic)

void TavenoConfiguration::SetInvertAllImages(long flag) {
  std::lock_guard<std::mutex> lock(mutex_);
  lInvertAllImages = static_cast<LONG>(flag);
}

// Reads the counter without advancing it: two calls in a row give the same number unless
// SetNextAvailableMarked() or ClearConfig() comes between them.
LONG TavenoConfiguration::NextAvailableMarkedFileExtension() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lNextAvailableMarked;
}

void TavenoConfiguration::SetNextAvailableMarked(long n) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Keeps the counter to three digits at most: 999 is stored, 1000 becomes 1. There is no lower
  // bound, so zero and negative numbers are stored as given.
  lNextAvailableMarked = n > 999 ? 1 : static_cast<LONG>(n);
}
