// The spooler of the layer: the queue enumeration into the caller's buffer, the forms of a
// queue's DCs, and what becomes of a document: the PDF queue's files (with a safe name), an
// abandoned document, an unknown queue.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/base/config.h"
#include "platform/os2.h"
#include "platform/print/print_testing.h"
#include "support/print_support.h"
#include "support/session.h"
#include "support/temp_dir.h"

namespace {

using pl::print::testing::QueueSet;

// Builds a queue with no real printer behind it. The queue name doubles as its printer name, and
// `isDefault` comes back from the enumeration as PRQ3_TYPE_APPDEFAULT.
pl::print::Queue Fake(const char* name, const char* description, bool isDefault) {
  pl::print::Queue q;
  q.name = name;
  q.description = description;
  q.printers = name;
  q.driverName = "FAKE.Model";
  q.deviceName = "Model";
  q.isDefault = isDefault;
  q.forms = pl::print::StandardForms();
  return q;
}

// Runs `body` on thread 1 of a session with the given queues and PDF directory.
void InSession(QueueSet set, std::vector<pl::print::Queue> fakes, const std::string& pdfDir,
               const std::function<void()>& body) {
  pl::testdrv::Options o;
  // The lambdas capture the arguments by reference, so this function must not return before
  // WaitForExit does.
  o.beforeProgram = [&] {
    pl::config::Get().pdfDirectory = pdfDir;
    pl::print::testing::SetQueueSet(set, fakes);
  };
  auto d = test::StartSession(
      [&] {
        // A failed ASSERT_ macro leaves only `body`, which returns void as those macros require;
        // the session still ends with 0.
        body();
        return 0;
      },
      o);
  d->WaitForExit();
}

TEST(Spooler, QueuesAreListedIntoTheCallersBuffer) {
  std::string longName(127, 'n');
  InSession(QueueSet::Fakes, {Fake("first", "First", false), Fake(longName.c_str(), "Long", true)}, "", [&] {
    // `returned` starts at 9 so that the 0 expected below proves the refused call writes it.
    ULONG returned = 9, total = 0, needed = 0;
    EXPECT_EQ(SplEnumQueue(nullptr, 3, nullptr, 0, &returned, &total, &needed, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(total, 2u);
    EXPECT_EQ(returned, 0u);
    // One byte too few must be refused, and `needed` must still hold the full size afterwards,
    // because the real buffer is sized from it.
    std::vector<char> small(needed - 1);
    EXPECT_EQ(SplEnumQueue(nullptr, 3, small.data(), needed - 1, &returned, &total, &needed, nullptr), ERROR_MORE_DATA);
    std::vector<char> buffer(needed);
    ASSERT_EQ(SplEnumQueue(nullptr, 3, buffer.data(), needed, &returned, &total, &needed, nullptr), NO_ERROR_SPL);
    ASSERT_EQ(returned, 2u);
    // The array starts the buffer and its pointers lead into the same buffer, so `q` is usable
    // only while `buffer` lives.
    auto* q = reinterpret_cast<PRQINFO3*>(buffer.data());
    EXPECT_STREQ(q[0].pszName, "first");
    EXPECT_EQ(std::string(q[1].pszName), longName);  // held whole
    EXPECT_EQ(q[0].fsType & PRQ3_TYPE_APPDEFAULT, 0);
    EXPECT_EQ(q[1].fsType & PRQ3_TYPE_APPDEFAULT, PRQ3_TYPE_APPDEFAULT);
    EXPECT_STREQ(q[1].pDriverData->szDeviceName, "Model");
    EXPECT_EQ(q[1].pDriverData->cb, LONG(sizeof(DRIVDATA)));
    // Everything lies inside the buffer.
    for (ULONG i = 0; i < returned; ++i)
      for (const char* p : {static_cast<const char*>(q[i].pszName), static_cast<const char*>(q[i].pszComment),
                            static_cast<const char*>(q[i].pszDriverName), reinterpret_cast<const char*>(q[i].pDriverData)})
        EXPECT_TRUE(p >= buffer.data() && p < buffer.data() + buffer.size());
    ULONG one = 0;
    EXPECT_EQ(SplQueryQueue(nullptr, const_cast<PSZ>("missing"), 3, nullptr, 0, &one), NERR_QNotFound);
    // With no data buffer the call answers the size it needs, the same figure as `cb` above.
    // "FAKE" and "Model" are the two halves of the "FAKE.Model" set in Fake.
    EXPECT_EQ(DevPostDeviceModes(0, nullptr, "FAKE", "Model", "first", DPDM_POSTJOBPROP), LONG(sizeof(DRIVDATA)));
  });
}

TEST(Spooler, FormsOfAQueueWithItsCurrentOne) {
  InSession(QueueSet::PdfOnly, {}, "", [] {
    char queue[] = "PDF", driver[] = "PDFDRV";
    // These are the first three fields of a DEVOPENSTRUC (queue, driver, driver data), hence the
    // count of 3 passed below.
    PSZ data[3] = {queue, driver, nullptr};
    HDC info = DevOpenDC(0, OD_INFO, "*", 3, data, 0);
    ASSERT_NE(info, 0u);
    // Asking for 0 forms returns how many there are; the next call offers four slots and still
    // gets 2.
    EXPECT_EQ(DevQueryHardcopyCaps(info, 0, 0, nullptr), 2);
    HCINFO forms[4];
    ASSERT_EQ(DevQueryHardcopyCaps(info, 0, 4, forms), 2);
    EXPECT_STREQ(forms[0].szFormname, "Letter");
    EXPECT_EQ(forms[0].flAttributes, HC_CURRENT | HC_SELECTABLE);
    EXPECT_EQ(forms[1].flAttributes, HC_SELECTABLE);
    EXPECT_EQ(forms[1].cy, 297);
    EXPECT_EQ(DevEscape(info, DEVESC_STARTDOC, 0, nullptr, nullptr, nullptr), DEVESC_NOTIMPLEMENTED);
    EXPECT_EQ(DevCloseDC(info), DEV_OK);
    char unknown[] = "NOSUCHQUEUE";
    PSZ other[3] = {unknown, driver, nullptr};
    EXPECT_EQ(DevOpenDC(0, OD_QUEUED, "*", 3, other, 0), 0u);
  });
}

// Opens a queued DC on the PDF queue, draws a 2 x 2 bitmap, and ends or abandons the document.
void PrintSmallDocument(const char* name, LONG end) {
  char queue[] = "PDF", driver[] = "PDFDRV", type[] = "PM_Q_STD", comment[] = "comment", cop[] = "COP=1",
       form[] = "FORM=A4";
  // The fields are positional: COP=1 goes to the queue processor parameters and FORM=A4 to the
  // spooler parameters, from where the job's form "A4" is expected.
  DEVOPENSTRUC dop{queue, driver, nullptr, type, comment, nullptr, cop, form, nullptr};
  HDC hdc = DevOpenDC(0, OD_QUEUED, "*", 9, reinterpret_cast<PDEVOPENDATA>(&dop), 0);
  ASSERT_NE(hdc, 0u);
  // A zero page size makes each presentation space take its device's default page.
  SIZEL page{0, 0};
  HPS hps = GpiCreatePS(0, hdc, &page, PU_TWIPS | GPIA_ASSOC);
  ASSERT_NE(hps, 0u);
  ASSERT_EQ(DevEscape(hdc, DEVESC_STARTDOC, LONG(std::strlen(name)), (PBYTE)name, nullptr, nullptr), DEV_OK);
  HDC mem = DevOpenDC(0, OD_MEMORY, "*", 0, nullptr, hdc);
  HPS memPs = GpiCreatePS(0, mem, &page, PU_PELS | GPIA_ASSOC);
  BITMAPINFOHEADER2 header{};
  header.cbFix = sizeof header, header.cx = 2, header.cy = 2, header.cPlanes = 1, header.cBitCount = 8;
  HBITMAP hbm = GpiCreateBitmap(memPs, &header, 0, nullptr, nullptr);
  ASSERT_NE(hbm, 0u);
  // The first pair is the target in twips, 1440 to the inch, so one inch square; the second is the
  // source in pels, the whole 2 x 2 bitmap.
  POINTL points[4] = {{0, 0}, {1440, 1440}, {0, 0}, {2, 2}};
  EXPECT_EQ(GpiWCBitBlt(hps, hbm, 4, points, ROP_SRCCOPY, BBO_IGNORE), GPI_OK);
  EXPECT_EQ(DevEscape(hdc, end, 0, nullptr, nullptr, nullptr), DEV_OK);
  GpiDeleteBitmap(hbm);
  // A presentation space has to let go of its DC before that DC can be closed, for the memory DC
  // here and the printer's below.
  GpiAssociate(memPs, 0);
  GpiDestroyPS(memPs);
  DevCloseDC(mem);
  GpiAssociate(hps, 0);
  GpiDestroyPS(hps);
  EXPECT_EQ(DevCloseDC(hdc), DEV_OK);
}

TEST(Spooler, DocumentsOfThePdfQueue) {
  struct Row {
    const char* why;
    const char* name;
    LONG end;
    const char* files;  // what the PDF directory then holds
  };
  // In the last row the slashes become underscores and the leading dots go: "../../x/.hidden"
  // gives "_.._x_.hidden", after the number prefix.
  static const Row rows[] = {
      {"ended: the PDF and its sidecar", "frame.imq", DEVESC_ENDDOC, "0001-frame.imq.json\n0001-frame.imq.pdf\n"},
      {"abandoned: nothing", "frame.imq", DEVESC_ABORTDOC, ""},
      // The name comes from an image's title: it names a file in the directory, nothing else.
      {"a name with directories stays a plain file name", "../../x/.hidden", DEVESC_ENDDOC,
       "0001-_.._x_.hidden.json\n0001-_.._x_.hidden.pdf\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.why);
    // A fresh directory for each row keeps earlier files out of the listing; every document that
    // is kept is expected as number 0001.
    test::TempDir dir;
    InSession(QueueSet::PdfOnly, {}, dir.path(), [&] { PrintSmallDocument(row.name, row.end); });
    // The -A option also lists dot files, so a hidden leftover of an abandoned document would fail
    // the row.
    EXPECT_EQ(test::RunCommand("ls -A '" + dir.path() + "'"), row.files);
    auto jobs = pl::print::testing::Jobs();
    // An abandoned document still counts as one job, marked aborted, although it leaves no file;
    // jobs of earlier rows must not show up here.
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].document.aborted, row.end == DEVESC_ABORTDOC);
    EXPECT_EQ(jobs[0].document.form, "A4");
    EXPECT_EQ(jobs[0].document.media, "iso_a4_210x297mm");
  }
}

}  // namespace
