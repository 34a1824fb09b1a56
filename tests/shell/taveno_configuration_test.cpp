// The settings object over its settings file: keys, defaults, the validity rule, the counter and
// files that are damaged or cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "platform/fs/file.h"
#include "platform/profile/iprofile.h"
#include "shell/services/taveno_configuration.h"
#include "support/temp_dir.h"

namespace {

struct Settings {
  test::TempDir dir;
  std::string program = dir.file("taveno");
  std::string ini = dir.file("TAVENO.INI");
  std::unique_ptr<TavenoConfiguration> Open() { return std::make_unique<TavenoConfiguration>(program.data()); }
};

void SetDirectories(TavenoConfiguration& c, const std::string& d) {
  c.SetPreferredFileLocation(d + "/images");
  c.SetTempWorkFileLocation(d + "/work");
  c.SetSavedFileLocation(d + "/saved");
  c.SetPaletteFileLocation(d + "/palettes");
}

TEST(TavenoConfiguration, AFirstRunMakesAnEmptyFileAndTakesTheDefaults) {
  Settings s;
  auto c = s.Open();
  EXPECT_TRUE(pl::fs::Exists(s.ini));
  EXPECT_EQ(c->ConfigurationIsValid(), 0u);
  EXPECT_EQ(c->PreferredFileLocationOf(), "C:");
  EXPECT_EQ(c->TempWorkFileLocationOf(), "C:");
  EXPECT_EQ(c->SavedFileLocationOf(), "C:");
  EXPECT_EQ(c->PaletteFileLocationOf(), "C:");
  EXPECT_EQ(c->InvertAllImagesOf(), 0);
  EXPECT_EQ(c->PreferredFilterTypeOf(), 0);
  EXPECT_EQ(c->PreferredKernelSizeOf(), 3);
  EXPECT_EQ(c->PreferredKernelValueOf(), 1);
  EXPECT_EQ(c->PreferredThresholdOf(), 10);
  EXPECT_EQ(c->PreferredFilterAreaOf(), 4);
  EXPECT_EQ(c->PreferredCumulativeEffectsOf(), 6);
  EXPECT_EQ(c->NextAvailableMarkedFileExtension(), 1);
  EXPECT_EQ(c->ProgramDirectoryOf(), s.dir.path());
}

TEST(TavenoConfiguration, EveryKeyRoundTripsThroughTheFile) {
  Settings s;
  {
    auto c = s.Open();
    SetDirectories(*c, "/data");
    c->SetInvertAllImages(1);
    c->SetPreferredFilterType(1);
    c->SetPreferredKernelSize(2);
    c->SetPreferredKernelValue(7);
    c->SetPreferredThreshold(18);
    c->SetPreferredFilterArea(5);
    c->SetPreferredCumulativeEffects(0);
    c->SetNextAvailableMarked(42);
    c->Write();
    EXPECT_EQ(c->ConfigurationIsValid(), 1u);
  }
  auto c = s.Open();
  EXPECT_EQ(c->ConfigurationIsValid(), 1u);
  EXPECT_EQ(c->PreferredFileLocationOf(), "/data/images");
  EXPECT_EQ(c->TempWorkFileLocationOf(), "/data/work");
  EXPECT_EQ(c->SavedFileLocationOf(), "/data/saved");
  EXPECT_EQ(c->PaletteFileLocationOf(), "/data/palettes");
  EXPECT_EQ(c->InvertAllImagesOf(), 1);
  EXPECT_EQ(c->PreferredFilterTypeOf(), 1);
  EXPECT_EQ(c->PreferredKernelSizeOf(), 2);
  EXPECT_EQ(c->PreferredKernelValueOf(), 7);
  EXPECT_EQ(c->PreferredThresholdOf(), 18);
  EXPECT_EQ(c->PreferredFilterAreaOf(), 5);
  EXPECT_EQ(c->PreferredCumulativeEffectsOf(), 0);
  EXPECT_EQ(c->NextAvailableMarkedFileExtension(), 42);
  // Strings are stored at their exact length, numbers as 4 bytes.
  IProfile p(s.ini.c_str());
  EXPECT_EQ(p.elementWithKey("PREFERRED WORK LOC", "Taveno").str(), "/data/work");
  EXPECT_EQ(p.elementWithKey("INVERT ALL IMAGES", "Taveno").size(), 4u);
}

TEST(TavenoConfiguration, ByteFieldsKeepTheLowEightBits) {
  Settings s;
  {
    IProfile p(s.ini.c_str());
    for (const char* key : {"PREFERRED FILE LOC", "PREFERRED WORK LOC", "PREFERRED SAVE LOC", "PREFERRED PALETTE LOC"})
      p.addOrReplaceElementWithKey(key, IString("/x"), "Taveno");
    p.addOrReplaceElementWithKey("PREFERRED THRESHOLD", 266L, "Taveno");
  }
  EXPECT_EQ(s.Open()->PreferredThresholdOf(), 10);
}

TEST(TavenoConfiguration, AnEmptyDirectoryResetsEverythingButTheCounter) {
  Settings s;
  {
    auto c = s.Open();
    SetDirectories(*c, "/data");
    c->SetTempWorkFileLocation("");
    c->SetPreferredThreshold(3);
    c->SetNextAvailableMarked(7);
    c->Write();
    EXPECT_EQ(c->ConfigurationIsValid(), 1u);  // valid for the rest of the run
  }
  auto c = s.Open();
  EXPECT_EQ(c->ConfigurationIsValid(), 0u);
  EXPECT_EQ(c->PreferredFileLocationOf(), "C:");
  EXPECT_EQ(c->PreferredThresholdOf(), 10);
  // Kept, so that later selection lists do not replace SELECTED.001 and the rest.
  EXPECT_EQ(c->NextAvailableMarkedFileExtension(), 7);
}

TEST(TavenoConfiguration, DirectoriesSetButNothingElseIsValid) {
  Settings s;
  {
    IProfile p(s.ini.c_str());
    for (const char* key : {"PREFERRED FILE LOC", "PREFERRED WORK LOC", "PREFERRED SAVE LOC", "PREFERRED PALETTE LOC"})
      p.addOrReplaceElementWithKey(key, IString("/x"), "Taveno");
  }
  auto c = s.Open();
  EXPECT_EQ(c->ConfigurationIsValid(), 1u);
  EXPECT_EQ(c->PreferredKernelSizeOf(), 3);
  EXPECT_EQ(c->NextAvailableMarkedFileExtension(), 1);
}

TEST(TavenoConfiguration, TheCounterWrapsAndIsWrittenAtOnce) {
  struct Row {
    long set;
    long stored;
  };
  static const Row rows[] = {{999, 999}, {1000, 1}, {5000, 1}, {2, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.set);
    Settings s;
    s.Open()->SetNextAvailableMarked(row.set);
    IProfile p(s.ini.c_str());
    EXPECT_EQ(p.integerWithKey("NEXT AVAILABLE MARKED", "Taveno"), row.stored);
  }
}

TEST(TavenoConfiguration, DamagedFilesAreReadWithoutACrash) {
  std::string valid;
  {
    Settings s;
    auto c = s.Open();
    SetDirectories(*c, "/data");
    c->Write();
    valid = test::ReadFile(s.ini);
  }
  struct Row {
    const char* what;
    std::string bytes;
  };
  const Row rows[] = {
      {"empty", ""},
      {"not a profile", "this is not a settings file at all"},
      {"header only", valid.substr(0, 12)},
      {"cut in a record", valid.substr(0, valid.size() / 2)},
      {"one byte short", valid.substr(0, valid.size() - 1)},
      {"huge length", valid.substr(0, 40) + std::string("\xff\xff\xff\x7f", 4) + valid.substr(44)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Settings s;
    test::WriteFile(s.ini, row.bytes);
    auto c = s.Open();
    // Whatever survived is read; the validity rule then decides whether this is a first run.
    EXPECT_LE(c->ConfigurationIsValid(), 1u);
    SetDirectories(*c, "/ok");
    c->Write();  // rewrites the file whole
    EXPECT_EQ(s.Open()->ConfigurationIsValid(), 1u);
  }
}

// A settings file is read only when it is a regular file of at most 1 MiB: a FIFO would block
// the start for ever, a huge file would be read whole. Either is read as no settings at all.
TEST(TavenoConfiguration, OnlyARegularFileOfAtMostOneMebibyteIsRead) {
  std::string valid;
  {
    Settings s;
    auto c = s.Open();
    SetDirectories(*c, "/data");
    c->Write();
    valid = test::ReadFile(s.ini);
  }
  struct Row {
    const char* what;
    bool fifo;
    size_t padding;  // bytes after the valid records
    ULONG valid;
  };
  const Row rows[] = {
      {"a FIFO", true, 0, 0},
      {"1 MiB in all", false, (size_t{1} << 20) - valid.size(), 1},
      {"one byte more", false, (size_t{1} << 20) - valid.size() + 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Settings s;
    if (row.fifo) ASSERT_EQ(::mkfifo(s.ini.c_str(), 0600), 0);
    else test::WriteFile(s.ini, valid + std::string(row.padding, '\0'));
    EXPECT_EQ(s.Open()->ConfigurationIsValid(), row.valid);
  }
}

TEST(TavenoConfiguration, AFailedWriteLeavesTheOldFile) {
  Settings s;
  {
    auto c = s.Open();
    SetDirectories(*c, "/data");
    c->Write();
  }
  const std::string before = test::ReadFile(s.ini);
  for (bool atClose : {false, true}) {
    SCOPED_TRACE(atClose ? "close fails" : "disk full");
    pl::fault::ArmWriteFault({"TAVENO.INI", atClose ? -1 : 10, atClose});
    auto c = s.Open();
    SetDirectories(*c, "/other");
    c->Write();
    pl::fault::ClearWriteFault();
    EXPECT_EQ(test::ReadFile(s.ini), before);
  }
}

}  // namespace
