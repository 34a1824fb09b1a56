// Valid settings, as a Continue of the configuration dialog leaves them: the program's settings
// file beside `programPath`, naming the directories "images", "work", "saved" and "palettes"
// under `dir`, which are made. Header-only, for the benchmarks too.
#pragma once

#include <filesystem>
#include <string>

#include "shell/services/taveno_configuration.h"

namespace test {

inline void WriteValidSettings(const std::string& dir, std::string programPath) {
  for (const char* name : {"images", "work", "saved", "palettes"}) std::filesystem::create_directory(dir + "/" + name);
  TavenoConfiguration settings(programPath.data());
  settings.SetPreferredFileLocation(dir + "/images");
  settings.SetTempWorkFileLocation(dir + "/work");
  settings.SetSavedFileLocation(dir + "/saved");
  settings.SetPaletteFileLocation(dir + "/palettes");
  settings.Write();
}

}  // namespace test
