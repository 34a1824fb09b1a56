/*
 * Lets tests make presentation-space creation fail on demand and look into live graphics objects.
 * FailCreatePresSpaceAfter sets a budget that CreatePresSpaceShouldFail spends, both under
 * g_hookMutex. The readers look a handle up, lock the object and return copies, so a result stays
 * valid after the object changes or goes. ResetForSession empties the handle tables and switches
 * both injected faults off.
 */
#include "platform/gpi/gpi_testing.h"

#include "platform/gpi/gpi_internal.h"

namespace pl::gpi {

namespace {
std::mutex g_hookMutex;
int g_createPresSpaceBudget = -1;  // successes left; negative: no fault
}  // namespace

bool CreatePresSpaceShouldFail() {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  if (g_createPresSpaceBudget < 0) return false;
  // A spent budget stays at 0, so failure persists until it is set again: after a budget of 2, two
  // calls succeed and the third and later ones fail.
  if (g_createPresSpaceBudget == 0) return true;
  --g_createPresSpaceBudget;
  return false;
}

}  // namespace pl::gpi

namespace pl::gpi::testing {

// CurrentTable casts between the two enums by number, so their values must agree.
static_assert(int(TableSource::Default) == int(pl::gpi::TableSource::Default) &&
              int(TableSource::Bitmap) == int(pl::gpi::TableSource::Bitmap) &&
              int(TableSource::LogicalTable) == int(pl::gpi::TableSource::LogicalTable));

void FailCreatePresSpaceAfter(int n) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_createPresSpaceBudget = n < 0 ? -1 : n;
}

void FailCapsItem(LONG item) { SetFailingCapsItem(item < 0 ? -1 : item); }

std::optional<BitmapContents> ReadBitmap(HBITMAP hbm) {
  auto bm = Bitmaps().find(hbm);
  if (!bm) return std::nullopt;
  std::lock_guard<std::mutex> lock(bm->mutex);
  BitmapContents out;
  out.cx = bm->cx;
  out.cy = bm->cy;
  out.bitCount = bm->bitCount;
  if (bm->isIndex()) out.pels.assign(bm->index.begin(), bm->index.end());
  else out.pels = bm->rgb;
  out.table.assign(bm->table.rgb.begin(), bm->table.rgb.begin() + bm->table.count);
  return out;
}

HBITMAP SelectedBitmap(HPS hps) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return 0;
  // A handle that was found can still be refused by the lock, so ok() is checked before ps is
  // read.
  CallLock lock(ps);
  return lock.ok() ? ps->hbm : 0;
}

std::optional<CurrentColorTable> CurrentTable(HPS hps) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return std::nullopt;
  CallLock lock(ps);
  if (!lock.ok()) return std::nullopt;
  const ColorTable& t = pl::gpi::CurrentTable(*ps);
  CurrentColorTable out;
  out.source = static_cast<TableSource>(CurrentTableSource(*ps));
  out.entries.assign(t.rgb.begin(), t.rgb.begin() + t.count);
  return out;
}

size_t LivePresSpaces() { return PresSpaces().size(); }
size_t LiveBitmaps() { return Bitmaps().size(); }
size_t LiveDeviceContexts() { return Devices().size(); }
size_t LivePalettes() { return Palettes().size(); }

void ResetForSession() {
  PresSpaces().reset();
  Bitmaps().reset();
  Palettes().reset();
  Devices().reset();
  ResetWindowDcs();
  FailCreatePresSpaceAfter(-1);
  FailCapsItem(-1);
  ResetFont();
}

}  // namespace pl::gpi::testing
