// The configuration dialog (first run, checks of each entry, what is stored, Cancel and Esc) and
// the product-information dialog (placement on two screen sizes, OK and Esc, showing it again).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/os2.h"
#include "platform/testdrv/controls_access.h"
#include "shell/services/taveno_configuration.h"
#include "support/program.h"
#include "support/temp_dir.h"

namespace {

// Drives the whole program through a test driver and judges it by window state, message-box text,
// the global configuration object and the bytes of TAVENO.INI. Each test starts a ProgramRun,
// reaches its dialog through menu item 104 or 107 (a first run may already show it), then injects
// keys, clicks or posted messages. Input is handled asynchronously, so WaitIdle has to come
// between an action and the checks on it. The configuration dialog is destroyed when it closes and
// must be opened and looked up again, while the product-information dialog is only hidden.
constexpr ULONG kInvertBox = 2226, kImages = 2200, kWork = 2204, kSaved = 2208, kPalettes = 2210;
constexpr ULONG kContinue = 2212, kCancel = 2216;

// Borrows the driver, so it must not outlive the run. Controls are looked up by id under the frame
// on each call, so reads show the current state. Once the dialog has closed, the handle is stale
// and serves only for the WinIsWindow checks.
struct ConfigurationDialog {
  pl::testdrv::Driver& d;
  HWND frame = 0;

  HWND Control(ULONG id) const { return d.FindById(id, frame); }
  std::string Field(ULONG id) const { return d.Text(Control(id)); }
  // Replaces the whole text without keystrokes, so the field needs no focus. The length limit
  // still applies, as the 70-character case below shows.
  void SetField(ULONG id, const std::string& text) const { WinSetDlgItemText(frame, id, text.c_str()); }
  bool Showing() const {
    auto info = d.Info(frame);
    return info && info->showing;
  }
  bool HasFocus(ULONG id) const {
    auto info = d.Info(Control(id));
    return info && info->focus;
  }
};

// Looks for an open dialog first because on a first run it is already up and menu item 104 is
// disabled. The frame is 0 if no dialog appeared, which is why callers assert on it before going
// on.
ConfigurationDialog Open(test::ProgramRun& run) {
  auto& d = run.driver();
  if (!d.FindByTitle("Configuration Dialog")) {
    d.ChooseMenuItem(run.MainWindow(), 104);
    d.WaitIdle();
  }
  return {d, d.FindByTitle("Configuration Dialog")};
}

// Gives an empty string when no box is open, so comparing with "" checks that no error was
// reported.
std::string LastBoxText(pl::testdrv::Driver& d) {
  auto box = d.OpenMessageBox();
  return box ? box->text : std::string();
}

TEST(ConfigurationDialog, AFirstRunMustBeCompletedAndStoresWhatWasTested) {
  test::ProgramRun run({.firstRun = true});
  auto& d = run.driver();
  pl::testdrv::ControlsAccess controls(d);
  ConfigurationDialog dialog = Open(run);
  ASSERT_NE(dialog.frame, 0u);
  EXPECT_TRUE(dialog.Showing());
  for (ULONG id : {kImages, kWork, kSaved, kPalettes}) EXPECT_EQ(dialog.Field(id), "") << id;
  EXPECT_TRUE(controls.IsChecked(dialog.Control(kInvertBox)));
  EXPECT_FALSE(d.Info(dialog.Control(kCancel))->enabled);
  EXPECT_FALSE(d.IsMenuItemEnabled(run.MainWindow(), 104));

  // Esc and the close control press the disabled Cancel: nothing happens.
  d.Key(IKeyboardEvent::esc);
  d.WaitIdle();
  EXPECT_TRUE(dialog.Showing());
  WinPostMsg(dialog.frame, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), 0);
  d.WaitIdle();
  EXPECT_TRUE(dialog.Showing());

  // Continue with the temporary work directory blank.
  d.PressButton(dialog.frame, kContinue);
  d.WaitIdle();
  EXPECT_EQ(LastBoxText(d), "'Temporary Work File Location' Path/Directory can't be blank");
  EXPECT_EQ(d.OpenMessageBox()->owner, dialog.frame);
  d.AnswerMessageBox();
  d.WaitIdle();
  EXPECT_TRUE(dialog.Showing());
  // Type below names no control: the text goes wherever the focus is, so this focus is what puts
  // it into the work field.
  EXPECT_TRUE(dialog.HasFocus(kWork));

  // Typed as a user types: the work directory with blanks around it, which are not stored.
  const std::string work = run.Directory("work");
  // Must exist before Continue is pressed, since a missing work directory is refused.
  std::filesystem::create_directory(work);
  test::TempDir other;
  const std::string plainFile = other.file("notes.txt");
  test::WriteFile(plainFile, "x");
  d.Type("  " + work + " ");
  d.WaitIdle();
  // The field keeps the blanks as typed; they are dropped only on the way to the stored value,
  // checked after Continue.
  EXPECT_EQ(dialog.Field(kWork), "  " + work + " ");
  dialog.SetField(kImages, "C:");           // a drive alone is tested as its root
  dialog.SetField(kSaved, plainFile);       // anything that exists passes
  d.ClickWindow(dialog.Control(kInvertBox));  // off
  // The box holds the pointer from its button-down to its button-up: a click injected while it
  // does would go to the box, not to Continue.
  d.WaitIdle();
  EXPECT_FALSE(controls.IsChecked(dialog.Control(kInvertBox)));
  d.PressButton(dialog.frame, kContinue);
  d.WaitIdle();
  EXPECT_EQ(LastBoxText(d), "");
  EXPECT_FALSE(WinIsWindow(0, dialog.frame));  // the owner deleted it on its closing command
  EXPECT_TRUE(d.IsMenuItemEnabled(run.MainWindow(), 104));
  EXPECT_EQ(pTavenoConfiguration->ConfigurationIsValid(), 1u);
  EXPECT_EQ(pTavenoConfiguration->PreferredFileLocationOf(), "C:");
  EXPECT_EQ(pTavenoConfiguration->TempWorkFileLocationOf(), work);
  EXPECT_EQ(pTavenoConfiguration->SavedFileLocationOf(), plainFile);
  // This field was never filled in: a blank palette path is accepted, unlike a blank work
  // directory.
  EXPECT_EQ(pTavenoConfiguration->PaletteFileLocationOf(), "");
  EXPECT_EQ(pTavenoConfiguration->InvertAllImagesOf(), 0);
  const std::string file = test::ReadFile(run.dir().file("TAVENO.INI"));
  EXPECT_NE(file.find(work), std::string::npos);
  // Looks only for a leading blank in the file; the trailing one is covered by the exact
  // comparison of the stored value above.
  EXPECT_EQ(file.find(" " + work), std::string::npos);
}

TEST(ConfigurationDialog, TheFirstWrongEntryIsReportedAndNothingIsStored) {
  test::ProgramRun run;
  auto& d = run.driver();
  const std::string missing = run.dir().file("no-such-directory");
  struct Row {
    const char* what;
    std::string images, work, saved, palettes;
    const char* message;
    ULONG focus;
  };
  const std::string ok = run.Directory("images");
  // The focus column names the field at fault, which must also receive the focus. In the first row
  // images and saved are both missing, and only images is reported. The fourth row leaves images
  // and palettes blank, which passes, so saved is the first error.
  const Row rows[] = {
      {"two wrong entries: only the first is named", missing, ok, missing, ok,
       "Invalid 'Initial Image File Location' Path/Directory", kImages},
      {"a work directory of blanks", ok, "   ", ok, ok, "'Temporary Work File Location' Path/Directory can't be blank",
       kWork},
      {"a missing work directory", ok, missing, ok, ok, "Invalid 'Temporary Work File Location' Path/Directory", kWork},
      {"a missing saved-output directory", "", ok, missing, "", "Invalid 'Saved Output File Location' Path/Directory",
       kSaved},
      {"a drive that does not exist", ok, ok, ok, "Q:", "Invalid 'Palette File Location' Path/Directory", kPalettes},
  };
  const std::string before = test::ReadFile(run.dir().file("TAVENO.INI"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    ConfigurationDialog dialog = Open(run);
    ASSERT_NE(dialog.frame, 0u);
    dialog.SetField(kImages, row.images);
    dialog.SetField(kWork, row.work);
    dialog.SetField(kSaved, row.saved);
    dialog.SetField(kPalettes, row.palettes);
    d.PressButton(dialog.frame, kContinue);
    d.WaitIdle();
    EXPECT_EQ(LastBoxText(d), row.message);
    d.AnswerMessageBox();
    d.WaitIdle();
    EXPECT_TRUE(dialog.Showing());
    EXPECT_TRUE(dialog.HasFocus(row.focus));
    // Cancel after the changes stores nothing.
    d.PressButton(dialog.frame, kCancel);
    d.WaitIdle();
    EXPECT_FALSE(WinIsWindow(0, dialog.frame));
    // The object in memory and the file are checked separately, since either could change without
    // the other.
    EXPECT_EQ(pTavenoConfiguration->TempWorkFileLocationOf(), run.Directory("work"));
    EXPECT_EQ(test::ReadFile(run.dir().file("TAVENO.INI")), before);
  }
}

TEST(ConfigurationDialog, OpensWithTheStoredSettingsAndEscCancels) {
  test::ProgramRun run;
  auto& d = run.driver();
  pl::testdrv::ControlsAccess controls(d);
  // Running both values shows that the box follows the setting and not a fixed default.
  for (int invert : {1, 0}) {
    SCOPED_TRACE(invert);
    pTavenoConfiguration->SetInvertAllImages(invert);
    ConfigurationDialog dialog = Open(run);
    ASSERT_NE(dialog.frame, 0u);
    EXPECT_EQ(dialog.Field(kImages), run.Directory("images"));
    EXPECT_EQ(dialog.Field(kWork), run.Directory("work"));
    EXPECT_EQ(dialog.Field(kSaved), run.Directory("saved"));
    EXPECT_EQ(dialog.Field(kPalettes), run.Directory("palettes"));
    EXPECT_EQ(controls.IsChecked(dialog.Control(kInvertBox)), invert == 1);
    EXPECT_TRUE(d.Info(dialog.Control(kCancel))->enabled);
    // The dialog is centred on the screen.
    auto frame = d.Info(dialog.frame)->rect;
    EXPECT_EQ(frame.x, (1024 - frame.cx) / 2);
    EXPECT_EQ(frame.y, (768 - frame.cy) / 2);
    // Each field takes 60 characters at most.
    dialog.SetField(kPalettes, std::string(70, 'p'));
    EXPECT_EQ(dialog.Field(kPalettes).size(), 60u);
    d.Key(IKeyboardEvent::esc);
    d.WaitIdle();
    EXPECT_FALSE(WinIsWindow(0, dialog.frame));
    EXPECT_TRUE(d.IsMenuItemEnabled(run.MainWindow(), 104));
    // The field held 60 letters when Esc was pressed, so finding the old path shows that the edit
    // was dropped.
    EXPECT_EQ(pTavenoConfiguration->PaletteFileLocationOf(), run.Directory("palettes"));
  }
}

TEST(ProductInformation, ThePictureAndOkAreCentredAndSitLowerOnSmallScreens) {
  struct Placement {
    pl::Rect dialog, picture, ok;
  };
  // Runs a complete program at one screen size and returns the first placement once all three
  // shows agree. It uses EXPECT throughout because ASSERT cannot be used in a function that
  // returns a value.
  auto placementOn = [](int32_t width, int32_t height) {
    test::ProgramRun run({.width = width, .height = height});
    auto& d = run.driver();
    std::vector<Placement> shows;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(d.ChooseMenuItem(run.MainWindow(), 107));
      d.WaitIdle();
      HWND dialog = d.FindByTitle("Product information");
      EXPECT_TRUE(d.Info(dialog)->showing);
      EXPECT_FALSE(d.IsMenuItemEnabled(run.MainWindow(), 107));
      Placement p{d.Info(dialog)->rect, d.Info(d.FindById(750, dialog))->rect, d.Info(d.FindById(760, dialog))->rect};
      EXPECT_EQ(p.dialog.x, (width - p.dialog.cx) / 2);
      EXPECT_EQ(p.dialog.y, (height - p.dialog.cy) / 2);
      EXPECT_EQ(p.picture.cx, 200);
      EXPECT_EQ(p.picture.cy, 200);
      // The picture is drawn: its centre shows none of the dialog's grey.
      EXPECT_NE(d.PixelAt(p.picture.x + 100, p.picture.y + 100), d.PixelAt(p.dialog.x + 10, p.dialog.y + 10));
      shows.push_back(p);
      // OK, Esc and the close control all hide it and give the menu item back.
      if (i == 0) d.PressButton(dialog, 760);
      else if (i == 1) d.Key(IKeyboardEvent::esc);
      else WinPostMsg(dialog, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), 0);
      d.WaitIdle();
      // Info still finds the window here, so it was hidden and not destroyed.
      EXPECT_FALSE(d.Info(dialog)->visible);
      EXPECT_TRUE(d.IsMenuItemEnabled(run.MainWindow(), 107));
    }
    for (const Placement& p : shows) {
      // An offset applied afresh at each show would add up and fail here.
      EXPECT_EQ(p.picture, shows[0].picture);
      EXPECT_EQ(p.ok, shows[0].ok);
    }
    EXPECT_EQ(run.Exit().exitCode, 0);
    return shows[0];
  };
  // The two are initialised in order, so the small-screen program has exited before the large one
  // starts.
  const Placement small = placementOn(800, 600), large = placementOn(1024, 768);
  for (const Placement* p : {&small, &large}) {
    const int32_t middle = p->dialog.x + p->dialog.cx / 2;
    // One pixel of slack allows for halving odd sizes: a 75-wide button in a 400-wide dialog
    // starts at 162, and 162 + 37 is 199 against a middle of 200.
    EXPECT_LE(std::abs(p->picture.x + p->picture.cx / 2 - middle), 1);
    EXPECT_LE(std::abs(p->ok.x + p->ok.cx / 2 - middle), 1);
  }
  // Subtracting each dialog's own y removes the effect of its centring on the screen. Since y
  // grows upwards, a smaller offset means lower: 100 on the large screen would require 67 on the
  // small one.
  EXPECT_EQ(large.picture.y - large.dialog.y - (small.picture.y - small.dialog.y), 33);
}

}  // namespace
