// The file dialog drawn on the headless desktop: white lists and name field with black text on
// the grey face, the chosen file in the selection colour, and PNGs of it in the build directory
// to look at.
#include <gtest/gtest.h>

#include <filesystem>

#include "dialog_fixture.h"
#include "platform/dialogs/ifiledlg.h"
#include "platform/testdrv/dialogs_access.h"
#include "support/temp_dir.h"
#include "support/window_pixels.h"

namespace {

using test::Shows;

using pl::testdrv::FileDialogList;

constexpr ULONG kNameFieldId = 102, kFileListId = 103, kDirectoryListId = 104, kDriveListId = 105;

TEST(FileDialogLook, ListsAndNameFieldShowTheirColours) {
  test::TempDir dir;
  // More files than the list holds, so its scroll bar shows.
  for (int i = 0; i < 14; ++i) test::WriteFile(dir.file("c43698" + std::to_string(10 + i) + ".imq"), "x");
  std::filesystem::create_directory(dir.file("frames"));
  pl::testdrv::Options options;
  options.drives = {{'C', dir.path()}};
  auto d = test::StartSession(
      [] {
        IFileDialog::Settings s;
        s.setTitle("Image File Selection Window").setOpenDialog().setInitialDrive("C:").setFileName("*.IMQ");
        IFileDialog dialog(nullptr, nullptr, s);
        return 0;
      },
      options);
  d->WaitUntil([] { return pl::testdrv::OpenFileDialog().has_value(); });
  const HWND dialog = pl::testdrv::OpenFileDialog()->hwnd;
  d->WaitIdle();
  EXPECT_TRUE(d->SavePng(std::string(TAVENO_BINARY_DIR) + "/file_dialog.png", dialog));
  constexpr uint32_t kFace = 0xCCCCCC, kWhite = 0xFFFFFF, kBlack = 0x000000, kSelection = 0x000080;
  EXPECT_TRUE(Shows(*d, dialog, kFace));
  const struct {
    const char* name;
    ULONG id;
    std::vector<uint32_t> colours;
  } rows[] = {
      // The name field opens with the focus and its whole text selected.
      {"name field: white, the selected pattern", kNameFieldId, {kWhite, kSelection}},
      {"file list: white, black names", kFileListId, {kWhite, kBlack}},
      {"directory list: white, black names", kDirectoryListId, {kWhite, kBlack}},
      {"drive list: white, black names", kDriveListId, {kWhite, kBlack}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (uint32_t c : row.colours) EXPECT_TRUE(Shows(*d, d->FindById(row.id, dialog), c)) << std::hex << c;
  }
  // A chosen file shows in the selection colour and its name fills the field.
  ASSERT_TRUE(pl::testdrv::ClickFileDialogEntry(*d, FileDialogList::files, "c4369812.imq"));
  EXPECT_TRUE(Shows(*d, d->FindById(kFileListId, dialog), kSelection));
  EXPECT_EQ(pl::testdrv::OpenFileDialog()->name, "c4369812.imq");
  EXPECT_TRUE(d->SavePng(std::string(TAVENO_BINARY_DIR) + "/file_dialog_chosen.png", dialog));
  d->Key(IKeyboardEvent::esc);
  d->WaitForExit();
}

}  // namespace
