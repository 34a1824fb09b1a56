// The print record's lifetime: its holders let it go one by one and the last one frees it, so
// a Cancel in the progress dialog after the print thread has ended still finds it.
#include <cstdlib>

#include "print/prtdata.h"

MAIN_PARM::~MAIN_PARM() {
  std::free(pszTitle);
  std::free(pJobProps);
}

void HoldPrintRecord(PMAIN_PARM pmp) { pmp->holders.fetch_add(1, std::memory_order_relaxed); }

void ReleasePrintRecord(PMAIN_PARM pmp) {
  if (pmp && pmp->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete pmp;
}
