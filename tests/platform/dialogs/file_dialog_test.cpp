// The file dialog as a user drives it (directories, patterns, drives, OK and Cancel), its start
// directory and pattern rules, and the driver's queued answers.
#include <filesystem>

#include "dialog_fixture.h"
#include "platform/dialogs/ifiledlg.h"
#include "platform/testdrv/dialogs_access.h"
#include "support/temp_dir.h"

namespace {

using pl::testdrv::FileDialogList;

std::string Voyager() { return std::filesystem::path(TAVENO_DATA_DIR "/voyager").lexically_normal().string(); }

// A directory of image files in mixed case, a text file, a hidden file and a subdirectory.
struct Files {
  test::TempDir dir;
  Files() {
    for (const char* name : {"b.IMQ", "a.imq", "notes.txt", ".hidden.imq"}) test::WriteFile(dir.file(name), "x");
    std::filesystem::create_directory(dir.file("frames"));
    test::WriteFile(dir.file("frames/x.Imq"), "x");
  }
  pl::testdrv::Options Options() const {
    pl::testdrv::Options o;
    o.drives = {{'C', dir.path()}, {'D', Voyager()}};
    return o;
  }
};

struct Outcome {
  bool threw = false;
  bool ok = false;
  std::vector<std::string> files;
};

// Shows one dialog on thread 1 and keeps what it gave back.
Outcome Show(const IFileDialog::Settings& settings, const IFileDialog::Style& style = IFileDialog::defaultStyle()) {
  Outcome out;
  try {
    IFrameWindow owner(IResourceId(1001), nullptr, nullptr, IRectangle(0, 100, 1024, 668),
                       IFrameWindow::titleBar | IFrameWindow::visible);
    IFileDialog dialog(&owner, &owner, settings, style);
    out.ok = dialog.pressedOK();
    for (unsigned long i = 0; i < dialog.selectedFileCount(); ++i) out.files.push_back(dialog.fileName(i).str());
    EXPECT_TRUE(dialog.fileName(dialog.selectedFileCount()).str().empty());  // past the last: the null string
  } catch (IAccessError&) {
    out.threw = true;
  }
  return out;
}

IFileDialog::Settings Open(const std::string& drive, const std::string& name, const char* title = "Image File Selection Window") {
  IFileDialog::Settings s;
  s.setTitle(title).setOpenDialog().setInitialDrive(drive.c_str()).setFileName(name.c_str());
  return s;
}

std::optional<pl::testdrv::FileDialogInfo> WaitForDialog(pl::testdrv::Driver& d, size_t count) {
  d.WaitUntil([&] { return pl::testdrv::OpenFileDialog() && pl::testdrv::FileDialogs().size() == count; });
  return pl::testdrv::OpenFileDialog();
}

TEST(FileDialog, DrivenLikeAUser) {
  Files f;
  std::vector<Outcome> outcomes;
  auto d = test::StartSession(
      [&] {
        outcomes.push_back(Show(Open("C:", "*.IMQ")));
        outcomes.push_back(Show(Open("C:", "*.IMQ")));
        return 0;
      },
      f.Options());
  auto dialog = WaitForDialog(*d, 1);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->title, "Image File Selection Window");
  EXPECT_EQ(dialog->directory, f.dir.path());
  EXPECT_EQ(dialog->pattern, "*.IMQ");
  EXPECT_EQ(dialog->name, "*.IMQ");
  EXPECT_FALSE(dialog->saveAs);
  // "*.IMQ" without regard to case, sorted that way; no hidden file, no text file.
  EXPECT_EQ(dialog->files, (std::vector<std::string>{"a.imq", "b.IMQ"}));
  EXPECT_EQ(dialog->directories, (std::vector<std::string>{"..", "frames"}));
  EXPECT_EQ(dialog->drives, (std::vector<std::string>{"C:", "D:"}));

  // Into a subdirectory and back.
  ASSERT_TRUE(pl::testdrv::ClickFileDialogEntry(*d, FileDialogList::directories, "frames", true));
  EXPECT_EQ(pl::testdrv::OpenFileDialog()->directory, f.dir.file("frames"));
  EXPECT_EQ(pl::testdrv::OpenFileDialog()->files, (std::vector<std::string>{"x.Imq"}));
  ASSERT_TRUE(pl::testdrv::ClickFileDialogEntry(*d, FileDialogList::directories, "..", true));
  EXPECT_EQ(pl::testdrv::OpenFileDialog()->directory, f.dir.path());

  // Another pattern typed into the name field filters the list.
  pl::testdrv::TypeFileDialogName(*d, "*.TXT\n");
  EXPECT_EQ(pl::testdrv::OpenFileDialog()->pattern, "*.TXT");
  EXPECT_EQ(pl::testdrv::OpenFileDialog()->files, (std::vector<std::string>{"notes.txt"}));

  // A typed '/' path with the pattern goes there; then a drive of the drive table.
  pl::testdrv::TypeFileDialogName(*d, f.dir.path() + "/*.imq\n");
  EXPECT_EQ(pl::testdrv::OpenFileDialog()->files, (std::vector<std::string>{"a.imq", "b.IMQ"}));
  ASSERT_TRUE(pl::testdrv::ClickFileDialogEntry(*d, FileDialogList::drives, "D:"));
  dialog = pl::testdrv::OpenFileDialog();
  EXPECT_EQ(dialog->directory, Voyager());
  EXPECT_EQ(dialog->files, (std::vector<std::string>{"c4369805.imq"}));  // not .img, .raw or .vic

  // Pick: the click fills the name field, OK closes.
  ASSERT_TRUE(pl::testdrv::ClickFileDialogEntry(*d, FileDialogList::files, "c4369805.imq"));
  EXPECT_EQ(pl::testdrv::OpenFileDialog()->name, "c4369805.imq");
  d->PressButton(dialog->hwnd, DID_OK);

  // The second dialog: Esc cancels.
  dialog = WaitForDialog(*d, 2);
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->directory, f.dir.path());  // each dialog starts where its settings say
  d->Key(IKeyboardEvent::esc);
  d->WaitForExit();

  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].ok);
  EXPECT_EQ(outcomes[0].files, (std::vector<std::string>{Voyager() + "/c4369805.imq"}));
  EXPECT_FALSE(outcomes[1].ok);
  EXPECT_TRUE(outcomes[1].files.empty());
  auto records = pl::testdrv::FileDialogs();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_TRUE(records[0].pressedOK);
  EXPECT_FALSE(records[1].open);
}

TEST(FileDialog, OpenTakesExistingFilesOnlyAndFindsThemWithoutRegardToCase) {
  Files f;
  Outcome outcome;
  auto d = test::StartSession([&] { outcome = Show(Open("C:", "*.IMQ")); return 0; }, f.Options());
  auto dialog = WaitForDialog(*d, 1);
  ASSERT_TRUE(dialog);
  // A name that is no file is told in a box owned by the dialog; the dialog stays, nothing is
  // chosen, and the name is selected for typing again.
  for (const char* missing : {"missing.imq", "frames/none.imq"}) {
    SCOPED_TRACE(missing);
    pl::testdrv::TypeFileDialogName(*d, std::string(missing) + "\n");
    auto box = d->OpenMessageBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->text, "File not found:\n" + std::string(missing) + "\n\nCheck the file name and the directory.");
    EXPECT_EQ(box->owner, dialog->hwnd);
    d->AnswerMessageBox();
    d->WaitIdle();
    ASSERT_TRUE(pl::testdrv::OpenFileDialog());
    EXPECT_EQ(pl::testdrv::OpenFileDialog()->name, missing);
    EXPECT_TRUE(d->Info(d->FindById(102, dialog->hwnd))->focus);
  }
  EXPECT_EQ(d->MessageBoxes().size(), 2u);
  d->Type("A.IMQ\n");  // the selected name is replaced
  d->WaitForExit();
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.files, (std::vector<std::string>{f.dir.file("a.imq")}));
}

TEST(FileDialog, OpensWithTheNameSelectedSoATypedPathAndEnterPickAFile) {
  Files f;
  const std::string path = f.dir.file("frames/x.Imq");
  ASSERT_GT(path.size(), 32u);  // longer than an entry field takes unless told otherwise
  Outcome outcome;
  auto d = test::StartSession([&] { outcome = Show(Open("C:", "*.IMQ")); return 0; }, f.Options());
  ASSERT_TRUE(WaitForDialog(*d, 1));
  d->Type(path + "\n");  // no click first: the typed path replaces the pattern
  d->WaitForExit();
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.files, (std::vector<std::string>{path}));
}

TEST(FileDialog, TypingANameRubsOutOneLongerThanTheFieldShows) {
  Files f;
  auto d = test::StartSession([&] { Show(Open("C:", "*.IMQ")); return 0; }, f.Options());
  ASSERT_TRUE(WaitForDialog(*d, 1));
  // The click of the driver's typing lands in the middle of the field, inside this name.
  const std::string longName = f.dir.path() + "/a/name/longer/than/the/field/shows/at/once.imq";
  pl::testdrv::TypeFileDialogName(*d, longName);
  EXPECT_EQ(pl::testdrv::OpenFileDialog()->name, longName);
  pl::testdrv::TypeFileDialogName(*d, "b.IMQ");
  EXPECT_EQ(pl::testdrv::OpenFileDialog()->name, "b.IMQ");
  d->Key(IKeyboardEvent::esc);
  d->WaitForExit();
}

TEST(FileDialog, EnterInAListActsOnceOnItsSelection) {
  Files f;
  Outcome outcome;
  auto d = test::StartSession([&] { outcome = Show(Open("C:", "*.IMQ")); return 0; }, f.Options());
  ASSERT_TRUE(WaitForDialog(*d, 1));
  // A file chosen, then a name typed that OK would open once the dialog is in "frames": Enter
  // in the directory list only goes there, it does not press OK as well, and the refilled file
  // list leaves the name alone.
  ASSERT_TRUE(pl::testdrv::ClickFileDialogEntry(*d, FileDialogList::files, "b.IMQ"));
  pl::testdrv::TypeFileDialogName(*d, "x.Imq");
  ASSERT_TRUE(pl::testdrv::ClickFileDialogEntry(*d, FileDialogList::directories, "frames"));
  d->Key(IKeyboardEvent::newLine);
  d->WaitIdle();
  auto dialog = pl::testdrv::OpenFileDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->directory, f.dir.file("frames"));
  EXPECT_EQ(dialog->name, "x.Imq");
  // Enter in the file list opens the selected file.
  ASSERT_TRUE(pl::testdrv::ClickFileDialogEntry(*d, FileDialogList::files, "x.Imq"));
  d->Key(IKeyboardEvent::enter);
  d->WaitForExit();
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.files, (std::vector<std::string>{f.dir.file("frames/x.Imq")}));
  EXPECT_EQ(pl::testdrv::FileDialogs().size(), 1u);
}

TEST(FileDialog, MultipleSelectionGivesTheFilesInListOrder) {
  Files f;
  Outcome outcome;
  auto d = test::StartSession(
      [&] {
        outcome = Show(Open(f.dir.path(), "*.IMQ", "MOSAIC Image File Selection Window"), IFileDialog::multiSelection);
        return 0;
      },
      f.Options());
  auto dialog = WaitForDialog(*d, 1);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->multiple);
  // Clicked in the other order: the result keeps the list order.
  ASSERT_TRUE(pl::testdrv::ClickFileDialogEntry(*d, FileDialogList::files, "b.IMQ"));
  ASSERT_TRUE(pl::testdrv::ClickFileDialogEntry(*d, FileDialogList::files, "a.imq"));
  EXPECT_EQ(pl::testdrv::OpenFileDialog()->selectedFiles, (std::vector<std::string>{"a.imq", "b.IMQ"}));
  d->PressButton(dialog->hwnd, DID_OK);
  d->WaitForExit();
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.files, (std::vector<std::string>{f.dir.file("a.imq"), f.dir.file("b.IMQ")}));
}

TEST(FileDialog, SaveAsAcceptsANameThatDoesNotExist) {
  Files f;
  Outcome outcome;
  auto d = test::StartSession(
      [&] {
        IFileDialog::Settings s;
        s.setTitle("Save Modified Image File").setSaveAsDialog().setInitialDrive("C:").setFileName("c4369805.PNG")
            .setInitialFileType("*.PNG");
        outcome = Show(s);
        return 0;
      },
      f.Options());
  auto dialog = WaitForDialog(*d, 1);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->saveAs);
  EXPECT_EQ(dialog->pattern, "*.PNG");
  EXPECT_EQ(dialog->name, "c4369805.PNG");
  EXPECT_TRUE(dialog->files.empty());
  d->Key(IKeyboardEvent::newLine);  // Enter presses OK
  d->WaitForExit();
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.files, (std::vector<std::string>{f.dir.file("c4369805.PNG")}));
}

TEST(FileDialog, StartDirectoryAndPattern) {
  Files f;
  struct Row {
    const char* name;
    std::string drive, fileName, type;
    bool throws;
    std::string directory, pattern;
  };
  const Row rows[] = {
      {"a drive", "C:", "*.IMQ", "", false, f.dir.path(), "*.IMQ"},
      {"a drive and a '\\' directory", "C:\\frames", "*.IMQ", "", false, f.dir.file("frames"), "*.IMQ"},
      {"a whole '/' directory", f.dir.file("frames") + "/", "*.imq", "", false, f.dir.file("frames"), "*.imq"},
      {"a directory part in the file name", "C:", "frames/*.IMQ", "", false, f.dir.file("frames"), "*.IMQ"},
      {"a file name and a type", "C:", "x.PNG", "*.PNG", false, f.dir.path(), "*.PNG"},
      {"a file name alone lists everything", "C:", "x.PNG", "", false, f.dir.path(), "*"},
      {"a directory that does not exist", f.dir.file("gone"), "*.IMQ", "", true, "", ""},
      {"a drive not in the table", "Q:", "*.IMQ", "", true, "", ""},
      {"a lower-case drive letter names no drive", "c:", "*.IMQ", "", true, "", ""},
      {"a file where the directory should be", f.dir.file("notes.txt"), "*", "", true, "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Outcome outcome;
    auto d = test::StartSession(
        [&] {
          pl::testdrv::QueueFileDialogCancel();  // the answer stands in for the user
          IFileDialog::Settings s = Open(row.drive, row.fileName);
          s.setInitialFileType(row.type.c_str());
          outcome = Show(s);
          return 0;
        },
        f.Options());
    d->WaitForExit();
    EXPECT_EQ(outcome.threw, row.throws);
    auto records = pl::testdrv::FileDialogs();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].threw, row.throws);
    if (!row.throws) {
      EXPECT_EQ(records[0].directory, row.directory);
      EXPECT_EQ(records[0].pattern, row.pattern);
    }
  }
}

TEST(FileDialog, QueuedAnswersAreTakenInOrder) {
  Files f;
  std::vector<Outcome> outcomes;
  auto d = test::StartSession(
      [&] {
        pl::testdrv::QueueFileDialogPaths({"/data/one.imq"});
        pl::testdrv::QueueFileDialogPaths({"/data/a.imq", "/data/b.imq"});
        pl::testdrv::QueueFileDialogCancel();
        pl::testdrv::QueueFileDialogThrow();
        for (int i = 0; i < 4; ++i) outcomes.push_back(Show(Open("C:", "*.IMQ")));
        return 0;
      },
      f.Options());
  d->WaitForExit();
  ASSERT_EQ(outcomes.size(), 4u);
  EXPECT_EQ(outcomes[0].files, (std::vector<std::string>{"/data/one.imq"}));
  EXPECT_EQ(outcomes[1].files, (std::vector<std::string>{"/data/a.imq", "/data/b.imq"}));
  EXPECT_TRUE(outcomes[0].ok && outcomes[1].ok);
  EXPECT_FALSE(outcomes[2].ok || outcomes[2].threw);
  EXPECT_TRUE(outcomes[3].threw);
  auto records = pl::testdrv::FileDialogs();
  ASSERT_EQ(records.size(), 4u);
  for (const auto& r : records) {
    EXPECT_EQ(r.hwnd, 0u);  // nothing was shown
    EXPECT_EQ(r.title, "Image File Selection Window");
    EXPECT_EQ(r.pattern, "*.IMQ");
  }
}

}  // namespace
