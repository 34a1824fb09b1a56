// Units, forms and page geometry of the print part: millimetres, fixed inches (16.16) and twips
// (1440 per inch); the built-in forms; the margin rule; the drawing area and the fit of the
// image into it; the queue and form searches; the document's base name; the count fields' rule.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "print/prtdata.h"

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr LONG kTwipsPerInch = 1440;

// Names compare up to their first blank (a form name may carry a size after it).
size_t LengthToBlank(const char* s) { return std::strcspn(s, " "); }

}  // namespace

FIXED MMtoFixedInch(long mm) {
  double inches = double(mm) / kMillimetresPerInch;
  auto whole = static_cast<uint32_t>(static_cast<uint16_t>(static_cast<long>(inches)));
  auto fraction = static_cast<uint16_t>(static_cast<long>((inches - double(long(inches))) * 65536.0 + 0.5));
  return static_cast<FIXED>((whole << 16) | fraction);
}

LONG FixedInchesToTwips(FIXED fx) {
  auto bits = static_cast<uint32_t>(fx);
  return static_cast<LONG>((bits >> 16) * kTwipsPerInch + ((bits & 0xFFFF) * kTwipsPerInch) / 65536);
}

// Truncates toward zero: 10 mm is 566 twips.
LONG MMToTwips(long mm) { return static_cast<LONG>(std::trunc(double(mm) / kMillimetresPerInch * kTwipsPerInch)); }

ULONG BuiltInForms(HCINFO* pForms, ULONG cMax) {
  // The two forms of the print part itself; Letter is the current one.
  static const HCINFO kForms[] = {
      {"Letter", 216, 279, 10, 10, 206, 269, 0, 0, HC_CURRENT | HC_SELECTABLE},
      {"A4", 211, 297, 6, 10, 205, 287, 0, 0, 0},
  };
  ULONG n = 0;
  for (; n < cMax && n < std::size(kForms); ++n) pForms[n] = kForms[n];
  return n;
}

void RaiseMarginsToForm(PMAIN_PARM pmp, const HCINFO& form) {
  auto raise = [](FIXED& margin, long mm) {
    FIXED limit = MMtoFixedInch(mm);
    if (limit > margin) margin = limit;
  };
  raise(pmp->fxLeftMargin, form.xLeftClip);
  raise(pmp->fxRightMargin, form.cx - form.xRightClip);
  raise(pmp->fxTopMargin, form.cy - form.yTopClip);
  raise(pmp->fxBottomMargin, form.yBottomClip);
}

void SetPageAndDrawingSize(PMAIN_PARM pmp) {
  const HCINFO& form = pmp->ahcinfo[pmp->iForm < kMaxForms ? pmp->iForm : 0];
  pmp->fxPageWidth = MMtoFixedInch(form.cx);
  pmp->fxPageHeight = MMtoFixedInch(form.cy);
  pmp->lDrawWidth = FixedInchesToTwips(pmp->fxPageWidth) - FixedInchesToTwips(pmp->fxLeftMargin) -
                    FixedInchesToTwips(pmp->fxRightMargin);
  pmp->lDrawHeight = FixedInchesToTwips(pmp->fxPageHeight) - FixedInchesToTwips(pmp->fxTopMargin) -
                     FixedInchesToTwips(pmp->fxBottomMargin);
}

void CalculateDrawingArea(PMAIN_PARM pmp, ULONG ulPrinter, PPOINTL pptlLowerLeft, PPOINTL pptlUpperRight) {
  POINTL ll{FixedInchesToTwips(pmp->fxLeftMargin), FixedInchesToTwips(pmp->fxBottomMargin)};
  POINTL ur{ll.x + pmp->lDrawWidth, ll.y + pmp->lDrawHeight};
  if (ulPrinter == 1) {
    // The printer's coordinates start at the lower-left corner of the form's clip area; only
    // the lower-left corner is kept on the page.
    const HCINFO& form = pmp->ahcinfo[pmp->iForm < kMaxForms ? pmp->iForm : 0];
    LONG dx = MMToTwips(form.xLeftClip), dy = MMToTwips(form.yBottomClip);
    ll.x = std::max<LONG>(ll.x - dx, 0);
    ll.y = std::max<LONG>(ll.y - dy, 0);
    ur.x -= dx;
    ur.y -= dy;
  }
  *pptlLowerLeft = ll;
  *pptlUpperRight = ur;
}

void FitImageToArea(PMAIN_PARM pmp, POINTL lowerLeft, POINTL upperRight, PPOINTL pptlTarget) {
  // Fit to the page in floating point, as the print part always has: the smaller factor wins,
  // and the product is truncated (71 pels on a 10805-twip area come out 10804 wide).
  double fx = double(pmp->lDrawWidth) / double(pmp->cxBitmap);
  double fy = double(pmp->lDrawHeight) / double(pmp->cyBitmap);
  double f = fy > fx ? fx : fy;
  auto width = static_cast<LONG>(double(pmp->cxBitmap) * f);
  auto height = static_cast<LONG>(double(pmp->cyBitmap) * f);
  pptlTarget[0] = {lowerLeft.x, upperRight.y - height};
  pptlTarget[1] = {lowerLeft.x + width, upperRight.y};
}

long FindQueue(PSZ pszQueueName, PPRQINFO3 pQueues, long cQueues) {
  for (long i = 0; i < cQueues; ++i)
    if (pQueues[i].pszName && std::strcmp(pQueues[i].pszName, pszQueueName) == 0) return i;
  return -1;
}

// By description, a plain byte comparison; an empty description sorts first. Used with a stable
// sort, so queues of one description keep the spooler's order.
int SortQueues(const void* a, const void* b) {
  const char* da = static_cast<const PRQINFO3*>(a)->pszComment;
  const char* db = static_cast<const PRQINFO3*>(b)->pszComment;
  return std::strcmp(da ? da : "", db ? db : "");
}

long FindForm(PSZ pszFormName, PHCINFO pForms, long cForms) {
  size_t n = LengthToBlank(pszFormName);
  for (long i = 0; i < cForms; ++i) {
    const char* name = pForms[i].szFormname;
    if (LengthToBlank(name) == n && std::strncmp(name, pszFormName, n) == 0) return i;
  }
  return -1;
}

std::string DocumentBaseName(const char* pszDocName) {
  std::string name = pszDocName ? pszDocName : "";
  size_t cut = name.find_last_of("\\/");
  if (cut == std::string::npos || cut + 1 == name.size()) return name;
  return name.substr(cut + 1);
}

bool IsCountFieldTextValid(const char* pszText) {
  if (!pszText || !*pszText) return true;
  for (const char* p = pszText; *p; ++p)
    if (*p < '0' || *p > '9') return false;
  unsigned long long value = std::strtoull(pszText, nullptr, 10);  // saturates on overflow
  return value >= 1 && value <= 65535;
}
