/*
 * Keeps the program's settings in memory and exchanges them with TAVENO.INI in the program's
 * directory. Construction loads defaults and, when the profile already holds the application,
 * reads the stored values over them. The setters change memory only, and Write stores the whole
 * set; the selection-list counter is the exception, since its setter also stores it at once. One
 * mutex guards the fields between threads, and the functions whose names end in Locked rely on
 * their caller to hold it.
 */
#include "shell/services/taveno_configuration.h"

#include "platform/profile/iprofile.h"
#include "shell/services/file_system.h"

TavenoConfiguration* pTavenoConfiguration = nullptr;

namespace {

constexpr char kApplication[] = "Taveno";
constexpr char kDefaultDirectory[] = "C:";

// These texts are the stored format: after a change to one, Read no longer finds the value saved
// under the old text and keeps the default.
constexpr char KEY_FILE_LOC[] = "PREFERRED FILE LOC";
constexpr char KEY_WORK_LOC[] = "PREFERRED WORK LOC";
constexpr char KEY_SAVE_LOC[] = "PREFERRED SAVE LOC";
constexpr char KEY_PALETTE_LOC[] = "PREFERRED PALETTE LOC";
constexpr char KEY_NEXT_MARKED[] = "NEXT AVAILABLE MARKED";
constexpr char KEY_INVERT[] = "INVERT ALL IMAGES";
constexpr char KEY_FILTER_TYPE[] = "PREFERRED FILTER TYPE";
constexpr char KEY_KERNEL_SIZE[] = "PREFERRED KERNEL SIZE";
constexpr char KEY_KERNEL_VALUE[] = "PREFERRED KERNEL VALUE";
constexpr char KEY_THRESHOLD[] = "PREFERRED THRESHOLD";
constexpr char KEY_FILTER_AREA[] = "PREFERRED FILTER AREA";
constexpr char KEY_CUMULATIVE[] = "PREFERRED FILTER CUMULATIVE EFFECTS";

}  // namespace

TavenoConfiguration::TavenoConfiguration(char* programPath) {
  IFUNCTRACE_DEVELOP();
  // For "C:\APP\TAVENO.EXE" the directory is "C:\APP" and the profile path "C:\APP/TAVENO.INI".
  strProgramDirectory = FileSystem::DirectoryNameOf(programPath);
  // Joined as text: a program in "/" keeps its settings in "/TAVENO.INI".
  IString profilePath = strProgramDirectory + "/TAVENO.INI";
  pProfile = new IProfile(profilePath);
  pProfile->setDefaultApplicationName(kApplication);
  lInvertAllImages = 0;
  if (pProfile->containsApplication(kApplication)) {
    Read();
  } else {
    ClearConfig();
    // Locked only after ClearConfig has returned, because that call takes the same mutex, which is
    // not recursive.
    std::lock_guard<std::mutex> lock(mutex_);
    fValid = 0;
  }
}

TavenoConfiguration::~TavenoConfiguration() {
  IFUNCTRACE_DEVELOP();
  delete pProfile;  // writes nothing
}

// Needs mutex_ held. It leaves fValid alone: the constructor and Read set it afterwards, while
// ClearConfig keeps it as it was.
void TavenoConfiguration::ClearLocked() {
  strPreferredFileLocation = kDefaultDirectory;
  strTempWorkFileLocation = kDefaultDirectory;
  strSavedFileLocation = kDefaultDirectory;
  strPaletteFileLocation = kDefaultDirectory;
  lNextAvailableMarked = 1;
  lInvertAllImages = 0;
  bFilterType = 0;         // PREF_SOBEL
  bKernelSize = 3;         // PREF_KERNEL_5X5
  bKernelValue = 1;
  bThreshold = 10;
  bFilterArea = 4;         // PREF_ENTIRE_IMAGE
  bCumulativeEffects = 6;  // PREF_CUMULATIVE
}

void TavenoConfiguration::ClearConfig() {
  IFUNCTRACE_DEVELOP();
  std::lock_guard<std::mutex> lock(mutex_);
  ClearLocked();
}

void TavenoConfiguration::Read() {
  IFUNCTRACE_DEVELOP();
  std::lock_guard<std::mutex> lock(mutex_);
  // Defaults go in first, so a key missing from the profile leaves a defined value in its field.
  ClearLocked();
  auto readString = [&](const char* key, IString& field) {
    if (pProfile->containsKeyName(key)) field = pProfile->elementWithKey(key);
  };
  // A value that is not 4 bytes long (a damaged file) leaves the default.
  auto readLong = [&](const char* key, auto& field) {
    if (!pProfile->containsKeyName(key)) return;
    try {
      // The cast follows the type of the field, so one lambda serves LONG and BYTE fields alike; a
      // stored 266 arrives in a byte field as 10 (266 - 256).
      field = static_cast<std::remove_reference_t<decltype(field)>>(pProfile->integerWithKey(key));
    } catch (IInvalidRequest&) {
    }
  };
  readString(KEY_FILE_LOC, strPreferredFileLocation);
  readString(KEY_WORK_LOC, strTempWorkFileLocation);
  readString(KEY_SAVE_LOC, strSavedFileLocation);
  readString(KEY_PALETTE_LOC, strPaletteFileLocation);
  readLong(KEY_NEXT_MARKED, lNextAvailableMarked);
  readLong(KEY_INVERT, lInvertAllImages);
  readLong(KEY_FILTER_TYPE, bFilterType);  // a byte field keeps the low 8 bits
  readLong(KEY_KERNEL_SIZE, bKernelSize);
  readLong(KEY_KERNEL_VALUE, bKernelValue);
  readLong(KEY_THRESHOLD, bThreshold);
  readLong(KEY_FILTER_AREA, bFilterArea);
  readLong(KEY_CUMULATIVE, bCumulativeEffects);
  // A missing key cannot lead here, since its default "C:" is still in place; only a text taken
  // from the profile can be empty. One such text discards the other directories and the filter
  // choices too.
  if (strPreferredFileLocation.isEmpty() || strTempWorkFileLocation.isEmpty() || strSavedFileLocation.isEmpty() ||
      strPaletteFileLocation.isEmpty()) {
    // Every value goes back to its default, but the selection-list counter stays: resetting it
    // would let later list files replace the ones saved before.
    LONG counter = lNextAvailableMarked;
    ClearLocked();
    lNextAvailableMarked = counter;
    fValid = 0;
  } else {
    fValid = 1;
  }
}

// Needs mutex_ held. Numbers go out as long, byte fields included, because Read fetches them with
// integerWithKey.
void TavenoConfiguration::WriteLocked() {
  pProfile->addOrReplaceElementWithKey(KEY_FILE_LOC, strPreferredFileLocation);
  pProfile->addOrReplaceElementWithKey(KEY_WORK_LOC, strTempWorkFileLocation);
  pProfile->addOrReplaceElementWithKey(KEY_SAVE_LOC, strSavedFileLocation);
  pProfile->addOrReplaceElementWithKey(KEY_PALETTE_LOC, strPaletteFileLocation);
  pProfile->addOrReplaceElementWithKey(KEY_INVERT, static_cast<long>(lInvertAllImages));
  pProfile->addOrReplaceElementWithKey(KEY_FILTER_TYPE, static_cast<long>(bFilterType));
  pProfile->addOrReplaceElementWithKey(KEY_KERNEL_SIZE, static_cast<long>(bKernelSize));
  pProfile->addOrReplaceElementWithKey(KEY_KERNEL_VALUE, static_cast<long>(bKernelValue));
  pProfile->addOrReplaceElementWithKey(KEY_THRESHOLD, static_cast<long>(bThreshold));
  pProfile->addOrReplaceElementWithKey(KEY_FILTER_AREA, static_cast<long>(bFilterArea));
  pProfile->addOrReplaceElementWithKey(KEY_CUMULATIVE, static_cast<long>(bCumulativeEffects));
  pProfile->addOrReplaceElementWithKey(KEY_NEXT_MARKED, static_cast<long>(lNextAvailableMarked));
  // From here on ConfigurationIsValid returns 1, even in a session that began with defaults.
  fValid = 1;
}

IBase::Boolean TavenoConfiguration::Write() {
  IFUNCTRACE_DEVELOP();
  std::lock_guard<std::mutex> lock(mutex_);
  // The twelve stores are not checked one by one; comparing the profile's failure count before and
  // after covers them together. The lock spans both readings, so a store by SetNextAvailableMarked
  // on another thread cannot fall between them.
  const unsigned long failuresBefore = pProfile->writeFailures();
  WriteLocked();
  return pProfile->writeFailures() == failuresBefore;
}

IString TavenoConfiguration::WriteFailureText() const {
  std::lock_guard<std::mutex> lock(mutex_);
  // Builds the path from the same parts as the constructor, so a change to the file's name must be
  // made in both places.
  return IString("Write error while saving the settings file:\n") + strProgramDirectory + "/TAVENO.INI" +
         IString("\n[check for exhausted disk space]");
}

ULONG TavenoConfiguration::ConfigurationIsValid() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return fValid;
}

// The result is constructed before the lock guard is destroyed, so a getter cannot read a field
// while a setter is halfway through replacing it.
#define PL_GETTER(Type, Name, Field)          \
  Type TavenoConfiguration::Name() const {    \
    std::lock_guard<std::mutex> lock(mutex_); \
    return Field;                             \
  }
#define PL_SETTER(Type, Name, Field)          \
  void TavenoConfiguration::Name(Type v) {    \
    std::lock_guard<std::mutex> lock(mutex_); \
    Field = v;                                \
  }

// A further stored setting needs more than its accessors here: a key text, a default in
// ClearLocked, a read in Read and a store in WriteLocked.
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

LONG TavenoConfiguration::NextAvailableMarkedFileExtension() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lNextAvailableMarked;
}

void TavenoConfiguration::SetNextAvailableMarked(long n) {
  IFUNCTRACE_DEVELOP();
  std::lock_guard<std::mutex> lock(mutex_);
  // Keeps the number within the three digits of "SELECTED.nnn": 999 is stored as it is, and 1000
  // starts again at 1.
  lNextAvailableMarked = n > 999 ? 1 : static_cast<LONG>(n);
  // Stored without waiting for Write, so the count moves on even if the session never saves its
  // other settings.
  pProfile->addOrReplaceElementWithKey(KEY_NEXT_MARKED, static_cast<long>(lNextAvailableMarked));
}
