// libFuzzer target of the settings file: the input is the file "TAVENO.INI" beside the
// program, which the settings object reads when it is made. Whatever the file holds, the read
// ends without harm and the validity flag is 0 or 1; for some inputs a write follows, and the
// file it makes reads back valid with the directories it was given.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/scratch.h"
#include "shell/services/taveno_configuration.h"

namespace {

struct ScratchFiles {
  fuzz::ScratchDirectory directory;
  std::string program = directory.file("taveno");
  std::string settings = directory.file("TAVENO.INI");
};

ScratchFiles& Files() {
  static ScratchFiles files;
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz::QuietStderr(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScratchFiles& files = Files();
  fuzz::WriteFile(files.settings, data, size);
  TavenoConfiguration settings(files.program.data());
  if (settings.ConfigurationIsValid() > 1) std::abort();
  if (size % 7 == 0) {
    for (auto set : {&TavenoConfiguration::SetPreferredFileLocation, &TavenoConfiguration::SetTempWorkFileLocation,
                     &TavenoConfiguration::SetSavedFileLocation, &TavenoConfiguration::SetPaletteFileLocation})
      (settings.*set)(IString("/data"));
    if (!settings.Write()) std::abort();
    TavenoConfiguration again(files.program.data());
    if (again.ConfigurationIsValid() != 1 || again.TempWorkFileLocationOf().str() != "/data") std::abort();
  }
  return 0;
}
