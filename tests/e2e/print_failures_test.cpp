// Prints that cannot reach a printer: no queue at all, and a queue whose printer cannot be
// opened. Each is told to the user and on stderr; nothing is submitted and the image window
// stays usable.
#include <gtest/gtest.h>

#include "support/print_session.h"

namespace {

using pl::print::testing::Jobs;

// Answers every open message box, keeping their texts in order.
std::vector<std::string> AnswerBoxes(pl::testdrv::Driver& d) {
  std::vector<std::string> texts;
  while (auto box = d.OpenMessageBox()) {
    texts.push_back(box->text);
    EXPECT_EQ(box->style, ULONG(MB_OK | MB_ICONEXCLAMATION | MB_MOVEABLE));
    d.AnswerMessageBox(MBID_OK);
    d.WaitIdle();
  }
  return texts;
}

void ChooseQueueAndPrint(test::PrintSession& s) {
  HWND options = s.WaitForDialog("Printing Options");
  ASSERT_NE(options, 0u);
  ASSERT_TRUE(s.driver().PressButton(options, DID_OK));
  HWND print = s.WaitForDialog("Print");
  ASSERT_NE(print, 0u);
  ASSERT_TRUE(s.driver().PressButton(print, DID_OK));
}

TEST(PrintFailures, PrinterThatCannotBeOpenedIsToldAndThePrintCanBeRepeated) {
  test::PrintSession s;
  auto& d = s.driver();
  pl::print::testing::FailQueuedOpens(true);
  s.Print();
  ChooseQueueAndPrint(s);
  d.WaitUntil([&] { return d.OpenMessageBox().has_value(); });
  auto box = d.OpenMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "The printer Print to PDF file could not be opened. The image has not been printed.");
  EXPECT_EQ(box->title, "/home/user/images/c4369805.imq");
  EXPECT_EQ(AnswerBoxes(d).size(), 1u);
  EXPECT_NE(d.Stderr().find("TAVENO print: the printer device context could not be opened (queue \"PDF\""),
            std::string::npos)
      << d.Stderr();
  ASSERT_TRUE(s.WaitGone("TAVENO print function"));
  EXPECT_TRUE(Jobs().empty());

  // The window is still there and prints again once the printer can be reached.
  ASSERT_TRUE(d.Info(s.imageWindow()));
  EXPECT_TRUE(d.Info(s.imageWindow())->enabled);
  pl::print::testing::FailQueuedOpens(false);
  s.Print();
  ChooseQueueAndPrint(s);
  d.WaitUntil([] { return !Jobs().empty(); });
  ASSERT_EQ(Jobs().size(), 1u);
  EXPECT_TRUE(Jobs()[0].submitted);
}

TEST(PrintFailures, NoQueueIsToldEachTimeTheQueuesAreRead) {
  test::PrintSessionOptions o;
  o.queues = pl::print::testing::QueueSet::None;
  test::PrintSession s(o);
  auto& d = s.driver();
  s.Print();
  // The print thread's start, the queue choice and Print each read the queues.
  std::vector<std::string> texts;
  HWND print = 0;
  d.WaitUntil([&] {
    for (auto& t : AnswerBoxes(d)) texts.push_back(t);
    print = d.FindByTitle("Print");
    return print && d.Info(print)->showing;
  });
  EXPECT_EQ(texts, std::vector<std::string>(3, "There are no printers defined."));
  EXPECT_EQ(d.FindByTitle("Printing Options"), 0u);  // there is nothing to choose from
  EXPECT_EQ(s.controls().Entry(d.FindById(2111, print))->text, "");
  ASSERT_TRUE(d.PressButton(print, DID_OK));
  d.WaitUntil([&] { return d.OpenMessageBox().has_value(); });
  texts = AnswerBoxes(d);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "The printer  could not be opened. The image has not been printed.");
  ASSERT_TRUE(s.WaitGone("TAVENO print function"));
  EXPECT_TRUE(Jobs().empty());
}

}  // namespace

namespace {

TEST(PrintFailures, ProgramEndingWhileThePrintDialogIsOpenEndsThePrintThread) {
  test::PrintSession s;
  auto& d = s.driver();
  s.Print();
  ASSERT_TRUE(d.PressButton(s.WaitForDialog("Printing Options"), DID_OK));
  ASSERT_NE(s.WaitForDialog("Print"), 0u);
  auto printThreads = [&] {
    int n = 0;
    for (const auto& t : d.Threads()) n += (!t.ended && t.priorityClass == int(PRTYC_IDLETIME)) ? 1 : 0;
    return n;
  };
  ASSERT_EQ(printThreads(), 1);
  // WM_QUIT ends the dialog's loop and then the thread's own; the image window waits for the
  // print thread as it goes, which must end for the program to end.
  WinPostMsg(s.imageWindow(), WM_QUIT, 0, 0);
  auto result = d.WaitForExit();
  EXPECT_TRUE(result.ended);
  EXPECT_FALSE(result.forced);
  EXPECT_TRUE(result.threadsLeft.empty());
  EXPECT_TRUE(Jobs().empty());
}

}  // namespace
