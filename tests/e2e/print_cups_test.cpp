// Printing to CUPS: a private cupsd with raw queues, the program pointed at it with
// CUPS_SERVER. The queues and their media appear in the print dialogs, the job arrives with its
// title, copies and media and a PDF page, a queue of 100 characters works, and a server that
// stops between the dialog and the job gives the print part's message.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/print_session.h"
#include "support/private_cupsd.h"

namespace {

using pl::print::testing::Jobs;

const std::string kLongQueue(100, 'q');

class PrintToCups : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string reason;
    if (!cupsd_.Start(reason)) GTEST_SKIP() << "No private CUPS server: " << reason;
    ASSERT_TRUE(cupsd_.AddRawQueue("lab", "Lab printer", true));
    ASSERT_TRUE(cupsd_.AddRawQueue(kLongQueue, "Long queue name", false));
    ::setenv("CUPS_SERVER", cupsd_.socket().c_str(), 1);
    test::PrintSessionOptions o;
    o.queues = pl::print::testing::QueueSet::System;
    session_ = std::make_unique<test::PrintSession>(o);
  }
  void TearDown() override {
    session_.reset();
    cupsd_.Stop();
    ::unsetenv("CUPS_SERVER");
  }
  // Dialog 2000: picks the queue shown on `line`, optionally a form in the job properties.
  void ChooseQueue(LONG line, const char* form) {
    auto& d = session_->driver();
    HWND options = session_->WaitForDialog("Printing Options");
    ASSERT_NE(options, 0u);
    HWND list = d.FindById(2002, options);
    ASSERT_TRUE(session_->controls().ClickListItem(list, line));
    if (form) {
      d.PressButton(options, 2005);
      HWND props = session_->WaitForDialog("Job properties - lab");
      ASSERT_NE(props, 0u);
      HWND forms = d.FindById(101, props);
      auto items = session_->controls().List(forms);
      ASSERT_TRUE(items);
      auto it = std::find(items->items.begin(), items->items.end(), form);
      ASSERT_NE(it, items->items.end());
      ASSERT_TRUE(session_->controls().ClickListItem(forms, LONG(it - items->items.begin())));
      ASSERT_TRUE(d.PressButton(props, DID_OK));
      ASSERT_TRUE(session_->WaitGone("Job properties - lab"));
    }
    ASSERT_TRUE(d.PressButton(options, DID_OK));
  }

  test::PrivateCupsd cupsd_;
  std::unique_ptr<test::PrintSession> session_;
};

TEST_F(PrintToCups, QueuesAndMediaInTheDialogsAndTheJobAsAsked) {
  auto& d = session_->driver();
  session_->Print();
  HWND options = session_->WaitForDialog("Printing Options");
  ASSERT_NE(options, 0u);
  auto queues = session_->controls().List(d.FindById(2002, options));
  ASSERT_TRUE(queues);
  // Sorted by description; the CUPS default is selected.
  EXPECT_EQ(queues->items, (std::vector<std::string>{"Lab printer", "Long queue name", "Print to PDF file"}));
  EXPECT_EQ(queues->selected, std::vector<LONG>{0});

  // A4 in the job properties; the form of the print is still Letter (the queue's current form
  // when the print began), so Print says they differ and opens the job properties again.
  ChooseQueue(0, "A4");
  d.WaitUntil([&] { return d.OpenMessageBox().has_value(); });
  auto box = d.OpenMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text,
            "You have chosen to print on the form named Letter. It does not match the form selected in the printer "
            "job properties.");
  d.AnswerMessageBox(MBID_OK);
  HWND props = session_->WaitForDialog("Job properties - lab");
  ASSERT_NE(props, 0u);
  auto forms = session_->controls().List(d.FindById(101, props));
  EXPECT_EQ(forms->items, (std::vector<std::string>{"Letter", "A4"}));
  EXPECT_EQ(forms->selected, std::vector<LONG>{1});  // the A4 chosen before
  ASSERT_TRUE(session_->controls().ClickListItem(d.FindById(101, props), 0));
  ASSERT_TRUE(d.PressButton(props, DID_OK));

  HWND print = session_->WaitForDialog("Print");
  ASSERT_NE(print, 0u);
  EXPECT_EQ(session_->controls().Entry(d.FindById(2111, print))->text, "Lab printer");
  session_->TypeCopies(print, "2");
  ASSERT_TRUE(d.PressButton(print, DID_OK));
  d.WaitUntil([] { return !Jobs().empty(); });
  ASSERT_TRUE(session_->WaitGone("TAVENO print function"));
  ASSERT_EQ(Jobs().size(), 1u);
  ASSERT_TRUE(Jobs()[0].submitted) << Jobs()[0].error;

  auto spooled = cupsd_.WaitForJobs(1);
  ASSERT_EQ(spooled.size(), 1u);
  EXPECT_EQ(spooled[0].name, "c4369805.imq");
  EXPECT_EQ(spooled[0].copies, 2);
  EXPECT_EQ(spooled[0].media, "na_letter_8.5x11in");
  EXPECT_NE(spooled[0].printerUri.find("/printers/lab"), std::string::npos) << spooled[0].printerUri;
  // The document is the PDF page the job rendered: one Letter page.
  std::string pdf = test::ReadFile(spooled[0].documentPath);
  EXPECT_EQ(pdf, Jobs()[0].pdf);
  int rc = 0;
  std::string check = test::RunCommand("qpdf --check '" + spooled[0].documentPath + "' 2>&1", &rc);
  EXPECT_EQ(rc, 0) << check;
  test::PdfFacts facts = test::ReadPdfFacts(spooled[0].documentPath);
  EXPECT_EQ(facts.pages, 1);
  EXPECT_NEAR(facts.width, 216 * 72 / 25.4, 0.01);  // Letter
  EXPECT_NEAR(facts.height, 279 * 72 / 25.4, 0.01);

  // The queue of 100 characters, on its default form.
  session_->Print();
  ChooseQueue(1, nullptr);
  print = session_->WaitForDialog("Print");
  ASSERT_TRUE(d.PressButton(print, DID_OK));
  d.WaitUntil([] { return Jobs().size() == 2; });
  ASSERT_TRUE(Jobs().at(1).submitted) << Jobs().at(1).error;
  spooled = cupsd_.WaitForJobs(2);
  ASSERT_EQ(spooled.size(), 2u);
  EXPECT_NE(spooled[1].printerUri.find("/printers/" + kLongQueue), std::string::npos) << spooled[1].printerUri;
  EXPECT_EQ(spooled[1].copies, 1);
  EXPECT_EQ(spooled[1].media, "na_letter_8.5x11in");
}

TEST_F(PrintToCups, ServerStoppedBeforeTheJobIsToldAndTheWindowStaysUsable) {
  auto& d = session_->driver();
  session_->Print();
  ChooseQueue(0, nullptr);
  HWND print = session_->WaitForDialog("Print");
  ASSERT_NE(print, 0u);
  cupsd_.Stop();
  ASSERT_TRUE(d.PressButton(print, DID_OK));
  d.WaitUntil([&] { return d.OpenMessageBox().has_value(); });
  auto box = d.OpenMessageBox();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->text, "The printer Lab printer could not be opened. The image has not been printed.");
  d.AnswerMessageBox(MBID_OK);
  ASSERT_TRUE(session_->WaitGone("TAVENO print function"));
  EXPECT_NE(d.Stderr().find("TAVENO print: the printer device context could not be opened (queue \"lab\""),
            std::string::npos);
  EXPECT_TRUE(Jobs().empty() || !Jobs().back().submitted);
  // The window still answers: a new print offers the queues there are now.
  ASSERT_TRUE(d.Info(session_->imageWindow()));
  session_->Print();
  HWND options = session_->WaitForDialog("Printing Options");
  ASSERT_NE(options, 0u);
  EXPECT_EQ(session_->controls().List(d.FindById(2002, options))->items, std::vector<std::string>{"Print to PDF file"});
  d.PressButton(options, DID_CANCEL);
  ASSERT_TRUE(session_->WaitGone("Printing Options"));
}

}  // namespace
