// Writes of the program's files through the program: a saved PNG file of a 250-character name
// comes back through a load; a settings write that fails is told to the user.
#include <gtest/gtest.h>

#include "formats/pngproc.h"
#include "platform/fs/file.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"
#include "support/load_helpers.h"

namespace {

TEST(SafeWrites, AFileOf250CharactersSavesAndReloads) {
  test::ProgramRun run;
  std::vector<uint8_t> pixels(8 * 8);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 4);
  std::string name = run.Directory("saved") + "/" + std::string(246, 's') + ".PNG", notes, label;
  IMG_INFO info{};
  info.lWidth = 8;
  info.lHeight = 8;
  info.pPixels = pixels.data();
  info.pszNotesText = notes.data();
  info.pszLabelText = label.data();
  info.chSignature = 'N';
  ASSERT_EQ(PNGFileProcessor(nullptr, &info).ProcessOutputPNG(name.data()), 0);
  test::OpenIntoSlot(run, name);
  ImageWindow* w = test::ImageWindowOf(run, 0);
  ASSERT_NE(w, nullptr);
  std::string shown;
  for (const std::string& row : test::PixelRows(*w)) shown += row;
  EXPECT_TRUE(shown == std::string(pixels.begin(), pixels.end()));
  EXPECT_FALSE(run.Exit().forced);
}

TEST(SafeWrites, AFailedSettingsWriteShowsItsMessage) {
  test::ProgramRun run;
  pl::fault::ArmWriteFault({"TAVENO.INI", 0, false});
  WinPostMsg(run.MainWindow(), WM_USER_SET_FILTER_PREFERENCE, MPFROMLONG(1), MPFROMLONG(5));
  run.driver().WaitIdle();
  pl::fault::ClearWriteFault();
  auto box = run.driver().OpenMessageBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Write error while saving the settings file:\n" + run.dir().file("TAVENO.INI") +
                           "\n[check for exhausted disk space]");
  run.driver().AnswerMessageBox();
  run.driver().WaitIdle();
  // A write that succeeds says nothing.
  WinPostMsg(run.MainWindow(), WM_USER_SET_FILTER_PREFERENCE, MPFROMLONG(1), MPFROMLONG(7));
  run.driver().WaitIdle();
  EXPECT_FALSE(run.driver().OpenMessageBox().has_value());
  EXPECT_FALSE(run.Exit().forced);
}

}  // namespace
