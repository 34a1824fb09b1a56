// Printer device contexts: an information DC of a queue answers capabilities and forms; a
// queued DC also keeps a document: DEVESC_STARTDOC opens it, the blits onto its PS are recorded
// page by page, DEVESC_ENDDOC renders it to PDF and hands it to the queue (the PDF queue's
// files, or a CUPS job), DEVESC_ABORTDOC discards it (no file, no job).
#include <atomic>
#include <cstring>
#include <mutex>

#include "platform/diag/log.h"
#include "platform/gpi/printer_surface.h"
#include "platform/print/pdf_render.h"
#include "platform/print/print_testing.h"
#include "platform/print/spooler.h"

namespace pl::print {

namespace {

constexpr int32_t kPrinterDpi = 300;
constexpr LONG kPelsPerMetre = 11811;  // 300 per inch

std::mutex g_jobsMutex;
std::vector<testing::JobRecord>* g_jobs = new std::vector<testing::JobRecord>;
std::atomic<bool> g_failQueuedOpens{false};

std::string FieldOf(LONG count, PDEVOPENDATA data, int i) {
  return count > i && data[i] ? std::string(data[i]) : std::string();
}

class PrinterDc : public pl::gpi::PrinterSurface {
 public:
  PrinterDc(Queue queue, bool queued) : queue_(std::move(queue)), queued_(queued) {}

  void configure(LONG count, PDEVOPENDATA data) {
    driverData_ = DefaultDriverData(queue_);
    if (count > 2 && data[2]) {
      auto* given = reinterpret_cast<const DRIVDATA*>(data[2]);
      // Only driver data of this layer's layout is taken; anything else keeps the queue's own.
      if (given->cb == LONG(sizeof(DRIVDATA))) std::memcpy(&driverData_, given, sizeof driverData_);
    }
    dataType_ = FieldOf(count, data, 3);
    comment_ = FieldOf(count, data, 4);
    std::string cop = FieldOf(count, data, 6), form = FieldOf(count, data, 7);
    if (cop.rfind("COP=", 0) == 0) copies_ = std::max(1, std::atoi(cop.c_str() + 4));
    if (form.rfind("FORM=", 0) == 0) formName_ = form.substr(5);
  }

  LONG caps(LONG item) override {
    const Form* f = ChooseForm(queue_, formName_, &driverData_);
    LONG w = f ? LONG(int64_t(f->info.xRightClip - f->info.xLeftClip) * kPrinterDpi * 10 / 254) : 0;
    LONG h = f ? LONG(int64_t(f->info.yTopClip - f->info.yBottomClip) * kPrinterDpi * 10 / 254) : 0;
    switch (item) {
      case CAPS_FAMILY: return 0;
      case CAPS_IO_CAPS: return queued_ ? 2 : 1;  // output only; information only
      case CAPS_TECHNOLOGY: return CAPS_TECH_RASTER_PRINTER;
      case CAPS_DRIVER_VERSION: return 0x0100;
      case CAPS_HEIGHT: return h;
      case CAPS_WIDTH: return w;
      case CAPS_VERTICAL_RESOLUTION: return kPelsPerMetre;
      case CAPS_HORIZONTAL_RESOLUTION: return kPelsPerMetre;
      case CAPS_COLORS: return 16777216;
      case CAPS_COLOR_PLANES: return 1;
      case CAPS_COLOR_BITCOUNT: return 24;
      case CAPS_BITMAP_FORMATS: return 1;
      case CAPS_RASTER_CAPS: return 0x15;
      case CAPS_PHYS_COLORS: return 16777216;
      case CAPS_COLOR_INDEX: return 255;
      case CAPS_HORIZONTAL_FONT_RES: return kPrinterDpi;
      case CAPS_VERTICAL_FONT_RES: return kPrinterDpi;
      default: return 0;
    }
  }
  int32_t resolution() const override { return kPrinterDpi; }
  bool records() const override { return queued_; }
  void recordBlit(pl::gpi::PageBlit blit) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (inDocument_) pages_.back().push_back(std::move(blit));
  }

  LONG forms(LONG first, LONG count, PHCINFO out) {
    LONG n = LONG(queue_.forms.size());
    if (count == 0) return n;
    if (first < 0 || count < 0 || !out) return DQHC_ERROR;
    int current = CurrentFormIndex(queue_, &driverData_);
    LONG given = 0;
    for (LONG i = first; i < n && given < count; ++i, ++given) {
      out[given] = queue_.forms[size_t(i)].info;
      out[given].xPels = LONG(int64_t(out[given].xRightClip - out[given].xLeftClip) * kPrinterDpi * 10 / 254);
      out[given].yPels = LONG(int64_t(out[given].yTopClip - out[given].yBottomClip) * kPrinterDpi * 10 / 254);
      if (i == current) out[given].flAttributes |= HC_CURRENT;
    }
    return given;
  }

  LONG escape(LONG code, LONG inCount, PBYTE in) {
    if (!queued_) return DEVESC_NOTIMPLEMENTED;
    std::unique_lock<std::mutex> lock(mutex_);
    switch (code) {
      case DEVESC_STARTDOC:
        if (inDocument_) return DEVESC_ERROR;
        documentName_ = in ? std::string(reinterpret_cast<const char*>(in), inCount > 0 ? strnlen(reinterpret_cast<const char*>(in), size_t(inCount)) : std::strlen(reinterpret_cast<const char*>(in))) : std::string();
        pages_.assign(1, {});
        inDocument_ = true;
        return DEV_OK;
      case DEVESC_NEWFRAME:
        if (!inDocument_) return DEVESC_ERROR;
        pages_.emplace_back();
        return DEV_OK;
      case DEVESC_ABORTDOC:
      case DEVESC_ENDDOC: {
        if (!inDocument_) return DEVESC_ERROR;
        inDocument_ = false;
        auto pages = std::move(pages_);
        pages_.clear();
        lock.unlock();
        return finish(std::move(pages), code == DEVESC_ABORTDOC);
      }
      default: return DEVESC_NOTIMPLEMENTED;
    }
  }

 private:
  LONG finish(std::vector<std::vector<pl::gpi::PageBlit>> pages, bool aborted) {
    testing::JobRecord job;
    Document& doc = job.document;
    doc.queue = queue_.name;
    doc.name = documentName_;
    doc.comment = comment_;
    doc.dataType = dataType_;
    doc.copies = copies_;
    doc.form = formName_;
    doc.aborted = aborted;
    doc.pages = pages.size();
    for (const auto& p : pages) doc.blits += p.size();
    const Form* form = ChooseForm(queue_, formName_, &driverData_);
    doc.media = form ? form->media : std::string();
    bool ok = true;
    if (!aborted) {
      job.pdf = form ? RenderPdf(*form, pages) : std::string();
      if (job.pdf.empty()) {
        ok = false;
        job.error = "the document could not be rendered";
      } else if (queue_.backend == Backend::Pdf) {
        ok = WritePdfQueueFiles(doc, job.pdf, job.pdfPath, job.error);
      } else if (queue_.backend == Backend::Cups) {
        ok = CupsSubmit(queue_, doc.name, doc.copies, doc.media, job.pdf, job.error);
      }
      job.submitted = ok;
      if (!ok) pl::log::Write("print: \"%s\" on queue %s: %s\n", doc.name.c_str(), queue_.name.c_str(), job.error.c_str());
    }
    {
      std::lock_guard<std::mutex> lock(g_jobsMutex);
      g_jobs->push_back(std::move(job));
    }
    return ok ? DEV_OK : DEV_ERROR;
  }

  Queue queue_;
  bool queued_;
  DRIVDATA driverData_{};
  std::string dataType_, comment_, formName_, documentName_;
  int copies_ = 1;
  std::mutex mutex_;
  bool inDocument_ = false;
  std::vector<std::vector<pl::gpi::PageBlit>> pages_;
};

class Provider : public pl::gpi::PrinterProvider {
 public:
  std::shared_ptr<pl::gpi::PrinterSurface> open(LONG type, LONG count, PDEVOPENDATA data) override {
    if (count < 1 || !data || !data[0]) return nullptr;
    if (type == OD_QUEUED && g_failQueuedOpens.load()) return nullptr;
    std::optional<Queue> queue = QueueNamed(data[0]);
    if (!queue) return nullptr;
    EnsureForms(*queue);
    auto dc = std::make_shared<PrinterDc>(std::move(*queue), type == OD_QUEUED);
    dc->configure(count, data);
    return dc;
  }
};

}  // namespace

void InstallPrinterProvider() {
  static Provider provider;
  pl::gpi::SetPrinterProvider(&provider);
}

namespace testing {

void ResetQueues();

void FailQueuedOpens(bool fail) { g_failQueuedOpens.store(fail); }

std::vector<JobRecord> Jobs() {
  std::lock_guard<std::mutex> lock(g_jobsMutex);
  return *g_jobs;
}

void ResetForSession() {
  ResetQueues();
  g_failQueuedOpens.store(false);
  std::lock_guard<std::mutex> lock(g_jobsMutex);
  g_jobs->clear();
  InstallPrinterProvider();
}

}  // namespace testing

}  // namespace pl::print

using namespace pl::print;

LONG DevQueryHardcopyCaps(HDC hdc, LONG lStartForm, LONG lForms, PHCINFO phciHcInfo) {
  auto surface = pl::gpi::PrinterSurfaceOf(hdc);  // kept alive for the call
  auto* dc = dynamic_cast<PrinterDc*>(surface.get());
  return dc ? dc->forms(lStartForm, lForms, phciHcInfo) : DQHC_ERROR;
}

LONG DevEscape(HDC hdc, LONG lCode, LONG lInCount, PBYTE pbInData, PLONG plOutCount, PBYTE pbOutData) {
  auto surface = pl::gpi::PrinterSurfaceOf(hdc);
  auto* dc = dynamic_cast<PrinterDc*>(surface.get());
  if (plOutCount) *plOutCount = 0;
  return dc ? dc->escape(lCode, lInCount, pbInData) : DEVESC_ERROR;
}
