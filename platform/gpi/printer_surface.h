// How device contexts of printers reach the print module. The graphics module keeps the DC and
// its presentation space; the print module provides what stands behind them: the queue, its
// capabilities and forms, and the page that records what is drawn on it.
//
// Internal to the layer.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/types.h"
#include "platform/gpi/color.h"
#include "platform/gpi/pmgpi.h"

namespace pl::gpi {

// One bit-block transfer onto a printer page: where (the PS's page units, twips from the
// page's origin), from which part of the source, and the source's pels with their table.
struct PageBlit {
  POINTL targetLowerLeft{}, targetUpperRight{};  // upper-right exclusive
  int32_t sourceX0 = 0, sourceY0 = 0, sourceX1 = 0, sourceY1 = 0;
  int32_t cx = 0, cy = 0;       // the source's size
  bool indexed = true;          // index pels through `table`, else 0x00RRGGBB
  std::vector<uint8_t> index;   // rows bottom-up, cx per row
  std::vector<uint32_t> rgb;
  ColorTable table;
};

class PrinterSurface {
 public:
  virtual ~PrinterSurface() = default;
  // The value of a DevQueryCaps item; 0 for the items a printer does not define.
  virtual LONG caps(LONG item) = 0;
  // Pels per inch of the page, for twips to device units.
  virtual int32_t resolution() const = 0;
  // A queued DC's page records the blits; an information DC draws nothing.
  virtual bool records() const = 0;
  virtual void recordBlit(PageBlit blit) = 0;
};

class PrinterProvider {
 public:
  virtual ~PrinterProvider() = default;
  // The surface of an OD_INFO or OD_QUEUED DC for the given open data; null when the queue is
  // unknown or cannot be opened.
  virtual std::shared_ptr<PrinterSurface> open(LONG type, LONG count, PDEVOPENDATA data) = 0;
};

void SetPrinterProvider(PrinterProvider* provider);
// The surface behind a printer DC; null for any other DC or a stale handle.
std::shared_ptr<PrinterSurface> PrinterSurfaceOf(HDC hdc);

}  // namespace pl::gpi
