// The CUPS destinations as print queues, their media as forms, and the submission of a PDF
// document to one. The server is the one libcups finds (CUPS_SERVER, the client
// configuration, or the local default); a server that cannot be reached lists no queue.
#include <cups/cups.h>

#include <cstring>

#include "platform/diag/log.h"
#include "platform/print/spooler.h"

namespace pl::print {

namespace {

const char* Option(const cups_dest_t& dest, const char* name) {
  return cupsGetOption(name, dest.num_options, dest.options);
}

// Hundredths of a millimetre to whole millimetres, rounded.
LONG Millimetres(int hundredths) { return LONG((hundredths + 50) / 100); }

Form FormOf(const cups_size_t& size) {
  Form f;
  f.media = size.media;
  std::snprintf(f.info.szFormname, sizeof f.info.szFormname, "%s", size.media);  // cut to 31
  f.info.cx = Millimetres(size.width);
  f.info.cy = Millimetres(size.length);
  f.info.xLeftClip = Millimetres(size.left);
  f.info.yBottomClip = Millimetres(size.bottom);
  f.info.xRightClip = Millimetres(size.width - size.right);
  f.info.yTopClip = Millimetres(size.length - size.top);
  f.info.flAttributes = HC_SELECTABLE;
  return f;
}

}  // namespace

std::vector<Queue> CupsQueues() {
  std::vector<Queue> queues;
  cups_dest_t* dests = nullptr;
  int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < count; ++i) {
    const cups_dest_t& d = dests[i];
    if (d.instance) continue;  // instances share their queue
    Queue q;
    q.name = d.name;
    const char* info = Option(d, "printer-info");
    q.description = info && *info ? info : d.name;
    const char* model = Option(d, "printer-make-and-model");
    std::string device = model && *model ? model : "CUPS";
    q.driverName = "CUPS." + device;
    q.deviceName = device.substr(0, 31);
    q.printers = d.name;
    q.isDefault = d.is_default != 0;
    q.backend = Backend::Cups;
    queues.push_back(std::move(q));
  }
  cupsFreeDests(count, dests);
  return queues;
}

void ReadCupsForms(Queue& queue) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.name.c_str(), nullptr);
  if (!dest) return;
  if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
    int n = cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT);
    for (int i = 0; i < n; ++i) {
      cups_size_t size;
      if (cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, dest, info, i, CUPS_MEDIA_FLAGS_DEFAULT, &size) && size.width > 0 &&
          size.length > 0)
        queue.forms.push_back(FormOf(size));
    }
    cups_size_t def;
    if (!queue.forms.empty() && cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &def))
      queue.defaultMedia = def.media;
    cupsFreeDestInfo(info);
  }
  cupsFreeDests(1, dest);
}

bool CupsSubmit(const Queue& queue, const std::string& title, int copies, const std::string& media,
                const std::string& pdf, std::string& error) {
  cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.name.c_str(), nullptr);
  if (!dest) {
    error = std::string("the queue cannot be reached: ") + cupsLastErrorString();
    return false;
  }
  cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
  cups_option_t* options = nullptr;
  int num = 0;
  num = cupsAddIntegerOption(CUPS_COPIES, copies, num, &options);
  if (!media.empty()) num = cupsAddOption(CUPS_MEDIA, media.c_str(), num, &options);
  int jobId = 0;
  bool ok = false;
  ipp_status_t status = cupsCreateDestJob(CUPS_HTTP_DEFAULT, dest, info, &jobId, title.c_str(), num, options);
  if (status > IPP_STATUS_OK_CONFLICTING || jobId <= 0) {
    error = std::string("the job was refused: ") + cupsLastErrorString();
  } else if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, dest, info, jobId, title.c_str(), CUPS_FORMAT_PDF, 0, nullptr,
                                   1) != HTTP_STATUS_CONTINUE) {
    error = std::string("the document was refused: ") + cupsLastErrorString();
    cupsCancelDestJob(CUPS_HTTP_DEFAULT, dest, jobId);
  } else {
    bool written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.data(), pdf.size()) == HTTP_STATUS_CONTINUE;
    ipp_status_t finished = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, dest, info);
    ok = written && finished <= IPP_STATUS_OK_CONFLICTING;
    if (!ok) error = std::string("the document was not taken: ") + cupsLastErrorString();
  }
  cupsFreeOptions(num, options);
  if (info) cupsFreeDestInfo(info);
  cupsFreeDests(1, dest);
  return ok;
}

}  // namespace pl::print
