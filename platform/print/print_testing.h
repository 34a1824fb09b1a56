// What the test driver sets and reads of the spooler: the set of queues, a failing open of
// queued DCs, and each document as its queue received it, with its PDF.
#pragma once

#include <string>
#include <vector>

#include "platform/print/spooler.h"

namespace pl::print::testing {

enum class QueueSet {
  System,   // the PDF queue and the CUPS destinations (the default)
  None,     // no queue at all
  PdfOnly,  // the PDF queue alone
  Fakes,    // the given queues alone (a fake queue records its documents and writes no file)
};
void SetQueueSet(QueueSet set, std::vector<Queue> fakes = {});
// OD_QUEUED opens fail, as for a printer that cannot be reached.
void FailQueuedOpens(bool fail);

struct JobRecord {
  Document document;
  bool submitted = false;  // handed to its queue (false: aborted or refused)
  std::string error;       // why a submission failed
  std::string pdfPath;     // the PDF queue's file
  std::string pdf;         // the rendered document (empty when aborted)
};
std::vector<JobRecord> Jobs();

// For a new session: the system set, no faults, no jobs.
void ResetForSession();

}  // namespace pl::print::testing
