// Attributes and drawing primitives: lines, boxes, pels and filled rectangles.
#include "platform/gpi/gpi_internal.h"

using namespace pl::gpi;

namespace {

// Sets one attribute under the PS's lock. Attributes are the PS's alone, so a window PS's
// attribute calls leave the desktop's lock to the calls that draw.
template <typename Set>
BOOL SetAttribute(HPS hps, Set&& set) {
  auto ps = PresSpaces().find(hps);
  if (!ps) return FALSE;
  std::lock_guard<std::mutex> lock(ps->mutex);
  // The PS can be destroyed between the lookup and the lock. The shared pointer keeps the object
  // in memory, so this flag is what tells that the handle has gone stale.
  if (ps->destroyed) return FALSE;
  return set(*ps) ? TRUE : FALSE;
}

// Every type other than solid and default shares one dot pattern. LINETYPE_INVISIBLE would count
// as dotted too, so DrawLine returns before asking.
bool Dotted(LONG lineType) { return lineType != LINETYPE_SOLID && lineType != LINETYPE_DEFAULT; }

void DrawLine(PresSpace& ps, Canvas& canvas, POINTL from, POINTL to, uint32_t pel) {
  if (ps.lineType == LINETYPE_INVISIBLE) return;
  canvas.line(ToDeviceX(ps, from.x), ToDeviceY(ps, from.y), ToDeviceX(ps, to.x), ToDeviceY(ps, to.y), pel,
              Dotted(ps.lineType));
}

}  // namespace

BOOL GpiSetColor(HPS hps, LONG lColor) {
  if (!IsValidColor(lColor)) return FALSE;
  return SetAttribute(hps, [&](PresSpace& ps) {
    // Stored as given, not as a pel: ResolveColor looks it up at each drawing call, so a table
    // changed later affects what is drawn from then on.
    ps.color = lColor == CLR_DEFAULT ? CLR_NEUTRAL : lColor;
    return true;
  });
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
  if (!IsValidColor(lColor)) return FALSE;
  return SetAttribute(hps, [&](PresSpace& ps) {
    ps.backColor = lColor == CLR_DEFAULT ? CLR_BACKGROUND : lColor;
    return true;
  });
}

BOOL GpiSetMix(HPS hps, LONG lMixMode) {
  if (lMixMode != FM_DEFAULT && lMixMode != FM_OVERPAINT && lMixMode != FM_LEAVEALONE) return FALSE;
  return SetAttribute(hps, [&](PresSpace& ps) {
    ps.mix = lMixMode == FM_DEFAULT ? FM_OVERPAINT : lMixMode;
    return true;
  });
}

BOOL GpiSetBackMix(HPS hps, LONG lMixMode) {
  if (lMixMode != BM_DEFAULT && lMixMode != BM_OVERPAINT && lMixMode != BM_LEAVEALONE) return FALSE;
  return SetAttribute(hps, [&](PresSpace& ps) {
    // The default background mix leaves the background alone, whereas the default foreground mix
    // in GpiSetMix overpaints.
    ps.backMix = lMixMode == BM_DEFAULT ? BM_LEAVEALONE : lMixMode;
    return true;
  });
}

BOOL GpiSetLineType(HPS hps, LONG lLineType) {
  if (lLineType < LINETYPE_DEFAULT || lLineType > LINETYPE_ALTERNATE) return FALSE;
  return SetAttribute(hps, [&](PresSpace& ps) {
    // LINETYPE_DEFAULT is stored unchanged, unlike the default colours and mixes; Dotted treats it
    // as solid.
    ps.lineType = lLineType;
    return true;
  });
}

BOOL GpiMove(HPS hps, const POINTL* pptlPoint) { return GpiSetCurrentPosition(hps, pptlPoint); }

BOOL GpiSetCurrentPosition(HPS hps, const POINTL* pptlPoint) {
  if (!pptlPoint) return FALSE;
  return SetAttribute(hps, [&](PresSpace& ps) {
    // Kept in page units and converted only when something is drawn.
    ps.position = *pptlPoint;
    return true;
  });
}

BOOL GpiQueryCurrentPosition(HPS hps, PPOINTL pptlPoint) {
  if (!pptlPoint) return FALSE;
  // SetAttribute serves for reading as well, for its lock and its check for a stale PS. On failure
  // the caller's point is left untouched.
  return SetAttribute(hps, [&](PresSpace& ps) {
    *pptlPoint = ps.position;
    return true;
  });
}

LONG GpiLine(HPS hps, const POINTL* pptlEndPoint) {
  if (!pptlEndPoint) return GPI_ERROR;
  return DrawOn(hps, [&](PresSpace& ps, Canvas& canvas) {
    // Only the drawing depends on the canvas and the mix. The position moves to the end point in
    // either case, so a chain of lines continues correctly where nothing is visible.
    if (canvas.drawable() && ps.mix != FM_LEAVEALONE)
      DrawLine(ps, canvas, ps.position, *pptlEndPoint, ResolveColor(ps, canvas, ps.color, CLR_NEUTRAL));
    ps.position = *pptlEndPoint;
    return GPI_OK;
  });
}

// The box between the current position and the corner, both included; the current position
// stays. The outline follows the line type, each side patterned from its first corner.
LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptlPoint, LONG lHRound, LONG lVRound) {
  if (!pptlPoint || lControl < DRO_FILL || lControl > DRO_OUTLINEFILL) return GPI_ERROR;
  return DrawOn(hps, [&](PresSpace& ps, Canvas& canvas) {
    if (!canvas.drawable() || ps.mix == FM_LEAVEALONE) return GPI_OK;
    uint32_t pel = ResolveColor(ps, canvas, ps.color, CLR_NEUTRAL);
    POINTL a = ps.position, b = *pptlPoint;
    // DRO_OUTLINEFILL carries both bits and so passes this test and the outline's.
    if (lControl & DRO_FILL) {
      int64_t x0 = ToDeviceX(ps, a.x), x1 = ToDeviceX(ps, b.x), y0 = ToDeviceY(ps, a.y), y1 = ToDeviceY(ps, b.y);
      // The corners may come in any order, and a Span excludes its right and top edges, hence the
      // 1 added: x values 10 and 4 give 4 to 11, which is 7 pels.
      canvas.fill({std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1}, pel);
    }
    if (lControl & DRO_OUTLINE) {
      // The sides run head to tail round the box. A dotted side from 0 to 3 draws pels 0 and 2;
      // the corner at 3 comes from the next side, which starts there.
      DrawLine(ps, canvas, {a.x, a.y}, {b.x, a.y}, pel);
      DrawLine(ps, canvas, {b.x, a.y}, {b.x, b.y}, pel);
      DrawLine(ps, canvas, {b.x, b.y}, {a.x, b.y}, pel);
      DrawLine(ps, canvas, {a.x, b.y}, {a.x, a.y}, pel);
    }
    return GPI_OK;
  });
}

LONG GpiSetPel(HPS hps, const POINTL* pptlPoint) {
  if (!pptlPoint) return GPI_ERROR;
  return DrawOn(hps, [&](PresSpace& ps, Canvas& canvas) {
    if (canvas.drawable() && ps.mix != FM_LEAVEALONE)
      canvas.setPel(ToDeviceX(ps, pptlPoint->x), ToDeviceY(ps, pptlPoint->y), ResolveColor(ps, canvas, ps.color, CLR_NEUTRAL));
    return GPI_OK;
  });
}

LONG GpiQueryPel(HPS hps, const POINTL* pptlPoint) {
  if (!pptlPoint) return GPI_ALTERROR;
  // Stays the answer when the PS is stale, since DrawOn then never runs the lambda, and when the
  // point fails contains().
  LONG result = GPI_ALTERROR;
  DrawOn(hps, [&](PresSpace& ps, Canvas& canvas) {
    int64_t x = ToDeviceX(ps, pptlPoint->x), y = ToDeviceY(ps, pptlPoint->y);
    // contains() has to come first: read() does no checking, and the 64-bit coordinates are known
    // to fit in 32 bits only once they lie inside the clip. The result is an index on index
    // surfaces and 0x00RRGGBB on RGB ones.
    if (canvas.contains(x, y)) result = static_cast<LONG>(canvas.read(int32_t(x), int32_t(y)));
    return GPI_OK;
  });
  return result;
}

BOOL WinFillRect(HPS hps, const RECTL* prcl, LONG lColor) {
  if (!prcl || !IsValidColor(lColor)) return FALSE;
  return DrawOn(hps, [&](PresSpace& ps, Canvas& canvas) {
    // The PS's own colour and mix play no part, so the fill happens even under FM_LEAVEALONE.
    // Right and top are exclusive here, unlike in GpiBox: 0 to 10 covers 10 pels when units are
    // pels. With nothing drawable the call still succeeds.
    if (canvas.drawable())
      canvas.fill({ToDeviceX(ps, prcl->xLeft), ToDeviceY(ps, prcl->yBottom), ToDeviceX(ps, prcl->xRight),
                   ToDeviceY(ps, prcl->yTop)},
                  ResolveColor(ps, canvas, lColor, CLR_BACKGROUND));
    return GPI_OK;
  }) == GPI_OK;
}
