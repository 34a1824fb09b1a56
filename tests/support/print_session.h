// A session that prints an image as the image window does: thread 1 holds a PrintSourceWindow
// with the image and makes a PrinterDevice on request; the test answers the print dialogs
// through the driver and reads what the spooler received.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/print/print_testing.h"
#include "platform/testdrv/controls_access.h"
#include "platform/testdrv/driver.h"
#include "support/print_support.h"
#include "support/temp_dir.h"

namespace test {

struct PrintSessionOptions {
  pl::print::testing::QueueSet queues = pl::print::testing::QueueSet::PdfOnly;
  std::vector<pl::print::Queue> fakes;
  std::string title = "/home/user/images/c4369805.imq";
  GreyImage image;  // the Voyager frame when empty
  bool manualClock = false;
};

class PrintSession {
 public:
  static constexpr ULONG kPrintNow = WM_USER + 0x7F10;
  static constexpr ULONG kCloseImage = WM_USER + 0x7F11;
  static constexpr ULONG kPrintThenClose = WM_USER + 0x7F12;

  explicit PrintSession(PrintSessionOptions options = {});
  ~PrintSession();

  pl::testdrv::Driver& driver() { return *driver_; }
  pl::testdrv::ControlsAccess controls() { return pl::testdrv::ControlsAccess(*driver_); }
  const TempDir& dir() const { return dir_; }
  std::string pdfDirectory() const { return dir_.file("pdf"); }
  HWND imageWindow() const { return window_.load(); }

  // Asks the image window for a print (the PrinterDevice is made on its thread).
  void Print();
  // Deletes the image window on its thread (its destructor waits for the print thread).
  void CloseImage();
  // Prints and closes the image as soon as the print's dialogs are done: the image window is
  // deleted while the print thread draws its page.
  void PrintThenClose();
  // The top dialog of that title, once it is showing; 0 after the wait.
  HWND WaitForDialog(const std::string& title);
  bool WaitGone(const std::string& title);
  // Replaces the copies field's text the way a user does.
  void TypeCopies(HWND printDialog, const std::string& text);
  // Ends the session (the image window goes first).
  void Finish();

 private:
  TempDir dir_;
  std::unique_ptr<pl::testdrv::Driver> driver_;
  std::atomic<HWND> window_{0};
  bool finished_ = false;
};

}  // namespace test
