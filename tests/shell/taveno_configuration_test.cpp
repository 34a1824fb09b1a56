// The settings object over its settings file: keys, defaults, the validity rule, the counter and
// files that are damaged or cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/fs/file.h"
#include "platform/profile/iprofile.h"
#include "shell/services/taveno_configuration.h"
#include "support/temp_dir.h"

namespace {

// Drives the settings object through its setters and getters and checks what reaches the settings
// file next to the program. Each test works in a fresh temporary directory, and calling Open again
// builds a new object from the same path, so its values show what was really stored. Some tests
// prepare the file without the object, through IProfile or as raw bytes made from a valid file.
// The damage test joins three helpers: RecordsOf finds where records start, while SettingsOf and
// kSettingKeys pair values with keys by position.
struct Settings {
  // Has to stay the first member: program and ini are initialised from it, and members are
  // initialised in the order of their declaration.
  test::TempDir dir;
  std::string program = dir.file("taveno");
  std::string ini = dir.file("TAVENO.INI");
  std::unique_ptr<TavenoConfiguration> Open() { return std::make_unique<TavenoConfiguration>(program.data()); }
};

// Sets all four directories together, because one stored as an empty string makes the next Open
// drop the other settings too, apart from the counter.
void SetDirectories(TavenoConfiguration& c, const std::string& d) {
  c.SetPreferredFileLocation(d + "/images");
  c.SetTempWorkFileLocation(d + "/work");
  c.SetSavedFileLocation(d + "/saved");
  c.SetPaletteFileLocation(d + "/palettes");
}

TEST(TavenoConfiguration, AFirstRunMakesAnEmptyFileAndTakesTheDefaults) {
  Settings s;
  auto c = s.Open();
  // The file exists after construction alone; Write has not been called.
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

// Each value set here differs from its default, for example 18 against 10 for the threshold, so a
// setting lost on the way to the file cannot pass as a default.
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
    // This object began as invalid on an empty directory; by now it counts as valid without being
    // opened again.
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
    // 266 is 256 + 10, so its low eight bits hold 10.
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
  // The stored empty work directory is enough to reset the rest: the threshold goes from 3 back to
  // 10 and the file location from /data/images to C:.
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
  // Numbers missing from the file take their defaults one by one and do not make the file invalid;
  // an absent key is not treated like an empty directory.
  EXPECT_EQ(c->PreferredKernelSizeOf(), 3);
  EXPECT_EQ(c->NextAvailableMarkedFileExtension(), 1);
}

TEST(TavenoConfiguration, TheCounterWrapsAndIsWrittenAtOnce) {
  struct Row {
    long set;
    long stored;
  };
  // 999 is the largest number kept, the last that fits a three-digit extension such as
  // SELECTED.001. Anything above restarts at 1 and is not reduced by a remainder: 5000 gives 1,
  // just as 1000 does.
  static const Row rows[] = {{999, 999}, {1000, 1}, {5000, 1}, {2, 2}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.set);
    Settings s;
    // Write is not called, and the object is gone at the end of this statement, so the number must
    // have reached the file without an explicit save.
    s.Open()->SetNextAvailableMarked(row.set);
    IProfile p(s.ini.c_str());
    EXPECT_EQ(p.integerWithKey("NEXT AVAILABLE MARKED", "Taveno"), row.stored);
  }
}

// Every setting, in the order of kSettingKeys, as text.
std::vector<std::string> SettingsOf(TavenoConfiguration& c) {
  return {c.PreferredFileLocationOf().str(), c.TempWorkFileLocationOf().str(), c.SavedFileLocationOf().str(),
          c.PaletteFileLocationOf().str(), std::to_string(c.NextAvailableMarkedFileExtension()),
          std::to_string(c.InvertAllImagesOf()), std::to_string(c.PreferredFilterTypeOf()),
          std::to_string(c.PreferredKernelSizeOf()), std::to_string(c.PreferredKernelValueOf()),
          std::to_string(c.PreferredThresholdOf()), std::to_string(c.PreferredFilterAreaOf()),
          std::to_string(c.PreferredCumulativeEffectsOf())};
}
// Entry i names the setting that SettingsOf returns at position i. The damage test turns a key
// into an index here and uses it on those vectors, so a setting added to one list must be added to
// the other at the same place.
const char* const kSettingKeys[] = {"PREFERRED FILE LOC", "PREFERRED WORK LOC", "PREFERRED SAVE LOC",
                                    "PREFERRED PALETTE LOC", "NEXT AVAILABLE MARKED", "INVERT ALL IMAGES",
                                    "PREFERRED FILTER TYPE", "PREFERRED KERNEL SIZE", "PREFERRED KERNEL VALUE",
                                    "PREFERRED THRESHOLD", "PREFERRED FILTER AREA",
                                    "PREFERRED FILTER CUMULATIVE EFFECTS"};

// Where each record of a settings file starts, with its key: after the 12-byte header, records
// of an application name and a key (a length byte each), a type byte, a 4-byte length and the
// value.
std::vector<std::pair<size_t, std::string>> RecordsOf(const std::string& file) {
  // Expects a complete file, since the stored lengths are followed without being checked against
  // the end.
  std::vector<std::pair<size_t, std::string>> records;
  size_t p = 12;
  while (p < file.size()) {
    const size_t key = p + 1 + static_cast<unsigned char>(file[p]);
    const size_t keyLength = static_cast<unsigned char>(file[key]);
    // Despite its name this is the position of the 4-byte length, not of the value. For the
    // application Taveno and the key PREFERRED FILE LOC at offset 12, the key's length byte is at
    // 12 + 1 + 6 = 19, and this is 19 + 1 + 18 + 1 = 39; the value itself starts at 43.
    const size_t value = key + 1 + keyLength + 1;
    // Reads the low two of the four length bytes, which is enough for values shorter than 65536
    // bytes.
    const size_t length = static_cast<unsigned char>(file[value]) | static_cast<unsigned char>(file[value + 1]) << 8;
    records.push_back({p, file.substr(key + 1, keyLength)});
    p = value + 4 + length;
  }
  return records;
}

// A damaged file keeps the records before the damage; every setting after it takes its
// default, and the file is valid when any record survived (a missing directory is "C:").
TEST(TavenoConfiguration, ADamagedFileKeepsTheRecordsBeforeTheDamage) {
  std::string valid;
  std::vector<std::string> written, defaults;
  {
    Settings s;
    // Read from an object on a new file before any setter runs, so these are the values a missing
    // record should give.
    defaults = SettingsOf(*s.Open());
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
    written = SettingsOf(*c);
    valid = test::ReadFile(s.ini);
  }
  const auto records = RecordsOf(valid);
  // The rows below index into the records, up to number 7 and the last, so the test stops here
  // unless Write stored one record for each key.
  ASSERT_EQ(records.size(), std::size(kSettingKeys));
  const size_t last = records.size() - 1;
  // Copies the valid file and changes just the length field of one record, found by the same steps
  // as in RecordsOf; the value's bytes and the records after it stay as they were.
  auto withLengthOf = [&](size_t record, uint32_t length) {
    std::string bytes = valid;
    const size_t key = records[record].first + 1 + static_cast<unsigned char>(valid[records[record].first]);
    const size_t at = key + 1 + static_cast<unsigned char>(valid[key]) + 1;
    // The low byte goes first: 70000 is 0x11170 and is stored as 70 11 01 00.
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = static_cast<char>(length >> (8 * i));
    return bytes;
  };
  struct Row {
    const char* what;
    std::string bytes;
    size_t survivors;  // records read before the damage
  };
  // The number of survivors equals the index of the first damaged record, counted from 0. A cut
  // inside record 2 leaves records 0 and 1, so 2; a cut exactly where record 7 starts leaves 0 to
  // 6 whole, so 7.
  const Row rows[] = {
      {"empty", "", 0},
      {"not a profile", "this is not a settings file at all", 0},
      {"header only", valid.substr(0, 12), 0},
      {"cut inside the first record", valid.substr(0, records[0].first + 3), 0},
      {"cut inside the third record", valid.substr(0, records[2].first + 5), 2},
      {"cut between records", valid.substr(0, records[7].first), 7},
      {"one byte short", valid.substr(0, valid.size() - 1), last},
      {"a length past the end", withLengthOf(4, 0x7FFFFFFF), 4},
      {"a length over the largest value", withLengthOf(last, 70000), last},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Settings s;
    test::WriteFile(s.ini, row.bytes);
    auto c = s.Open();
    EXPECT_EQ(c->ConfigurationIsValid(), row.survivors > 0 ? 1u : 0u);
    // Starts from the defaults and puts the written value over each surviving record. The match
    // goes by key, so the test does not depend on the file's records being in the order of
    // kSettingKeys.
    std::vector<std::string> expected = defaults;
    for (size_t r = 0; r < row.survivors; ++r) {
      const auto* key = std::find(std::begin(kSettingKeys), std::end(kSettingKeys), records[r].second);
      ASSERT_NE(key, std::end(kSettingKeys)) << records[r].second;
      const size_t i = size_t(key - std::begin(kSettingKeys));
      expected[i] = written[i];
    }
    EXPECT_EQ(SettingsOf(*c), expected);
    // The next write replaces the damaged file whole.
    SetDirectories(*c, "/ok");
    c->Write();
    EXPECT_EQ(s.Open()->ConfigurationIsValid(), 1u);
    // Only directories were set, yet all the keys are back: Write also stores the settings that
    // stand at their defaults.
    EXPECT_EQ(RecordsOf(test::ReadFile(s.ini)).size(), std::size(kSettingKeys));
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
  // The padding brings the file to exactly 1048576 bytes, which is still read, and then to
  // 1048577, which is not.
  const Row rows[] = {
      {"a FIFO", true, 0, 0},
      {"1 MiB in all", false, (size_t{1} << 20) - valid.size(), 1},
      {"one byte more", false, (size_t{1} << 20) - valid.size() + 1, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Settings s;
    // No writer ever opens the FIFO, so an Open that waited for one would hang the test instead of
    // failing it.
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
    // The fault is armed before Open and cleared after Write, so it covers the object's whole use
    // of the file but not the comparison below.
    pl::fault::ArmWriteFault({"TAVENO.INI", atClose ? -1 : 10, atClose});
    auto c = s.Open();
    SetDirectories(*c, "/other");
    c->Write();
    pl::fault::ClearWriteFault();
    // The old bytes must be there unchanged, with /data and no trace of /other, so the second
    // round starts from the same file as the first.
    EXPECT_EQ(test::ReadFile(s.ini), before);
  }
}

}  // namespace
