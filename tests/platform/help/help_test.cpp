// Help: which panel each request opens (the active window's row, the focus window's panel in
// its subtable, the row's extended help), where requests come from (F1, a help button, the
// help menu item), and what the viewer shows from a library of the layer's text format.
#include <gtest/gtest.h>

#include <atomic>

#include "platform/controls/pmcontrols.h"
#include "platform/help/viewer.h"
#include "platform/iclui.h"
#include "platform/os2.h"
#include "platform/testdrv/dialogs_access.h"
#include "resources/taveno_resources.h"
#include "support/session.h"
#include "support/temp_dir.h"

namespace {

// Help windows are set up over frames in a session, asked for help by key, click, menu or message,
// and judged by the recorded requests and the viewers that opened. The session body registers the
// tables, builds its windows, signals through an atomic and runs a message loop; the test waits
// for that signal, makes the request, waits for the viewer and only then reads the results.
// WM_QUIT ends the body and with it the windows, which are its locals. The last test needs no
// session and reads library files directly through FindPanel.
constexpr ULONG kTestFrame = 3001;    // a table row of the tests' own: subtable 601, extended 39000
constexpr ULONG kTestControl = 3002;  // in subtable 601: panel 39002

void RegisterTestTable() {
  RegisterTavenoResources();  // table 501 and its subtables as the program has them
  // Both tables hold a second entry for the same id, so the tests can tell which one counts. The
  // first must win: kTestControl gives 39002 and not 39003, and a focus window missing from
  // subtable 601 gives the extended panel 39000 and not 39999.
  pl::help::RegisterHelpTable(600, {{kTestFrame, 601, 39000}, {kTestFrame, 602, 39999}});
  pl::help::RegisterHelpSubtable(601, {{kTestControl, 39002}, {kTestControl, 39003}});
}

// A frame of the given id with one push button inside, shown and active, on thread 1.
struct HelpedFrame {
  IFrameWindow frame;
  HWND button;
  // Has to be built on the thread that will run the message loop, since a window's messages go to
  // the queue of the thread that created it.
  HelpedFrame(ULONG id, IWindow* owner, ULONG buttonId, ULONG buttonStyle = BS_PUSHBUTTON)
      : frame(IResourceId(id), nullptr, owner, IRectangle(50, 100, 950, 500),  // wide enough for menu 1001
              IFrameWindow::titleBar | IFrameWindow::menuBar | IFrameWindow::dialogBorder | IFrameWindow::visible) {
    // The frame is the owner as well as the parent, so what the button reports goes to the frame.
    button = WinCreateWindow(frame.handle(), WC_BUTTON, "Help", WS_VISIBLE | buttonStyle, 20, 20, 80, 26, frame.handle(),
                             HWND_TOP, buttonId, nullptr, nullptr);
  }
};

// Serves the calling thread's queue; WinGetMsg returns false for WM_QUIT, which lets the session
// body return and destroy its windows.
void RunUntilQuit() {
  QMSG q;
  while (WinGetMsg(0, &q, 0, 0, 0)) WinDispatchMsg(0, &q);
}

TEST(Help, RequestsOpenThePanelOfTheActiveWindowAndTheFocus) {
  enum Focus { frameItself, control, nothingAssociated };
  struct Row {
    const char* name;
    ULONG table;
    ULONG frameId;
    Focus focus;
    ULONG controlId;
    bool associated;
    bool ownedByAssociated;  // not associated itself, but its owner is
    ULONG panel;             // 0: no panel shown
    bool recorded;
  };
  static const Row rows[] = {
      {"1001: the first of its two rows wins", 501, 1001, frameItself, 0, true, false, 11000, true},
      {"1002: its subtable maps 1001 only: the extended help", 501, 1002, frameItself, 0, true, false, 21500, true},
      {"1700 the filter dialog", 501, 1700, frameItself, 0, true, false, 21530, true},
      {"1044 the mosaic dialog", 501, 1044, frameItself, 0, true, false, 30000, true},
      {"1004 the configuration dialog, through its owner", 501, 1004, frameItself, 0, false, true, 40000, true},
      {"1049 the notebook frame", 501, 1049, frameItself, 0, true, false, 25000, true},
      {"the focus window's panel in the subtable (the first entry)", 600, kTestFrame, control, kTestControl, true, false, 39002, true},
      {"a focus window the subtable lacks: the extended help", 600, kTestFrame, control, 3999, true, false, 39000, true},
      {"a window without a row: recorded, nothing shown", 501, 1234, frameItself, 0, true, false, 0, true},
      {"a frame never associated gets nothing", 501, 1001, frameItself, 0, false, false, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::atomic<bool> ready{false};
    auto d = test::StartSession([&] {
      RegisterTestTable();
      // The help window below is made on this owner and not on the frame under test, so that frame
      // is tied to it only by the calls the row asks for.
      IFrameWindow owner(IResourceId(1001), nullptr, nullptr, IRectangle(0, 0, 50, 50), IFrameWindow::noStyle);
      // When the frame itself is to have the focus the button gets 77, an id that no row expects
      // in a request.
      HelpedFrame f(row.frameId, &owner, row.focus == control ? row.controlId : 77);
      IHelpWindow help(IResourceId(row.table), &owner);
      help.setTitle("TAVENO Help");
      if (row.associated) help.associateWindow(&f.frame);
      if (row.ownedByAssociated) help.associateWindow(&owner);
      help.setActiveWindow(&f.frame);
      WinSetFocus(HWND_DESKTOP, row.focus == control ? f.button : HWND(f.frame.handle()));
      // Set last, when the association and the focus are in place, so that the key cannot arrive
      // at a half-built set-up.
      ready = true;
      RunUntilQuit();
      return 0;
    });
    ASSERT_TRUE(d->WaitUntil([&] { return ready.load(); }));
    d->Key(IKeyboardEvent::f1);
    // Rows that show no panel pass through here too, so success does not mean that a viewer
    // exists; the list of viewers decides that.
    ASSERT_TRUE(pl::testdrv::WaitForHelpViewer(*d));
    auto requests = d->HelpRequests();
    // Stops the test on a wrong count, because the first request is indexed below.
    ASSERT_EQ(requests.size(), row.recorded ? 1u : 0u);
    auto viewers = pl::testdrv::HelpViewers();
    if (row.recorded) {
      EXPECT_EQ(requests[0].frameId, row.frameId);
      // With the focus on the frame itself, the request carries the frame's own id as the focus
      // id.
      EXPECT_EQ(requests[0].focusId, row.focus == control ? row.controlId : row.frameId);
      EXPECT_EQ(requests[0].panel, row.panel);
      EXPECT_EQ(requests[0].title, "TAVENO Help");
    }
    if (row.panel) {
      ASSERT_EQ(viewers.size(), 1u);
      EXPECT_EQ(viewers[0].panel, row.panel);
      EXPECT_TRUE(viewers[0].visible);
    } else {
      EXPECT_TRUE(viewers.empty());
    }
    // Thread 1 runs the session body, so its queue is the one that must receive WM_QUIT;
    // WaitForExit would otherwise wait on a loop that nothing ends.
    WinPostQueueMsg(WinQueryQueueHandle(1), WM_QUIT, 0, 0);
    d->WaitForExit();
  }
}

TEST(Help, F1AHelpButtonAndTheHelpMenuItemAskAlike) {
  enum Source { f1, helpButton, menuItem };
  struct Row {
    const char* name;
    Source source;
    ULONG focusId;
  };
  // Only the click moves the focus, so the button's id shows up in that request alone; the panel
  // is 11000 in all three cases.
  static const Row rows[] = {
      {"F1", f1, 1001},
      {"a help-style push button (the focus moves to it)", helpButton, 2884},
      {"menu item 109 \"F1=Help\"", menuItem, 1001},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::atomic<HWND> frame{0}, button{0};
    auto d = test::StartSession([&] {
      RegisterTestTable();
      // BS_HELP makes a press of the button send WM_HELP instead of WM_COMMAND.
      HelpedFrame f(1001, nullptr, 2884, BS_PUSHBUTTON | BS_HELP);
      IHelpWindow help(IResourceId(501), &f.frame);
      help.associateWindow(&f.frame);
      WinSetFocus(HWND_DESKTOP, f.frame.handle());
      frame = f.frame.handle();
      button = f.button;
      RunUntilQuit();
      return 0;
    });
    ASSERT_TRUE(d->WaitUntil([&] { return frame.load() != 0; }));
    switch (row.source) {
      case f1: d->Key(IKeyboardEvent::f1); break;
      case helpButton: d->ClickWindow(button); break;
      case menuItem: ASSERT_TRUE(d->ChooseMenuItem(frame, 109)); break;
    }
    ASSERT_TRUE(pl::testdrv::WaitForHelpViewer(*d));
    auto requests = d->HelpRequests();
    // Exactly one, so a source that asked twice for a single press would be caught.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].frameId, 1001u);
    EXPECT_EQ(requests[0].focusId, row.focusId);
    EXPECT_EQ(requests[0].panel, 11000u);
    WinPostQueueMsg(WinQueryQueueHandle(1), WM_QUIT, 0, 0);
    d->WaitForExit();
  }
}

TEST(HelpViewer, ShowsThePanelFromTheLibraryOrSaysItIsNotAvailable) {
  test::TempDir dir;
  // A line "panel", an id and a title opens a panel, and its text runs to the next such line or
  // the end of the file. The sample mixes CR LF with plain line feeds and has a stray first line
  // that belongs to no panel.
  test::WriteFile(dir.file("TAVENO.HLP"),
                  "This line comes before any panel.\n"
                  "panel 11000 TAVENO main window\n"
                  "The main window shows the mosaic area\r\n"
                  "and the information area.\n"
                  "\n"
                  "panel 21500 Image window\n"
                  "An image in a window of its own.\n");
  struct Row {
    const char* name;
    std::string library;
    ULONG frameId;
    std::string panelTitle, text;
  };
  // The expected text has plain line feeds only and has lost the blank line before the next panel.
  // For a missing panel or file the viewer still opens, with an empty panel title and a message
  // naming the panel.
  const Row rows[] = {
      {"a panel of the library", dir.file("TAVENO.HLP"), 1001, "TAVENO main window",
       "The main window shows the mosaic area\nand the information area."},
      {"the last panel ends at the end of the file", dir.file("TAVENO.HLP"), 1002, "Image window",
       "An image in a window of its own."},
      {"a panel the library lacks", dir.file("TAVENO.HLP"), 1700, "", "Help panel 21530 is not available"},
      {"no library", dir.file("MISSING.HLP"), 1001, "", "Help panel 11000 is not available"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    std::atomic<bool> ready{false};
    auto d = test::StartSession([&] {
      RegisterTestTable();
      HelpedFrame f(row.frameId, nullptr, 77);
      IHelpWindow help(IResourceId(501), &f.frame);
      help.addLibraries(row.library.c_str()).setTitle("TAVENO Help").associateWindow(&f.frame);
      WinSetFocus(HWND_DESKTOP, f.frame.handle());
      ready = true;
      RunUntilQuit();
      return 0;
    });
    ASSERT_TRUE(d->WaitUntil([&] { return ready.load(); }));
    d->Key(IKeyboardEvent::f1);
    ASSERT_TRUE(pl::testdrv::WaitForHelpViewer(*d));
    auto viewers = pl::testdrv::HelpViewers();
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_EQ(viewers[0].windowTitle, "TAVENO Help");
    EXPECT_EQ(viewers[0].panelTitle, row.panelTitle);
    EXPECT_EQ(viewers[0].text, row.text);
    auto info = d->Info(viewers[0].frame);
    // Checked before the pointer-like result is used in the lines below.
    ASSERT_TRUE(info);
    EXPECT_EQ(info->text, "TAVENO Help");
    EXPECT_TRUE(info->active);  // the viewer comes to the front
    EXPECT_GE(info->tid, 10001u);  // a thread of the layer's own, not the program's
    WinPostQueueMsg(WinQueryQueueHandle(1), WM_QUIT, 0, 0);
    d->WaitForExit();
  }
}

TEST(HelpViewer, EachHelpWindowHasAFrameOfItsOwn) {
  std::atomic<HWND> main{0}, image{0};
  auto d = test::StartSession([&] {
    RegisterTestTable();
    HelpedFrame mainFrame(1001, nullptr, 77), imageFrame(1002, nullptr, 78);
    // Both use table 501, so it is the help window and not the table that decides which viewer
    // frame is used.
    IHelpWindow mainHelp(IResourceId(501), &mainFrame.frame), imageHelp(IResourceId(501), &imageFrame.frame);
    mainHelp.setTitle("TAVENO Help").associateWindow(&mainFrame.frame);
    imageHelp.setTitle("TAVENO Help").associateWindow(&imageFrame.frame);
    main = mainFrame.frame.handle();
    // Stored after main, so a test that sees image set can rely on main as well.
    image = imageFrame.frame.handle();
    RunUntilQuit();
    return 0;
  });
  ASSERT_TRUE(d->WaitUntil([&] { return image.load() != 0; }));
  // The main window asks first and last, with a wait after each request, so the third one finds
  // both viewers already open.
  for (HWND frame : {main.load(), image.load(), main.load()}) {
    // Posted straight to the frame, so the request does not depend on which of the two frames has
    // the focus.
    WinPostMsg(frame, WM_HELP, 0, 0);
    ASSERT_TRUE(pl::testdrv::WaitForHelpViewer(*d));
  }
  auto viewers = pl::testdrv::HelpViewers();
  ASSERT_EQ(viewers.size(), 2u);  // the main window's second request reuses its frame
  EXPECT_NE(viewers[0].frame, viewers[1].frame);
  EXPECT_EQ(viewers[0].panel, 11000u);
  EXPECT_EQ(viewers[1].panel, 21500u);
  EXPECT_EQ(d->HelpRequests().size(), 3u);
  WinPostQueueMsg(WinQueryQueueHandle(1), WM_QUIT, 0, 0);
  d->WaitForExit();
}

TEST(HelpLibrary, DamagedOrHostileLibrariesFindNothingWrong) {
  test::TempDir dir;
  struct Row {
    const char* name;
    std::string bytes;
    ULONG panel;
    bool found;
    std::string title, text;
  };
  // The odd panel numbers are what a careless reader would arrive at: 99999999999 wraps to
  // 1215752191 in 32 bits, and "12ab" read up to its first letter gives 12. Eleven digits are
  // refused even when their value is 1. The binary row passes its length of 14, ten for the header
  // line and four for the text, because a plain literal would end at the zero byte.
  const Row rows[] = {
      {"an empty file", "", 1, false, "", ""},
      {"a header without an id", "panel  title\ntext\n", 1, false, "", ""},
      {"an id with letters", "panel 12ab title\ntext\n", 12, false, "", ""},
      {"an id beyond 32 bits", "panel 99999999999 big\ntext\n", 1215752191, false, "", ""},
      {"an id of eleven digits", "panel 00000000001 one\ntext\n", 1, false, "", ""},
      {"a header without a title", "panel 7\nseven\n", 7, true, "", "seven"},
      {"the panel word must start the line", " panel 7 x\nseven\n", 7, false, "", ""},
      {"bytes that are no text", std::string("panel 5 t\n\0\xff\x01z", 14), 5, true, "t", std::string("\0\xff\x01z", 4)},
      {"the first of two panels of one id", "panel 3 a\none\npanel 3 b\ntwo\n", 3, true, "a", "one"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row overwrites the same file, so FindPanel must read it afresh on every call; text kept
    // by file name would give the answers of an earlier row.
    test::WriteFile(dir.file("lib.hlp"), row.bytes);
    std::string title, text;
    EXPECT_EQ(pl::help::FindPanel({dir.file("lib.hlp")}, row.panel, title, text), row.found);
    if (row.found) {
      EXPECT_EQ(title, row.title);
      EXPECT_EQ(text, row.text);
    }
  }
  // A second library is read when the first lacks the panel.
  test::WriteFile(dir.file("second.hlp"), "panel 8 eight\nfrom the second\n");
  std::string title, text;
  // By now lib.hlp holds the last row's bytes, with panel 3 only, and none.hlp was never written,
  // so the search has to go past a library without the panel and past a missing one.
  EXPECT_TRUE(pl::help::FindPanel({dir.file("lib.hlp"), dir.file("none.hlp"), dir.file("second.hlp")}, 8, title, text));
  EXPECT_EQ(text, "from the second");
}

}  // namespace
