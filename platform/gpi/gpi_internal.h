// The graphics module's objects, their handle tables and the locking of one call.
// Internal to the graphics module.
//
// Lock order, for every call: the desktop's lock (WindowSurfaceProvider::lock(), only when a
// window PS takes part), then the presentation spaces' locks, then the bitmaps' locks; locks
// of one level are taken together (std::lock). A PS's bitmap and palette change only under its
// lock; a bitmap's pels only under the bitmap's lock.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/base/handle_table.h"
#include "platform/base/region.h"
#include "platform/gpi/canvas.h"
#include "platform/gpi/color.h"
#include "platform/gpi/pmgpi.h"
#include "platform/gpi/printer_surface.h"
#include "platform/gpi/window_surface.h"

namespace pl::gpi {

// What a device context stands for. A printer's DC (an information DC of a queue, or a queued
// DC whose page records blits instead of drawing into a canvas) has a printer surface.
enum class DeviceKind { Display, Memory, Info, Window, Printer };

struct DeviceContext {
  DeviceKind kind = DeviceKind::Display;
  HWND hwnd = 0;         // window DCs
  int32_t dpiX = 96, dpiY = 96;
  std::shared_ptr<PrinterSurface> printer;  // Printer DCs
  std::mutex mutex;      // guards the fields below
  HPS associated = 0;    // the one PS of a memory, display or info DC
  int windowUsers = 0;   // PSs on a window DC (any number)
  bool closed = false;
};

struct Bitmap {
  int32_t cx = 0, cy = 0;
  int bitCount = 8;                  // 1, 8 or 24
  ULONG cxResolution = 0, cyResolution = 0;
  ColorTable table;                  // kept from creation, never changed (empty for 24-bit)
  std::mutex mutex;                  // guards everything below
  std::vector<uint8_t> index;        // 1- and 8-bit: one byte per pel, rows bottom-up
  std::vector<uint32_t> rgb;         // 24-bit: 0x00RRGGBB
  HPS selectedIn = 0;
  bool deleted = false;

  bool isIndex() const { return bitCount != 24; }
  uint8_t indexMask() const { return bitCount == 1 ? 1 : 0xFF; }
  Canvas canvas();  // the whole bitmap, for a caller holding mutex
};

struct Palette {
  ColorTable table;  // never changed
  std::mutex mutex;  // guards the fields below
  int selections = 0;
  bool deleted = false;
};

struct PresSpace {
  std::mutex mutex;                       // guards everything below
  std::atomic<bool> windowTarget{false};  // changes only under mutex; read first to lock the desktop
  bool destroyed = false;
  bool desktopOwned = false;              // made by CreateWindowPresSpace
  ULONG options = 0;
  SIZEL page{};
  HWND hwnd = 0;                          // the window of a window PS
  std::shared_ptr<DeviceContext> dc;      // the associated DC
  HDC hdc = 0;
  std::shared_ptr<Bitmap> bitmap;
  HBITMAP hbm = 0;
  std::shared_ptr<Palette> palette;
  HPAL hpal = 0;
  std::optional<ColorTable> logical;
  std::optional<pl::Region> paintClip;    // desktop coordinates
  // Attributes.
  LONG color = CLR_NEUTRAL;
  LONG backColor = CLR_BACKGROUND;
  LONG mix = FM_OVERPAINT;
  LONG backMix = BM_LEAVEALONE;
  LONG lineType = LINETYPE_SOLID;
  POINTL position{0, 0};

  bool twips() const { return (options & 0x00FC) == PU_TWIPS; }
  int32_t dpiX() const { return dc ? dc->dpiX : 96; }
  int32_t dpiY() const { return dc ? dc->dpiY : 96; }
};

using DeviceTable = HandleTable<DeviceContext, HandleKind::DeviceContext>;
using PresSpaceTable = HandleTable<PresSpace, HandleKind::PresSpace>;
using BitmapTable = HandleTable<Bitmap, HandleKind::Bitmap>;
using PaletteTable = HandleTable<Palette, HandleKind::Palette>;
DeviceTable& Devices();
PresSpaceTable& PresSpaces();
BitmapTable& Bitmaps();
PaletteTable& Palettes();

// The current table of a PS (for a caller holding its lock): its palette, else its logical
// colour table, else (memory PS) its bitmap's own table, else the grey ramp.
const ColorTable& CurrentTable(const PresSpace& ps);
enum class TableSource { Palette, LogicalTable, Bitmap, Default };
TableSource CurrentTableSource(const PresSpace& ps);

// Page units to device pels (pels are unchanged; twips by the device's resolution).
int64_t ToDeviceX(const PresSpace& ps, int64_t x);
int64_t ToDeviceY(const PresSpace& ps, int64_t y);
int64_t FromDeviceX(const PresSpace& ps, int64_t x);
int64_t FromDeviceY(const PresSpace& ps, int64_t y);

// Holds the locks of one call on one or two PSs (and a bitmap not selected anywhere).
class CallLock {
 public:
  CallLock(const std::shared_ptr<PresSpace>& a, const std::shared_ptr<PresSpace>& b = nullptr,
           const std::shared_ptr<Bitmap>& extra = nullptr);
  ~CallLock();
  CallLock(const CallLock&) = delete;
  CallLock& operator=(const CallLock&) = delete;

  // False when a PS was destroyed before the locks were had.
  bool ok() const { return ok_; }
  // The desktop, held for window PSs; null otherwise.
  WindowSurfaceProvider* provider() const { return provider_; }

 private:
  // At most two PSs and three bitmaps; kept in place, as every drawing call makes one.
  struct MutexSet {
    std::array<std::mutex*, 5> at{};
    size_t count = 0;
    void addUnique(std::mutex* m);
    void lockFrom(size_t first);  // together, those from first on
    void unlockAll();
  };

  std::unique_lock<std::recursive_mutex> desktop_;
  WindowSurfaceProvider* provider_ = nullptr;
  MutexSet held_;
  bool ok_ = false;
};

// The canvas of a PS for one call (locks held): a memory PS's bitmap, a window's visible part
// of the framebuffer (with the window's origin in *origin), or nothing.
Canvas CanvasOf(PresSpace& ps, WindowSurfaceProvider* provider, POINTL* origin = nullptr);
// Reports a canvas's damage to the desktop for a window PS.
void ReportDamage(const PresSpace& ps, const Canvas& canvas, WindowSurfaceProvider* provider, POINTL origin);

// The pel value a colour gives on a canvas, with the PS's current table; CLR_DEFAULT is
// taken as fallback (CLR_NEUTRAL or CLR_BACKGROUND).
uint32_t ResolveColor(const PresSpace& ps, const Canvas& canvas, LONG colour, LONG fallback);

// For a caller holding the PS's CallLock: Disassociate deselects the bitmap and drops the DC;
// ReleaseSelections also deselects the palette.
void Disassociate(PresSpace& ps);
void ReleaseSelections(PresSpace& ps);
void ResetWindowDcs();

// Runs one drawing call on a PS: locks, builds the canvas, lets draw(ps, canvas) work, and
// reports the damage. GPI_ERROR for a stale PS.
template <typename Draw>
LONG DrawOn(HPS hps, Draw&& draw) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return GPI_ERROR;
  CallLock lock(ps);
  if (!lock.ok()) return GPI_ERROR;
  POINTL origin{0, 0};
  Canvas canvas = CanvasOf(*ps, lock.provider(), &origin);
  LONG result = draw(*ps, canvas);
  ReportDamage(*ps, canvas, lock.provider(), origin);
  return result;
}

// Test hooks shared between files.
bool CreatePresSpaceShouldFail();
bool CapsItemShouldFail(LONG item);
void SetFailingCapsItem(LONG item);
void ResetFont();

}  // namespace pl::gpi
