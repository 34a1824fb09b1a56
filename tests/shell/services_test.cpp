// Tones, help and fonts: the warning sequences on the virtual clock, the help handler's window
// and library, and the font box cut to 16 bits.
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/iclui.h"
#include "platform/os2.h"
#include "shell/services/audio_effects.h"
#include "shell/services/font_manager.h"
#include "shell/services/help_event_handler.h"
#include "shell/services/taveno_configuration.h"
#include "support/session.h"

namespace {

// Runs small programs in sessions and compares what they leave behind with tables of expected
// rows. Each row gets a session of its own, whose body makes the object under test, stores what it
// sees in variables captured by reference and returns 0. The test reads those variables after
// WaitForExit, since until then the body may still be writing them. Tones are the exception: they
// are read from the session's own record, not from a captured variable.
TEST(AudioEffects, WarningSequencesBlockTheCallerForTheirLength) {
  struct Tone {
    ULONG frequency, duration;
    int64_t start;  // from the call
    bool operator==(const Tone&) const = default;
  };
  struct Row {
    const char* name;
    void (*sound)(AudioEffects&);
    std::vector<Tone> tones;
    int64_t busyFor;  // the call returns this much later on the clock
  };
  const Row rows[] = {
      {"DefaultWarning", [](AudioEffects& a) { a.DefaultWarning(); }, {{1000, 200, 0}, {1400, 200, 200}, {2000, 300, 400}}, 700},
      {"ShortWarning", [](AudioEffects& a) { a.ShortWarning(); }, {{2000, 300, 0}}, 300},
      {"ShortWarningWithPause(3000)", [](AudioEffects& a) { a.ShortWarningWithPause(3000); }, {{2000, 300, 0}}, 3300},
      {"ShortWarningWithPause(1000)", [](AudioEffects& a) { a.ShortWarningWithPause(1000); }, {{2000, 300, 0}}, 1300},
      {"ShortWarningWithPause(0): the tone, no pause", [](AudioEffects& a) { a.ShortWarningWithPause(0); }, {{2000, 300, 0}}, 300},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // If the body did not run, both would stay at -1 and their difference would be 0, a length no
    // row expects.
    std::atomic<int64_t> began{-1}, ended{-1};
    std::atomic<bool> objectWindow{false};
    auto d = test::StartSession([&] {
      IObjectWindow owner;
      AudioEffects audio(&owner);
      objectWindow = audio.isValid() && WinQueryWindow(audio.handle(), QW_PARENT) == HWND_OBJECT;
      DosSleep(50);  // so the sequence does not start at 0
      began = pl::clock::Now();
      row.sound(audio);
      ended = pl::clock::Now();
      return 0;
    });
    d->WaitForExit();
    EXPECT_TRUE(objectWindow.load());
    std::vector<Tone> got;
    for (const auto& t : d->Tones()) {
      EXPECT_EQ(t.tid, 1u);
      // Taking began off the start removes the 50 ms sleep: the second tone of DefaultWarning
      // comes out at 200, just as the first, 200 long, ends.
      got.push_back({t.frequency, t.duration, t.start - began.load()});
    }
    EXPECT_EQ(got, row.tones);
    EXPECT_EQ(ended.load() - began.load(), row.busyFor);
  }
}

TEST(HelpEventHandler, MakesAHelpWindowOverTheLibraryInTheProgramDirectory) {
  struct Row {
    const char* programPath;
    const char* library;
  };
  static const Row rows[] = {
      {"/opt/taveno/taveno", "/opt/taveno/TAVENO.HLP"},
      {"/taveno", "/TAVENO.HLP"},  // a program in "/": the directory is "", the library stays absolute
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.programPath);
    std::string library, title;
    bool none = false;
    auto d = test::StartSession([&] {
      std::string path = row.programPath;
      TavenoConfiguration settings(path.data());
      // The handler is given no path, so the program's directory reaches it through this global,
      // which has to be set before the handler is made.
      pTavenoConfiguration = &settings;
      IFrameWindow frame(IResourceId(1001), nullptr);
      HelpEventHandler help(&frame, true);
      library = help.HelpWindowOf()->libraries();
      title = help.HelpWindowOf()->title();
      none = HelpEventHandler(&frame, false).HelpWindowOf() == nullptr;
      // The settings object is local to this body; the global must not go on pointing at it once
      // the body returns.
      pTavenoConfiguration = nullptr;
      return 0;
    });
    d->WaitForExit();
    EXPECT_EQ(library, row.library);
    EXPECT_EQ(title, "TAVENO Help");
    EXPECT_TRUE(none);
  }
}

TEST(FontManager, ReportsTheFontBoxCutTo16Bits) {
  struct Row {
    const char* name;
    bool override;
    int32_t width, height;
    short expectedWidth, expectedHeight;
  };
  // The cut drops multiples of 65536: 70000 - 65536 = 4464 and 65537 - 65536 = 1. 0x18000 keeps
  // 0x8000, which is -32768 as a signed 16-bit number, and 0x1FFFF keeps 0xFFFF, which is -1.
  static const Row rows[] = {
      {"the system font", false, 0, 0, 7, 16},
      {"a 20-pel font", true, 9, 20, 9, 20},
      {"values above 16 bits keep their low 16 bits", true, 70000, 65537, 4464, 1},
      {"0x18000 becomes a negative SHORT", true, 0x18000, 0x1FFFF, -32768, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    pl::testdrv::Options o;
    o.fontMetrics.active = row.override;
    if (row.override) {
      o.fontMetrics.aveCharWidth = row.width;
      o.fontMetrics.maxBaselineExt = row.height;
    }
    // No row expects 0, so a query that leaves either output unwritten fails.
    short width = 0, height = 0;
    auto d = test::StartSession(
        [&] {
          IFrameWindow frame(IResourceId(1001), nullptr);
          FontManager().QueryFontSize(frame.handle(), &width, &height);
          return 0;
        },
        o);
    d->WaitForExit();
    EXPECT_EQ(width, row.expectedWidth);
    EXPECT_EQ(height, row.expectedHeight);
  }
}

}  // namespace
