// The spooler's queue set and its level-3 enumeration: the built-in PDF queue first, then the
// CUPS destinations; the default queue is the CUPS default, else PDF.
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/print/print_testing.h"
#include "platform/print/spooler.h"

namespace pl::print {

namespace {

std::mutex g_mutex;
testing::QueueSet g_set = testing::QueueSet::System;
std::vector<Queue> g_fakes;

Queue PdfQueue() {
  Queue q;
  q.name = kPdfQueueName;
  q.description = kPdfDescription;
  q.printers = kPdfQueueName;
  q.driverName = kPdfDriverName;
  q.deviceName = "PDF";
  q.backend = Backend::Pdf;
  q.forms = StandardForms();
  q.formsKnown = true;
  q.defaultMedia = q.forms.front().media;
  return q;
}

Form MakeForm(const char* name, const char* media, LONG cx, LONG cy, LONG left, LONG bottom, LONG right, LONG top) {
  Form f;
  std::snprintf(f.info.szFormname, sizeof f.info.szFormname, "%s", name);
  f.info.cx = cx, f.info.cy = cy;
  f.info.xLeftClip = left, f.info.yBottomClip = bottom, f.info.xRightClip = right, f.info.yTopClip = top;
  f.info.flAttributes = HC_SELECTABLE;
  f.media = media;
  return f;
}

// The bytes one entry takes in an enumeration buffer: the record, its strings, its driver data.
size_t EntrySize(const Queue& q) {
  return sizeof(PRQINFO3) + q.name.size() + q.description.size() + q.printers.size() + q.driverName.size() + 5 +
         sizeof(DRIVDATA) + alignof(DRIVDATA);
}

// Lays out `queues` in the caller's buffer: the records first, then strings and driver data.
void LayOut(const std::vector<Queue>& queues, char* buf, size_t cb) {
  auto* records = reinterpret_cast<PRQINFO3*>(buf);
  char* tail = buf + sizeof(PRQINFO3) * queues.size();
  char* end = buf + cb;
  auto put = [&](const std::string& s) {
    char* p = tail;
    std::memcpy(p, s.c_str(), s.size() + 1);
    tail += s.size() + 1;
    return p;
  };
  static char empty[] = "";
  for (size_t i = 0; i < queues.size(); ++i) {
    const Queue& q = queues[i];
    PRQINFO3& r = records[i];
    r = PRQINFO3{};
    r.pszName = put(q.name);
    r.pszComment = put(q.description);
    r.pszPrinters = put(q.printers);
    r.pszDriverName = put(q.driverName);
    r.pszSepFile = r.pszPrProc = r.pszParms = empty;
    r.fsType = q.isDefault ? PRQ3_TYPE_APPDEFAULT : 0;
    auto addr = reinterpret_cast<uintptr_t>(tail);
    tail += (alignof(DRIVDATA) - addr % alignof(DRIVDATA)) % alignof(DRIVDATA);
    DRIVDATA d = DefaultDriverData(q);
    std::memcpy(tail, &d, sizeof d);
    r.pDriverData = reinterpret_cast<PDRIVDATA>(tail);
    tail += sizeof d;
  }
  (void)end;
}

}  // namespace

std::vector<Form> StandardForms() {
  return {MakeForm("Letter", "na_letter_8.5x11in", 216, 279, 10, 10, 206, 269),
          MakeForm("A4", "iso_a4_210x297mm", 211, 297, 6, 10, 205, 287)};
}

std::vector<Queue> CurrentQueues() {
  testing::QueueSet set;
  std::vector<Queue> fakes;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    set = g_set;
    fakes = g_fakes;
  }
  std::vector<Queue> queues;
  switch (set) {
    case testing::QueueSet::None: return queues;
    case testing::QueueSet::Fakes:
      for (Queue& q : fakes) q.backend = Backend::Fake, q.formsKnown = !q.forms.empty() || q.formsKnown;
      return fakes;
    case testing::QueueSet::PdfOnly:
    case testing::QueueSet::System: break;
  }
  queues.push_back(PdfQueue());
  if (set == testing::QueueSet::System) {
    std::vector<Queue> cups = CupsQueues();
    bool cupsDefault = std::any_of(cups.begin(), cups.end(), [](const Queue& q) { return q.isDefault; });
    queues.front().isDefault = !cupsDefault;
    for (Queue& q : cups) queues.push_back(std::move(q));
  } else {
    queues.front().isDefault = true;
  }
  return queues;
}

std::optional<Queue> QueueNamed(const std::string& name) {
  for (Queue& q : CurrentQueues())
    if (q.name == name) return std::move(q);
  return std::nullopt;
}

void EnsureForms(Queue& queue) {
  if (queue.formsKnown) return;
  if (queue.backend == Backend::Cups) ReadCupsForms(queue);
  if (queue.forms.empty()) queue.forms = StandardForms();
  if (queue.defaultMedia.empty()) queue.defaultMedia = queue.forms.front().media;
  queue.formsKnown = true;
}

DRIVDATA DefaultDriverData(const Queue& queue) {
  DRIVDATA d{};
  d.cb = sizeof d;
  d.lVersion = queue.driverVersion;
  std::snprintf(d.szDeviceName, sizeof d.szDeviceName, "%s", queue.deviceName.c_str());
  // The media is left to the queue's default until the user picks one.
  d.lOrientation = DRIVDATA_PORTRAIT;
  return d;
}

int CurrentFormIndex(const Queue& queue, const DRIVDATA* driverData) {
  std::string media = driverData && driverData->szMedia[0] ? std::string(driverData->szMedia) : queue.defaultMedia;
  for (size_t i = 0; i < queue.forms.size(); ++i)
    if (queue.forms[i].media == media) return int(i);
  return queue.forms.empty() ? -1 : 0;
}

const Form* ChooseForm(const Queue& queue, const std::string& formName, const DRIVDATA* driverData) {
  if (queue.forms.empty()) return nullptr;
  if (!formName.empty())
    for (const Form& f : queue.forms)
      if (formName == f.info.szFormname) return &f;
  return &queue.forms[size_t(std::max(0, CurrentFormIndex(queue, driverData)))];
}

namespace testing {

void SetQueueSet(QueueSet set, std::vector<Queue> fakes) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_set = set;
  g_fakes = std::move(fakes);
}

void ResetQueues() { SetQueueSet(QueueSet::System); }

}  // namespace testing

}  // namespace pl::print

using namespace pl::print;

SPLERR SplEnumQueue(PSZ, ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcReturned, PULONG pcTotal, PULONG pcbNeeded,
                    PVOID) {
  if (ulLevel != 3) return ERROR_INVALID_LEVEL;
  std::vector<Queue> queues = CurrentQueues();
  size_t needed = 0;
  for (const Queue& q : queues) needed += EntrySize(q);
  if (pcTotal) *pcTotal = ULONG(queues.size());
  if (pcbNeeded) *pcbNeeded = ULONG(needed);
  if (pcReturned) *pcReturned = 0;
  if (!pBuf || cbBuf < needed) return queues.empty() ? NO_ERROR_SPL : ERROR_MORE_DATA;
  LayOut(queues, static_cast<char*>(pBuf), cbBuf);
  if (pcReturned) *pcReturned = ULONG(queues.size());
  return NO_ERROR_SPL;
}

SPLERR SplQueryQueue(PSZ, PSZ pszQueueName, ULONG ulLevel, PVOID pBuf, ULONG cbBuf, PULONG pcbNeeded) {
  if (ulLevel != 3) return ERROR_INVALID_LEVEL;
  if (!pszQueueName) return NERR_QNotFound;
  std::optional<Queue> q = QueueNamed(pszQueueName);
  if (!q) return NERR_QNotFound;
  size_t needed = EntrySize(*q);
  if (pcbNeeded) *pcbNeeded = ULONG(needed);
  if (!pBuf || cbBuf < needed) return ERROR_MORE_DATA;
  LayOut({*q}, static_cast<char*>(pBuf), cbBuf);
  return NO_ERROR_SPL;
}
