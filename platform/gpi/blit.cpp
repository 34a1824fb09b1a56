// Blits: copies between surfaces, unscaled or stretched by pel replication, with the colour
// mapping of the layer's colour model.
#include <unordered_map>

#include "platform/gpi/gpi_internal.h"

namespace pl::gpi {

namespace {

__extension__ typedef __int128 Wide;

// The source coordinate of target step i: unscaled, or floor(i * sourceSize / targetSize).
int64_t SourceAt(int64_t i, int64_t sourceStart, int64_t sourceSize, int64_t targetSize, bool stretch) {
  if (!stretch) return sourceStart + i;
  return sourceStart + static_cast<int64_t>(Wide(i) * sourceSize / targetSize);
}

// How source pels become target pels.
class PelMap {
 public:
  PelMap(const Canvas& source, const Canvas& target, const ColorTable& indexToRgb, const ColorTable& targetTable)
      : sourceIndex_(source.format == Canvas::Format::Index),
        targetIndex_(target.format == Canvas::Format::Index),
        mask_(target.indexMask),
        targetTable_(targetTable) {
    for (int i = 0; i < 256; ++i) lut_[i] = i < indexToRgb.count ? indexToRgb.rgb[i] : 0;
  }
  uint32_t operator()(uint32_t v) {
    if (sourceIndex_) return targetIndex_ ? (v & mask_) : lut_[v & 0xFF];
    if (!targetIndex_) return v;
    auto it = nearest_.find(v);
    if (it != nearest_.end()) return it->second;
    uint8_t i = NearestIndex(targetTable_, v, int(mask_) + 1);
    nearest_.emplace(v, i);
    return i;
  }
  bool indexToRgb() const { return sourceIndex_ && !targetIndex_; }
  const uint32_t* lut() const { return lut_; }

 private:
  bool sourceIndex_, targetIndex_;
  uint8_t mask_;
  const ColorTable& targetTable_;
  uint32_t lut_[256];
  std::unordered_map<uint32_t, uint8_t> nearest_;
};

// A private copy of the source pels a blit reads, for a copy within one surface.
struct Snapshot {
  std::vector<uint8_t> index;
  std::vector<uint32_t> rgb;
  Canvas canvas;
};

void TakeSnapshot(const Canvas& source, Snapshot& out) {
  out.canvas = source;
  Rect b;
  for (const Rect& r : source.clip) b = Bounding(b, r);
  out.canvas.stride = b.cx;
  out.canvas.offsetX = -b.x;
  out.canvas.offsetY = -b.y;
  if (source.format == Canvas::Format::Index) {
    out.index.assign(size_t(b.cx) * size_t(b.cy), 0);
    out.canvas.index = out.index.data();
  } else {
    out.rgb.assign(size_t(b.cx) * size_t(b.cy), 0);
    out.canvas.rgb = out.rgb.data();
  }
  for (const Rect& r : source.clip)
    for (int32_t y = r.y; y < r.top(); ++y)
      for (int32_t x = r.x; x < r.right(); ++x) out.canvas.write(x, y, source.read(x, y));
}

// Copies source span s onto target span t (both non-empty, device coordinates). Target pels
// whose source pel lies outside the source's clip stay as they are.
void Copy(Canvas& target, const Canvas& source, const Span& t, const Span& s, bool stretch, PelMap& map) {
  constexpr int32_t kOutside = INT32_MIN;
  int64_t tw = t.right - t.left, th = t.top - t.bottom, sw = s.right - s.left, sh = s.top - s.bottom;
  bool simpleSource = source.clip.size() == 1;
  Rect bounds;
  for (const Rect& r : source.clip) bounds = Bounding(bounds, r);
  std::vector<int32_t> columns;
  for (const Rect& c : target.clip) {
    Rect r = t.clippedTo(c);
    if (r.empty()) continue;
    columns.assign(size_t(r.cx), kOutside);
    for (int32_t x = r.x; x < r.right(); ++x) {
      int64_t sx = SourceAt(x - t.left, s.left, sw, tw, stretch);
      if (sx >= bounds.x && sx < bounds.right()) columns[size_t(x - r.x)] = int32_t(sx);
    }
    // Unscaled, the columns with a source pel are one run, read from consecutive source pels.
    int32_t runStart = 0, runEnd = 0;
    if (!stretch) {
      while (runStart < r.cx && columns[size_t(runStart)] == kOutside) ++runStart;
      runEnd = runStart;
      while (runEnd < r.cx && columns[size_t(runEnd)] != kOutside) ++runEnd;
    }
    bool wrote = false;
    for (int32_t y = r.y; y < r.top(); ++y) {
      int64_t sy64 = SourceAt(y - t.bottom, s.bottom, sh, th, stretch);
      if (sy64 < bounds.y || sy64 >= bounds.top()) continue;
      int32_t sy = int32_t(sy64);
      wrote = true;
      if (simpleSource && map.indexToRgb()) {  // the common repaint: an 8-bit bitmap onto the desktop
        const uint8_t* from = source.index + size_t(sy + source.offsetY) * size_t(source.stride) + source.offsetX;
        uint32_t* to = target.rgbRow(y);
        const uint32_t* lut = map.lut();
        if (!stretch) {  // a row at a time through the table
          if (runEnd > runStart) {
            const uint8_t* in = from + columns[size_t(runStart)];
            uint32_t* out = to + r.x + runStart;
            for (int32_t k = 0, n = runEnd - runStart; k < n; ++k) out[k] = lut[in[k]];
          }
          continue;
        }
        for (int32_t x = r.x; x < r.right(); ++x) {
          int32_t sx = columns[size_t(x - r.x)];
          if (sx != kOutside) to[x] = lut[from[sx]];
        }
        continue;
      }
      for (int32_t x = r.x; x < r.right(); ++x) {
        int32_t sx = columns[size_t(x - r.x)];
        if (sx == kOutside || (!simpleSource && !source.contains(sx, sy))) continue;
        target.write(x, y, map(source.read(sx, sy)));
      }
    }
    if (wrote) target.addDamage(r);
  }
}

// The table an index source goes through onto an RGB target: the source PS's palette, else
// the target PS's logical colour table, else the source bitmap's own table.
const ColorTable& IndexToRgbTable(const PresSpace* source, const Bitmap* sourceBitmap, const PresSpace& target) {
  if (source && source->palette) return source->palette->table;
  if (target.logical) return *target.logical;
  if (sourceBitmap && sourceBitmap->isIndex()) return sourceBitmap->table;
  return ColorTable::GreyRamp();
}

bool IsCopyRop(LONG rop) { return rop == ROP_SRCCOPY; }

// A printer page keeps the transfer whole (target in page units, the source's pels and table);
// it is drawn when the document is rendered. With the bitmap's lock held.
LONG RecordOnPage(PrinterSurface& printer, const Bitmap& bitmap, LONG count, const POINTL* p) {
  if (!printer.records()) return GPI_OK;  // an information DC shows nothing
  PageBlit blit;
  blit.targetLowerLeft = p[0];
  blit.targetUpperRight = p[1];
  blit.cx = bitmap.cx;
  blit.cy = bitmap.cy;
  if (count == 4) {
    blit.sourceX0 = p[2].x, blit.sourceY0 = p[2].y, blit.sourceX1 = p[3].x, blit.sourceY1 = p[3].y;
  } else {
    blit.sourceX0 = p[2].x, blit.sourceY0 = p[2].y;
    blit.sourceX1 = p[2].x + (p[1].x - p[0].x), blit.sourceY1 = p[2].y + (p[1].y - p[0].y);
  }
  if (p[1].x <= p[0].x || p[1].y <= p[0].y || blit.sourceX1 <= blit.sourceX0 || blit.sourceY1 <= blit.sourceY0)
    return GPI_OK;
  blit.indexed = bitmap.isIndex();
  blit.index = bitmap.index;
  blit.rgb = bitmap.rgb;
  blit.table = bitmap.isIndex() ? bitmap.table : ColorTable{};
  printer.recordBlit(std::move(blit));
  return GPI_OK;
}
bool IsTargetOnlyRop(LONG rop) { return rop == ROP_PATCOPY || rop == ROP_DSTINVERT; }

void TargetOnly(PresSpace& ps, Canvas& canvas, const Span& t, LONG rop) {
  if (rop == ROP_DSTINVERT) canvas.invert(t);
  else canvas.fill(t, ResolveColor(ps, canvas, ps.color, CLR_NEUTRAL));
}

}  // namespace

}  // namespace pl::gpi

using namespace pl::gpi;

LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, const POINTL* aptlPoints, LONG lRop, ULONG flOptions) {
  if (!aptlPoints || lCount < 2 || lCount > 4) return GPI_ERROR;
  bool copy = IsCopyRop(lRop);
  if (!copy && !IsTargetOnlyRop(lRop)) return GPI_ERROR;
  if (copy && lCount < 3) return GPI_ERROR;
  auto target = PresSpaces().find(hpsTarget);
  std::shared_ptr<PresSpace> source;
  if (copy) source = PresSpaces().find(hpsSource);
  if (!target || (copy && !source)) return GPI_ERROR;

  const POINTL* p = aptlPoints;
  Span t{p[0].x, p[0].y, p[1].x, p[1].y};
  Span s;
  if (copy) {
    s = lCount == 4 ? Span{p[2].x, p[2].y, p[3].x, p[3].y}
                    : Span{p[2].x, p[2].y, p[2].x + (t.right - t.left), p[2].y + (t.top - t.bottom)};
  }
  if (t.empty() || (copy && s.empty())) return GPI_OK;  // empty or inverted: nothing to do

  CallLock lock(target, source);
  if (!lock.ok()) return GPI_ERROR;
  POINTL origin{0, 0};
  Canvas tc = CanvasOf(*target, lock.provider(), &origin);
  if (tc.drawable()) {
    if (!copy) {
      TargetOnly(*target, tc, t, lRop);
    } else {
      Canvas sc = CanvasOf(*source, lock.provider());
      if (sc.drawable()) {
        Snapshot snapshot;
        if (source == target) {
          TakeSnapshot(sc, snapshot);
          sc = snapshot.canvas;
        }
        PelMap map(sc, tc, IndexToRgbTable(source.get(), source->bitmap.get(), *target), CurrentTable(*target));
        Copy(tc, sc, t, s, lCount == 4, map);
      }
    }
  }
  ReportDamage(*target, tc, lock.provider(), origin);
  return GPI_OK;
}

LONG GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, const POINTL* aptlPoints, LONG lRop,
                 ULONG flOptions) {
  if (!aptlPoints || lCount < 3 || lCount > 4 || !IsCopyRop(lRop)) return GPI_ERROR;
  auto target = PresSpaces().find(hpsTarget);
  auto bitmap = Bitmaps().find(hbmSource);
  if (!target || !bitmap) return GPI_ERROR;
  CallLock lock(target, nullptr, bitmap);
  if (!lock.ok() || bitmap->selectedIn || bitmap->deleted) return GPI_ERROR;

  const POINTL* p = aptlPoints;
  if (target->dc && target->dc->printer) return RecordOnPage(*target->dc->printer, *bitmap, lCount, p);
  Span t{ToDeviceX(*target, p[0].x), ToDeviceY(*target, p[0].y), ToDeviceX(*target, p[1].x),
         ToDeviceY(*target, p[1].y)};
  Span s = lCount == 4 ? Span{p[2].x, p[2].y, p[3].x, p[3].y}
                       : Span{p[2].x, p[2].y, p[2].x + (t.right - t.left), p[2].y + (t.top - t.bottom)};
  if (t.empty() || s.empty()) return GPI_OK;
  POINTL origin{0, 0};
  Canvas tc = CanvasOf(*target, lock.provider(), &origin);
  if (tc.drawable()) {
    Canvas sc = bitmap->canvas();
    PelMap map(sc, tc, IndexToRgbTable(nullptr, bitmap.get(), *target), CurrentTable(*target));
    Copy(tc, sc, t, s, lCount == 4, map);
  }
  ReportDamage(*target, tc, lock.provider(), origin);
  return GPI_OK;
}
