// The spooler's queues and their backends: the built-in PDF queue, the CUPS destinations and,
// for tests, fake queues. Internal to the print module.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/print/pmspl.h"

namespace pl::print {

enum class Backend { Pdf, Cups, Fake };

// A form of a queue: what DevQueryHardcopyCaps reports, with the full media name behind the
// (possibly cut) form name.
struct Form {
  HCINFO info{};
  std::string media;
};

struct Queue {
  std::string name;         // whole
  std::string description;
  std::string printers;
  std::string driverName;   // "DRIVER.DEVICE"
  std::string deviceName;   // the driver data's device, at most 31 characters
  LONG driverVersion = kDriverDataVersion;
  bool isDefault = false;
  Backend backend = Backend::Pdf;
  // Forms are read when a DC of the queue is opened (a CUPS destination asks its server).
  bool formsKnown = false;
  std::vector<Form> forms;
  std::string defaultMedia;
};

inline constexpr char kPdfQueueName[] = "PDF";
inline constexpr char kPdfDriverName[] = "PDFDRV.PDF";
inline constexpr char kPdfDescription[] = "Print to PDF file";

// The queues as they are now, the default one marked, in the spooler's order.
std::vector<Queue> CurrentQueues();
std::optional<Queue> QueueNamed(const std::string& name);
// The forms of a queue (read from CUPS for a destination); the standard Letter and A4 when a
// destination lists none.
void EnsureForms(Queue& queue);
// The driver data a queue starts with: its device, version and default media, portrait.
DRIVDATA DefaultDriverData(const Queue& queue);
// The form a document is printed on: the named form, else the driver data's media, else the
// queue's default, else its first form.
const Form* ChooseForm(const Queue& queue, const std::string& formName, const DRIVDATA* driverData);
// The index of the current form (the driver data's media, else the default).
int CurrentFormIndex(const Queue& queue, const DRIVDATA* driverData);

// The standard forms of the PDF queue (and of destinations without a media list): Letter and
// A4 with the print part's own clip limits.
std::vector<Form> StandardForms();

// CUPS (cups_backend.cpp).
std::vector<Queue> CupsQueues();
void ReadCupsForms(Queue& queue);
// Submits a PDF document; false with the server's reason in `error`.
bool CupsSubmit(const Queue& queue, const std::string& title, int copies, const std::string& media,
                const std::string& pdf, std::string& error);

// A finished document, as a queue receives it.
struct Document {
  std::string queue;
  std::string name;
  std::string comment;
  std::string dataType;
  int copies = 1;
  std::string form;   // the form name asked for ("FORM=")
  std::string media;  // the full media name of the page
  bool aborted = false;
  size_t pages = 0;
  size_t blits = 0;
};

// The PDF queue (pdf_queue.cpp): writes <dir>/<seq>-<document>.pdf and its .json sidecar.
// False with a reason when the directory or the file cannot be written.
bool WritePdfQueueFiles(const Document& document, const std::string& pdf, std::string& pdfPath, std::string& error);

}  // namespace pl::print
