// Device contexts of the display and of memory, and their capabilities.
#include <strings.h>

#include "platform/base/config.h"
#include "platform/diag/log.h"
#include "platform/gpi/gpi_internal.h"

namespace pl::gpi {

namespace {

// Each limit belongs to the smaller depth: 16 colours give 4, 17 give 8, 65536 give 16 and 65537
// give 24.
LONG BitCountFor(uint32_t colours) {
  if (colours <= 16) return 4;
  if (colours <= 256) return 8;
  if (colours <= 65536) return 16;
  return 24;
}

// The display's capabilities; memory DCs are compatible with it and report the same. Items
// the device does not define give 0.
LONG DisplayCaps(int64_t item) {
  // item is 64 bits wide because DevQueryCaps counts on past the LONG range; such a value matches
  // no case and gives 0.
  const auto& cfg = pl::config::Get();
  const LONG colours = static_cast<LONG>(cfg.colorCount);
  switch (item) {
    case CAPS_FAMILY: return 0;
    case CAPS_IO_CAPS: return CAPS_IO_SUPPORTS_IO;
    case CAPS_TECHNOLOGY: return CAPS_TECH_RASTER_DISPLAY;
    case CAPS_DRIVER_VERSION: return 0x0100;
    case CAPS_HEIGHT: return cfg.desktopHeight;
    case CAPS_WIDTH: return cfg.desktopWidth;
    // Whole cells only: a desktop 600 pels high gives 37, and the 8 pels left over are not
    // counted.
    case CAPS_HEIGHT_IN_CHARS: return cfg.desktopHeight / 16;  // the system font's cell
    case CAPS_WIDTH_IN_CHARS: return cfg.desktopWidth / 7;
    case CAPS_VERTICAL_RESOLUTION: return 3780;  // 96 per inch, in pels per metre
    case CAPS_HORIZONTAL_RESOLUTION: return 3780;
    case CAPS_CHAR_HEIGHT: return 16;
    case CAPS_CHAR_WIDTH: return 7;
    case CAPS_SMALL_CHAR_HEIGHT: return 16;
    case CAPS_SMALL_CHAR_WIDTH: return 7;
    case CAPS_COLORS: return colours;
    case CAPS_COLOR_PLANES: return 1;
    case CAPS_COLOR_BITCOUNT: return BitCountFor(cfg.colorCount);
    case CAPS_COLOR_TABLE_SUPPORT: return cfg.colorCount <= 256 ? 0x9 : 0x5;  // RGB_8 | REALIZE, or | TRUE_MIX
    case CAPS_MOUSE_BUTTONS: return 3;
    case CAPS_FOREGROUND_MIX_SUPPORT: return 0x12;  // overpaint, leave alone
    case CAPS_BACKGROUND_MIX_SUPPORT: return 0x12;
    case CAPS_VIO_LOADABLE_FONTS: return 0;
    case CAPS_WINDOW_BYTE_ALIGNMENT: return 0;
    case CAPS_BITMAP_FORMATS: return 1;
    case CAPS_RASTER_CAPS: return 0x15;  // bitblt, bitblt scaling, set pel
    case CAPS_MARKER_HEIGHT: return 0;
    case CAPS_MARKER_WIDTH: return 0;
    case CAPS_DEVICE_FONTS: return 1;
    case CAPS_GRAPHICS_SUBSET: return 0;
    case CAPS_GRAPHICS_VERSION: return 0;
    case CAPS_GRAPHICS_VECTOR_SUBSET: return 0;
    case CAPS_DEVICE_WINDOWING: return 0;
    case CAPS_ADDITIONAL_GRAPHICS: return 0;
    case CAPS_PHYS_COLORS: return 16777216;
    // The highest index, not a count: 16 colours give 15, and 256 or more give 255, the last entry
    // a ColorTable can hold.
    case CAPS_COLOR_INDEX: return std::min<LONG>(colours, 256) - 1;
    case CAPS_GRAPHICS_CHAR_WIDTH: return 7;
    case CAPS_GRAPHICS_CHAR_HEIGHT: return 16;
    case CAPS_HORIZONTAL_FONT_RES: return 96;
    case CAPS_VERTICAL_FONT_RES: return 96;
    default: return 0;
  }
}

// -1 means that no item fails: DevQueryCaps refuses a negative lStart, so no item it asks about
// equals it.
std::atomic<LONG> g_failingCapsItem{-1};
// Not owned here: whoever sets a provider must keep it alive for as long as DevOpenDC may call it.
std::atomic<PrinterProvider*> g_printerProvider{nullptr};

}  // namespace

bool CapsItemShouldFail(LONG item) { return g_failingCapsItem.load() == item; }
void SetFailingCapsItem(LONG item) { g_failingCapsItem.store(item); }

void SetPrinterProvider(PrinterProvider* provider) { g_printerProvider.store(provider); }

// Null both for a stale handle and for a DC without a printer. The field is read without the DC's
// mutex, which does not guard it; DevOpenDC fills it in before the handle exists.
std::shared_ptr<PrinterSurface> PrinterSurfaceOf(HDC hdc) {
  auto dc = Devices().find(hdc);
  return dc ? dc->printer : nullptr;
}

}  // namespace pl::gpi

using namespace pl::gpi;

HDC DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PDEVOPENDATA pdopData, HDC hdcComp) {
  if (lCount < 0 || (lCount > 0 && !pdopData)) return 0;
  // A compatible DC only has to be a live handle; its kind has no influence on the new DC.
  if (hdcComp && !Devices().find(hdcComp)) return 0;
  // Without an address the DC counts as the display's. The name is compared without regard to
  // case.
  const char* address = lCount >= 1 ? pdopData[0] : nullptr;
  bool display = !address || strcasecmp(address, "Display") == 0;
  auto dc = std::make_shared<DeviceContext>();
  switch (lType) {
    case OD_MEMORY:
      // Compatible with the display, or with a printer: an ordinary memory surface either way.
      dc->kind = DeviceKind::Memory;
      break;
    case OD_INFO:
    case OD_DIRECT:
    case OD_QUEUED:
      // A queued DC goes to the printer provider even when the address is missing or names the
      // display.
      if (!display || lType == OD_QUEUED) {
        PrinterProvider* provider = g_printerProvider.load();
        // A missing provider and a provider that cannot open the device both leave null here, and
        // so fail in the same way.
        dc->printer = provider ? provider->open(lType, lCount, pdopData) : nullptr;
        if (!dc->printer) {
          pl::log::Write("DevOpenDC: no printer device for \"%s\"\n", address ? address : "");
          return 0;
        }
        dc->kind = DeviceKind::Printer;
        dc->dpiX = dc->dpiY = dc->printer->resolution();
        break;
      }
      dc->kind = lType == OD_INFO ? DeviceKind::Info : DeviceKind::Display;
      break;
    default:
      pl::log::Write("DevOpenDC: device type %d is not available\n", int(lType));
      return 0;
  }
  // Inserted only once kind, printer and resolution are set, so a thread that finds the handle
  // sees a complete DC.
  return Devices().insert(dc);
}

HMF DevCloseDC(HDC hdc) {
  auto dc = Devices().find(hdc);
  if (!dc) return DEV_ERROR;
  std::lock_guard<std::mutex> lock(dc->mutex);
  // A window's DC goes with its window; a DC stays open while its PS exists.
  if (dc->kind == DeviceKind::Window || dc->associated || dc->closed) return DEV_ERROR;
  // Set under the mutex before the handle is removed: a second closer that had already found the
  // DC waits for the lock, sees closed and gets DEV_ERROR.
  dc->closed = true;
  Devices().remove(hdc);
  return DEV_OK;
}

BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray) {
  auto dc = Devices().find(hdc);
  if (!dc || lStart < 0 || lCount < 0 || (lCount > 0 && !alArray)) return FALSE;
  std::shared_ptr<PrinterSurface> printer = dc->printer;
  BOOL ok = TRUE;
  for (LONG i = 0; i < lCount; ++i) {
    // Added in 64 bits: lStart 2147483647 with lCount 2 reaches item 2147483648 instead of
    // overflowing.
    int64_t item = int64_t(lStart) + i;
    // A failing item stores 0 and turns the result to FALSE, but the loop goes on, so the items
    // after it are still filled in.
    if (item <= INT32_MAX && CapsItemShouldFail(static_cast<LONG>(item))) {
      alArray[i] = 0;
      ok = FALSE;
      continue;
    }
    alArray[i] = printer ? (item <= INT32_MAX ? printer->caps(static_cast<LONG>(item)) : 0) : DisplayCaps(item);
  }
  return ok;
}

BOOL GpiQueryDeviceBitmapFormats(HPS hps, LONG lCount, PLONG alArray) {
  auto ps = PresSpaces().find(hps);
  if (!ps || lCount < 0 || (lCount > 0 && !alArray)) return FALSE;
  // One format: the display's own depth, 8 bits up to 256 colours, 24 above.
  const LONG first[2] = {1, pl::config::Get().colorCount <= 256 ? 8 : 24};
  // The array takes one pair, planes then bits per pel, and zeros after it: lCount 4 on a
  // 256-colour display gives 1, 8, 0, 0.
  for (LONG i = 0; i < lCount; ++i) alArray[i] = i < 2 ? first[i] : 0;
  return TRUE;
}
