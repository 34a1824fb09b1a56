// Logical colour tables, palettes and colour queries.
#include "platform/gpi/gpi_internal.h"

using namespace pl::gpi;

// Gives a presentation space its colour mapping and answers colour queries from it. A logical
// table belongs to one PS, while a palette is a separate object whose selection count changes
// under its own mutex. Calls on a PS look up the handle, take a CallLock and then check ok(),
// because the PS can be destroyed between lookup and lock. The queries read CurrentTable, so a
// selected palette hides the logical table until it is deselected.
BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount, const LONG* alTable) {
  auto ps = PresSpaces().find(hps);
  if (!ps || lCount < 0 || (lCount > 0 && !alTable)) return FALSE;
  CallLock lock(ps);
  if (!lock.ok()) return FALSE;
  bool reset = (flOptions & LCOL_RESET) != 0;
  if (lFormat == LCOLF_DEFAULT) {
    if (reset) ps->logical.reset();
    return TRUE;
  }
  // Without LCOL_RESET the entries change the existing table; either way it starts from the
  // display default.
  ColorTable table = (!reset && ps->logical) ? *ps->logical : ColorTable::GreyRamp();
  if (lFormat == LCOLF_INDRGB) {
    if (lCount % 2 != 0) return FALSE;
    for (LONG i = 0; i < lCount; i += 2)
      if (alTable[i] < 0 || alTable[i] > 255) return FALSE;
    for (LONG i = 0; i < lCount; i += 2) table.rgb[alTable[i]] = static_cast<uint32_t>(alTable[i + 1]) & 0xFFFFFF;
  } else if (lFormat == LCOLF_CONSECRGB) {
    // The sum is widened so that a large lStart cannot wrap past the check. Start 250 with 6
    // entries ends at 256 and passes; 7 entries fail.
    if (lStart < 0 || int64_t(lStart) + lCount > 256) return FALSE;
    for (LONG i = 0; i < lCount; ++i) table.rgb[lStart + i] = static_cast<uint32_t>(alTable[i]) & 0xFFFFFF;
  } else {
    return FALSE;
  }
  // Edits went into a local copy, so the failure returns above leave the PS's table as it was.
  ps->logical = table;
  return TRUE;
}

// The anchor block is not checked: a palette made with another thread's HAB serves any PS.
HPAL GpiCreatePalette(HAB hab, ULONG flOptions, ULONG ulFormat, ULONG ulCount, const ULONG* aulTable) {
  if (ulFormat != ULONG(LCOLF_CONSECRGB) || ulCount == 0 || ulCount > 256 || !aulTable) return 0;
  auto palette = std::make_shared<Palette>();
  for (ULONG i = 0; i < ulCount; ++i) palette->table.rgb[i] = aulTable[i] & 0xFFFFFF;
  palette->table.count = static_cast<int>(ulCount);
  return Palettes().insert(palette);
}

HPAL GpiSelectPalette(HPS hps, HPAL hpal) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return PAL_ERROR;
  std::shared_ptr<Palette> next;
  if (hpal) {
    next = Palettes().find(hpal);
    if (!next) return PAL_ERROR;
  }
  CallLock lock(ps);
  if (!lock.ok()) return PAL_ERROR;
  HPAL previous = ps->hpal;
  // Selecting the palette already in place must not count it twice.
  if (next == ps->palette) return previous;
  // The new palette is claimed before the old one is released, so a failure keeps the old
  // selection. Only one palette mutex is held at a time.
  if (next) {
    std::lock_guard<std::mutex> paletteLock(next->mutex);
    // GpiDeletePalette may have run since the handle was looked up.
    if (next->deleted) return PAL_ERROR;
    next->selections++;
  }
  if (ps->palette) {
    std::lock_guard<std::mutex> paletteLock(ps->palette->mutex);
    ps->palette->selections--;
  }
  ps->palette = next;
  ps->hpal = hpal;
  return previous;
}

BOOL GpiDeletePalette(HPAL hpal) {
  auto palette = Palettes().find(hpal);
  if (!palette) return FALSE;
  std::lock_guard<std::mutex> lock(palette->mutex);
  if (palette->selections > 0 || palette->deleted) return FALSE;
  // The flag stops a GpiSelectPalette that already holds the pointer but is still waiting for this
  // mutex.
  palette->deleted = true;
  Palettes().remove(hpal);
  return TRUE;
}

// The desktop emulates a palette device whose colours are always right: realising changes
// nothing on the screen and invalidates nothing.
LONG WinRealizePalette(HWND hwnd, HPS hps, PULONG pcclr) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return GPI_ALTERROR;
  CallLock lock(ps);
  if (!lock.ok()) return GPI_ALTERROR;
  LONG count = CurrentTable(*ps).count;
  if (pcclr) *pcclr = static_cast<ULONG>(count);
  return count;
}

LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColor) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return GPI_ALTERROR;
  CallLock lock(ps);
  if (!lock.ok()) return GPI_ALTERROR;
  std::optional<ColorValue> v = Classify(lColor == CLR_DEFAULT ? CLR_NEUTRAL : lColor);
  if (!v) return GPI_ALTERROR;
  return static_cast<LONG>(ResolveForRgbSurface(*v, CurrentTable(*ps)));
}

LONG GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return GPI_ALTERROR;
  CallLock lock(ps);
  if (!lock.ok()) return GPI_ALTERROR;
  // The mask drops the flag byte, so 0x01FF0000 is matched as 0xFF0000.
  return NearestIndex(CurrentTable(*ps), static_cast<uint32_t>(lRgbColor) & 0xFFFFFF);
}
