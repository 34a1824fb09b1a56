// Bitmaps: creation, selection, and the conversion of their pels to and from the program's
// bottom-up rows (1, 8 or 24 bits per pel, each row padded to 4 bytes, 24-bit as blue, green,
// red).
#include <cstring>
#include <new>
#include <unordered_map>

#include "platform/diag/log.h"
#include "platform/gpi/gpi_internal.h"

namespace pl::gpi {

namespace {

constexpr uint64_t kMaxPels = 64ull * 1024 * 1024;

// The bytes of one row of bits per pel and width, padded to 4.
int64_t RowBytes(int bits, int32_t cx) { return ((int64_t(bits) * cx + 31) / 32) * 4; }

bool IsSupportedFormat(ULONG planes, ULONG bits) { return planes == 1 && (bits == 1 || bits == 8 || bits == 24); }

// The header fields present in a block of cbFix bytes.
bool HasField(ULONG cbFix, size_t offset, size_t size) { return offset + size <= cbFix; }

// The data format of an info block, checked.
struct DataFormat {
  int bits = 8;
  ColorTable table;  // index formats: the block's colour table
};

std::optional<DataFormat> ReadFormat(const BITMAPINFO2* info) {
  if (!info || info->cbFix < 16 || info->cbFix > 64 || !IsSupportedFormat(info->cPlanes, info->cBitCount))
    return std::nullopt;
  if (HasField(info->cbFix, offsetof(BITMAPINFO2, ulCompression), 4) && info->ulCompression != BCA_UNCOMP)
    return std::nullopt;
  DataFormat f;
  f.bits = info->cBitCount;
  if (f.bits != 24) {
    ULONG n = 1u << f.bits;
    if (HasField(info->cbFix, offsetof(BITMAPINFO2, cclrUsed), 4) && info->cclrUsed != 0)
      n = std::min<ULONG>(n, info->cclrUsed);
    const RGB2* entries = reinterpret_cast<const RGB2*>(reinterpret_cast<const BYTE*>(info) + info->cbFix);
    for (ULONG i = 0; i < n; ++i)
      f.table.rgb[i] = (uint32_t(entries[i].bRed) << 16) | (uint32_t(entries[i].bGreen) << 8) | entries[i].bBlue;
    f.table.count = static_cast<int>(n);
  }
  return f;
}

ColorTable DefaultTableFor(int bits) {
  if (bits == 8) return ColorTable::GreyRamp();
  ColorTable t;
  if (bits == 1) {
    t.rgb[1] = 0xFFFFFF;
    t.count = 2;
  }
  return t;
}

// Remembers the nearest entries found for RGB data going into an index surface.
class NearestCache {
 public:
  explicit NearestCache(const ColorTable& table, int limit) : table_(table), limit_(limit) {}
  uint8_t operator()(uint32_t rgb) {
    auto it = cache_.find(rgb);
    if (it != cache_.end()) return it->second;
    uint8_t i = NearestIndex(table_, rgb, limit_);
    cache_.emplace(rgb, i);
    return i;
  }

 private:
  const ColorTable& table_;
  int limit_;
  std::unordered_map<uint32_t, uint8_t> cache_;
};

// The value of data pel x of a row in the given format: an index, or 0x00RRGGBB for 24-bit.
template <int kBits>
uint32_t DataPel(const BYTE* src, int32_t x) {
  if constexpr (kBits == 8) return src[x];
  else if constexpr (kBits == 1) return (src[x >> 3] >> (7 - (x & 7))) & 1;
  else return (uint32_t(src[3 * x + 2]) << 16) | (uint32_t(src[3 * x + 1]) << 8) | src[3 * x];
}

// Data rows of one format into the bitmap; the format is decided once per call, not per pel.
template <int kBits>
void UnpackRows(Bitmap& bm, int32_t first, int32_t rows, const BYTE* data, const DataFormat& f) {
  const int64_t rowBytes = RowBytes(kBits, bm.cx);
  const size_t cx = size_t(bm.cx);
  uint32_t lut[256];  // an index's RGB value, for index data going into an RGB bitmap
  if constexpr (kBits != 24)
    for (int i = 0; i < 256; ++i) lut[i] = i < f.table.count ? f.table.rgb[i] : 0;
  NearestCache nearest(bm.table, int(bm.indexMask()) + 1);
  const uint8_t mask = bm.indexMask();
  for (int32_t r = 0; r < rows; ++r) {
    const BYTE* src = data + rowBytes * r;
    const size_t base = size_t(first + r) * cx;
    if (bm.isIndex()) {
      uint8_t* to = bm.index.data() + base;
      if constexpr (kBits == 8) {
        if (mask == 0xFF) {  // 8-bit rows into an 8-bit bitmap: the row as it stands
          std::memcpy(to, src, cx);
          continue;
        }
      }
      for (size_t x = 0; x < cx; ++x) {
        uint32_t v = DataPel<kBits>(src, int32_t(x));
        to[x] = kBits == 24 ? nearest(v) : static_cast<uint8_t>(v & mask);
      }
    } else {
      uint32_t* to = bm.rgb.data() + base;
      for (size_t x = 0; x < cx; ++x) {
        uint32_t v = DataPel<kBits>(src, int32_t(x));
        if constexpr (kBits == 24) to[x] = v;
        else to[x] = lut[v];
      }
    }
  }
}

// Data rows first..first+rows-1 into the bitmap (its lock held).
void Unpack(Bitmap& bm, int32_t first, int32_t rows, const BYTE* data, const DataFormat& f) {
  if (f.bits == 8) UnpackRows<8>(bm, first, rows, data, f);
  else if (f.bits == 1) UnpackRows<1>(bm, first, rows, data, f);
  else UnpackRows<24>(bm, first, rows, data, f);
}

// Bitmap rows into data rows through the colours of table: index pels going to 24-bit data
// take their entry, RGB pels going to index data the nearest entry.
void Pack(const Bitmap& bm, int32_t first, int32_t rows, BYTE* data, int bits, const ColorTable& table) {
  int64_t rowBytes = RowBytes(bits, bm.cx);
  NearestCache nearest(table, 1 << std::min(bits, 8));
  for (int32_t r = 0; r < rows; ++r) {
    BYTE* dst = data + rowBytes * r;
    std::memset(dst, 0, size_t(rowBytes));
    size_t base = size_t(first + r) * size_t(bm.cx);
    for (int32_t x = 0; x < bm.cx; ++x) {
      if (bits == 24) {
        uint32_t v = bm.isIndex() ? (int(bm.index[base + x]) < table.count ? table.rgb[bm.index[base + x]] : 0)
                                  : bm.rgb[base + x];
        dst[3 * x] = BYTE(v), dst[3 * x + 1] = BYTE(v >> 8), dst[3 * x + 2] = BYTE(v >> 16);
        continue;
      }
      uint32_t i = bm.isIndex() ? bm.index[base + x] : nearest(bm.rgb[base + x]);
      if (bits == 8) dst[x] = BYTE(i);
      else dst[x >> 3] |= BYTE((i & 1) << (7 - (x & 7)));
    }
  }
}

// Clamps a scan range to the bitmap; false for a range the call must refuse.
bool ClampScans(const Bitmap& bm, LONG start, LONG scans, int32_t& count) {
  if (start < 0 || scans < 0) return false;
  count = start >= bm.cy ? 0 : static_cast<int32_t>(std::min<int64_t>(scans, int64_t(bm.cy) - start));
  return true;
}

void WriteTable(BITMAPINFO2* info, int bits, const ColorTable& table) {
  RGB2* entries = reinterpret_cast<RGB2*>(reinterpret_cast<BYTE*>(info) + info->cbFix);
  for (int i = 0; i < (1 << bits); ++i) {
    uint32_t v = i < table.count ? table.rgb[i] : 0;
    entries[i] = RGB2{BYTE(v), BYTE(v >> 8), BYTE(v >> 16), 0};
  }
}

}  // namespace

}  // namespace pl::gpi

using namespace pl::gpi;

HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* pbmpNew, ULONG flOptions, const BYTE* pbInitData,
                        const BITMAPINFO2* pbmiInfoTable) {
  auto ps = PresSpaces().find(hps);
  if (!ps || !pbmpNew || pbmpNew->cbFix < 16 || pbmpNew->cbFix > 64) return 0;
  const BITMAPINFOHEADER2& h = *pbmpNew;
  if (h.cx == 0 || h.cy == 0 || uint64_t(h.cx) * h.cy > kMaxPels || !IsSupportedFormat(h.cPlanes, h.cBitCount))
    return 0;
  if (HasField(h.cbFix, offsetof(BITMAPINFOHEADER2, ulCompression), 4) && h.ulCompression != BCA_UNCOMP) return 0;
  bool init = (flOptions & CBM_INIT) != 0;
  std::optional<DataFormat> data;
  if (pbmiInfoTable) {
    data = ReadFormat(pbmiInfoTable);
    if (!data) return 0;
  }
  if (init && (!pbInitData || !data)) return 0;

  auto bm = std::make_shared<Bitmap>();
  bm->cx = static_cast<int32_t>(h.cx);
  bm->cy = static_cast<int32_t>(h.cy);
  bm->bitCount = h.cBitCount;
  if (HasField(h.cbFix, offsetof(BITMAPINFOHEADER2, cyResolution), 4)) {
    bm->cxResolution = h.cxResolution;
    bm->cyResolution = h.cyResolution;
  }
  // The table given at creation is the bitmap's own for good.
  bm->table = DefaultTableFor(bm->bitCount);
  if (bm->isIndex() && data && data->bits != 24) {
    bm->table = data->table;
    bm->table.count = std::min(bm->table.count, 1 << bm->bitCount);
  }
  try {
    size_t pels = size_t(bm->cx) * size_t(bm->cy);
    if (bm->isIndex()) bm->index.assign(pels, 0);
    else bm->rgb.assign(pels, 0);
  } catch (const std::bad_alloc&) {
    pl::log::Write("GpiCreateBitmap: no memory for %dx%d\n", int(bm->cx), int(bm->cy));
    return 0;
  }
  if (init) Unpack(*bm, 0, bm->cy, pbInitData, *data);
  return Bitmaps().insert(bm);
}

HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return HBM_ERROR;
  std::shared_ptr<Bitmap> next;
  if (hbm) {
    next = Bitmaps().find(hbm);
    if (!next) return HBM_ERROR;
  }
  CallLock lock(ps, nullptr, next);
  if (!lock.ok() || !ps->dc || ps->dc->kind != DeviceKind::Memory) return HBM_ERROR;
  if (next && (next->deleted || (next->selectedIn && next->selectedIn != hps))) return HBM_ERROR;
  HBITMAP previous = ps->hbm;
  if (next == ps->bitmap) return previous;
  if (ps->bitmap) ps->bitmap->selectedIn = 0;
  ps->bitmap = next;
  ps->hbm = hbm;
  if (next) next->selectedIn = hps;
  return previous;
}

LONG GpiSetBitmapBits(HPS hps, LONG lScanStart, LONG lScans, const BYTE* pbBuffer, const BITMAPINFO2* pbmiInfo) {
  auto ps = PresSpaces().find(hps);
  if (!ps || !pbBuffer) return GPI_ALTERROR;
  std::optional<DataFormat> data = ReadFormat(pbmiInfo);
  if (!data) return GPI_ALTERROR;
  CallLock lock(ps);
  if (!lock.ok() || !ps->bitmap) return GPI_ALTERROR;
  int32_t count = 0;
  if (!ClampScans(*ps->bitmap, lScanStart, lScans, count)) return GPI_ALTERROR;
  Unpack(*ps->bitmap, lScanStart, count, pbBuffer, *data);
  return count;
}

LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, BITMAPINFO2* pbmiInfo) {
  auto ps = PresSpaces().find(hps);
  if (!ps || !pbBuffer) return GPI_ALTERROR;
  std::optional<DataFormat> data = ReadFormat(pbmiInfo);
  if (!data) return GPI_ALTERROR;
  CallLock lock(ps);
  if (!lock.ok() || !ps->bitmap) return GPI_ALTERROR;
  const Bitmap& bm = *ps->bitmap;
  int32_t count = 0;
  if (!ClampScans(bm, lScanStart, lScans, count)) return GPI_ALTERROR;
  // The pels as this PS shows them: indices come with its current table (a selected palette,
  // else its logical table, else the bitmap's own), so a copy made from the data and table
  // shows what the PS shows; an RGB bitmap's pels go to the nearest entries of that table.
  const ColorTable& table = CurrentTable(*ps);
  Pack(bm, lScanStart, count, pbBuffer, data->bits, table);
  if (data->bits != 24) WriteTable(pbmiInfo, data->bits, table);
  return count;
}

BOOL GpiDeleteBitmap(HBITMAP hbm) {
  auto bm = Bitmaps().find(hbm);
  if (!bm) return FALSE;
  std::lock_guard<std::mutex> lock(bm->mutex);
  if (bm->selectedIn || bm->deleted) return FALSE;
  bm->deleted = true;
  Bitmaps().remove(hbm);
  return TRUE;
}

BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, BITMAPINFOHEADER2* pbmp) {
  auto bm = Bitmaps().find(hbm);
  if (!bm || !pbmp || pbmp->cbFix < 16 || pbmp->cbFix > 64) return FALSE;
  BITMAPINFOHEADER2 h{};
  h.cbFix = pbmp->cbFix;
  h.cx = ULONG(bm->cx);
  h.cy = ULONG(bm->cy);
  h.cPlanes = 1;
  h.cBitCount = USHORT(bm->bitCount);
  h.cbImage = ULONG(RowBytes(bm->bitCount, bm->cx) * bm->cy);
  h.cxResolution = bm->cxResolution;
  h.cyResolution = bm->cyResolution;
  h.cclrUsed = ULONG(bm->table.count);
  std::memcpy(pbmp, &h, h.cbFix);
  return TRUE;
}
