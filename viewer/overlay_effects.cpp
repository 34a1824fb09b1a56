/*
 * Keeps a table of annotation boxes and redraws them, with the grid, whenever the picture beneath
 * has been redrawn. A new box comes either from two rounds of mouse tracking or from a request
 * that already holds its region; both paths find a free slot, build a tracking record and meet in
 * AddBox, which stores and draws it. The boxes go into the presentation space passed with each
 * call, while the grid goes into the one given at construction. Once the grid has been drawn, its
 * flag makes each later refresh draw it again over the boxes.
 */
#include "viewer/overlay_effects.h"

#include <algorithm>

#include "shell/services/font_manager.h"
#include "shell/services/taveno.h"
#include "viewer/image.h"
#include "viewer/mouse_operations.h"

namespace {

constexpr LONG kGridStep = 10;        // pels between grid lines
constexpr LONG kSolidEvery = 9;       // the counter value at which a line is solid: every tenth
constexpr LONG kMinLabelSide = 22;    // the label square's smallest side
constexpr LONG kFirstTrackSide = 100;  // the first tracking rectangle: at most 100 pels less 8

void Box(HPS hps, LONG left, LONG bottom, LONG right, LONG top, LONG colour) {
  GpiSetColor(hps, colour);
  const POINTL from{left, bottom}, to{right, top};
  GpiMove(hps, &from);
  GpiBox(hps, DRO_OUTLINE, &to, 0, 0);
}

void Line(HPS hps, POINTL from, POINTL to) {
  GpiMove(hps, &from);
  GpiLine(hps, &to);
}

}  // namespace

OverlayEffects::OverlayEffects(ImageWindow* imageWindow, IWindow* owner, HPS bitmap)
    : pImageWindow(imageWindow), pOwner(owner), hpsBitmap(bitmap) {
  IFUNCTRACE_DEVELOP();
  pMouse = new MouseOperations(pImageWindow);
  POINTL border{0, 0};
  WinSendMsg(pImageWindow->handle(), WM_QUERYBORDERSIZE, MPFROMP(&border), 0);
  cxBorder = border.x;
  cyBorder = border.y;
}

// The boxes, the font manager and the mouse helper are owned here. The image window, the owner and
// the presentation space are borrowed and stay untouched.
OverlayEffects::~OverlayEffects() {
  IFUNCTRACE_DEVELOP();
  delete pFontManager;
  for (pOVERLAY_OBJECT& box : apOverlay) {
    delete box;
    box = nullptr;
  }
  delete pMouse;
}

// The client limits are read anew before each drawing, so the grid follows a window that was
// resized or scrolled.
void OverlayEffects::RefreshGrid() {
  pImageWindow->ClientRegion(boxClient);
  RealizeGrid();
}

// Lines every 10 pels from the client's corner, every tenth solid, the others dotted. One running
// value is the x of the vertical line and the y of the horizontal one, and both families run to
// the larger of the two limits.
void OverlayEffects::RealizeGrid() {
  fGrid = 1;
  WinSetWindowPos(pImageWindow->handle(), HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
  const LONG x0 = cxBorder + boxClient[0], y0 = cyBorder + boxClient[1];
  const LONG x1 = cxBorder + boxClient[2], y1 = cyBorder + boxClient[3];
  const LONG limit = std::max(x1, y1);
  LONG n = 0;
  for (LONG v = x0; v < limit; v += kGridStep) {
    // The counter runs from 0 to 9: the lines at offsets 0 to 80 are dotted and raise it to 9, the
    // line at 90 is solid and resets it, and the next solid one is at 190.
    if (n == kSolidEvery) {
      GpiSetLineType(hpsBitmap, LINETYPE_SOLID);
      n = 0;
    } else {
      GpiSetLineType(hpsBitmap, LINETYPE_DOT);
      ++n;
    }
    GpiSetColor(hpsBitmap, CLR_DARKGRAY);
    Line(hpsBitmap, {v, y0}, {v, boxClient[5]});
    Line(hpsBitmap, {x0, v}, {boxClient[6], v});
  }
  // The line type stays set in the presentation space, so without this reset later outlines drawn
  // there could come out dotted.
  GpiSetLineType(hpsBitmap, LINETYPE_SOLID);
}

void OverlayEffects::RefreshOverlayEffects(HPS hps, TARGET_DEVICE target) {
  for (pOVERLAY_OBJECT box : apOverlay)
    if (box) DrawAnnotationBox(hps, target, box);
  if (fGrid == 1) RefreshGrid();
}

LONG OverlayEffects::FirstFreeSlot() const {
  for (ULONG i = 0; i < MAX_OVERLAY_OBJECTS; ++i)
    if (!apOverlay[i]) return static_cast<LONG>(i);
  return -1;
}

// The slot must be free and in range, as FirstFreeSlot returns it: the old pointer is overwritten
// without being deleted.
void OverlayEffects::AddBox(LONG slot, const TRACKINFO& info, HPS hps, TARGET_DEVICE target,
                            const IMAGE_FILTER_REQUEST& request) {
  auto* box = new OVERLAY_OBJECT{};
  box->trackInfo = info;
  box->chLetter = request.chNotation;
  box->lImageHeight = static_cast<LONG>(request.ulHeight);
  box->lImageWidth = static_cast<LONG>(request.ulWidth);
  apOverlay[slot] = box;
  DrawAnnotationBox(hps, target, box);
}

LONG OverlayEffects::ConstructAnnotationBox(HPS hps, TARGET_DEVICE target, IMAGE_FILTER_REQUEST* request) {
  IFUNCTRACE_DEVELOP();
  // The slot is looked for before tracking, so the user never drags out a rectangle that could not
  // be kept.
  const LONG slot = FirstFreeSlot();
  if (slot < 0) return RC_MAX_OVERLAYS;
  TRACKINFO info{};
  if (!DefineTrackingRegion(&info)) return RC_CANCELLED_BY_USER;
  const RECTL& r = info.rclTrack;
  request->ulRegionX = static_cast<ULONG>(r.xLeft);
  request->ulRegionY = static_cast<ULONG>(r.yBottom);
  request->ulRegionWidth = static_cast<ULONG>(r.xRight - r.xLeft);
  request->ulRegionHeight = static_cast<ULONG>(r.yTop - r.yBottom);
  AddBox(slot, info, hps, target, *request);
  return 0;
}

LONG OverlayEffects::ReconstructAnnotationBox(HPS hps, TARGET_DEVICE target, IMAGE_FILTER_REQUEST* request) {
  IFUNCTRACE_DEVELOP();
  const LONG slot = FirstFreeSlot();
  if (slot < 0) return RC_MAX_OVERLAYS;
  TRACKINFO info{};
  // The inverse of what ConstructAnnotationBox stores: x 40 with width 100 gives the edges 40 and
  // 140.
  info.rclTrack = {static_cast<LONG>(request->ulRegionX), static_cast<LONG>(request->ulRegionY),
                   static_cast<LONG>(request->ulRegionX + request->ulRegionWidth),
                   static_cast<LONG>(request->ulRegionY + request->ulRegionHeight)};
  AddBox(slot, info, hps, target, *request);
  return 0;
}

void OverlayEffects::DrawAnnotationBox(HPS hps, TARGET_DEVICE target, pOVERLAY_OBJECT box) {
  const RECTL& r = box->trackInfo.rclTrack;
  const LONG L = r.xLeft, B = r.yBottom, R = r.xRight, T = r.yTop;
  const char letter = static_cast<char>(box->chLetter + 1);
  // Four nested outlines, each one pel further in: red, black, red, black, so the frame shows on
  // light and dark pictures alike.
  for (LONG i = 0; i < 4; ++i) Box(hps, L + i, B + i, R - i, T - i, i % 2 ? CLR_BLACK : CLR_RED);

  if (!pFontManager) pFontManager = new FontManager;
  short cw = 0, ch = 0;
  pFontManager->QueryFontSize(handle(), &cw, &ch);
  // A character height of 16 gives 18, raised to 22; a height of 24 gives 26.
  const LONG s = ch + 2 > kMinLabelSide ? ch + 2 : kMinLabelSide;

  // The label square goes outside the first corner that leaves room. The comparisons are
  // unsigned: a box edge that lies left of or below the image counts as far beyond it.
  const auto u = [](LONG v) { return static_cast<ULONG>(v); };
  const ULONG W = u(box->lImageWidth), H = u(box->lImageHeight), us = u(s);
  RECTL square;
  // The order is lower left, lower right, upper left, upper right. With s = 22, a box with L 10, B
  // 50, R 110 in an image 300 wide fails the first test (10 is not above 23) and passes the second
  // (300 > 132), so the square is 110, 28 to 132, 50.
  if (u(B) > us + 1 && u(L) > us + 1) square = {L - s, B - s, L, B};
  else if (u(B) > us + 1 && W > u(R) + us) square = {R, B - s, R + s, B};
  else if (H > u(T) + us && u(L) > us + 1) square = {L - s, T, L, T + s};
  else if (H > u(T) + us && W > u(R) + us) square = {R, T, R + s, T + s};
  else return;  // no corner has room: no label

  const POINTL lowerLeft{square.xLeft, square.yBottom}, upperRight{square.xRight, square.yTop};
  // Both corner pels are read before the outline is drawn, because the outline itself covers them.
  const LONG outline = (GpiQueryPel(hps, &lowerLeft) + GpiQueryPel(hps, &upperRight)) / 2;
  Box(hps, square.xLeft, square.yBottom, square.xRight, square.yTop, outline);
  if (target != TARGET_IMAGE_BITMAP) return;
  const POINTL at{square.xLeft + s / 2 - cw / 2, square.yBottom + s / 2 - ch / 2 + 4};
  GpiSetColor(hps, SYSCLR_WINDOWTEXT);
  GpiSetBackColor(hps, SYSCLR_WINDOW);
  GpiSetBackMix(hps, BM_OVERPAINT);
  GpiCharStringAt(hps, &at, 1, &letter);
}

void OverlayEffects::SetupTrackingRectangle(HAB, PRECTL rect, TRACKINFO* info) {
  info->cxBorder = info->cyBorder = 4;
  info->cxGrid = info->cyGrid = 1;
  info->cxKeyboard = info->cyKeyboard = 8;
  info->rclTrack = *rect;
  info->ptlMinTrackSize = {20, 20};
  info->ptlMaxTrackSize = {200, 200};
  info->fs = TF_MOVE | TF_SETPOINTERPOS;
}

BOOL OverlayEffects::PositionTrackingRectangle(HWND hwnd, HPS hps, TRACKINFO* info) {
  return WinTrackRect(hwnd, hps, info);
}

IBase::Boolean OverlayEffects::DefineTrackingRegion(TRACKINFO* result) {
  IFUNCTRACE_DEVELOP();
  const HWND hwnd = pImageWindow->handle();
  const HPS hps = pImageWindow->presSpace();
  const ISize size = pImageWindow->size();
  const LONG cx = static_cast<LONG>(size.width()), cy = static_cast<LONG>(size.height());
  const LONG b = cxBorder;
  const LONG w0 = std::min(kFirstTrackSide, cx) - 8, h0 = std::min(kFirstTrackSide, cy) - 8;
  RECTL start{cx / 2 - w0 / 2 - b, cy / 2 - h0 / 2 - b, cx / 2 + w0 / 2, cy / 2 + h0 / 2};
  TRACKINFO info{};
  SetupTrackingRectangle(IThread::current().anchorBlock(), &start, &info);

  // Confined to the part of the image the window shows, so that a box or region never has a
  // negative or out-of-image edge (and its stored record always parses back).
  LONG client[8] = {};
  pImageWindow->ClientRegion(client);
  // The right and top limits are the nearer of the client edge and the image edge: a client from 0
  // to 400 showing an image 300 wide stops at 300.
  info.rclBoundary = {client[0], client[1], std::min(client[2], client[0] + pImageWindow->ImageWidthOf()),
                      std::min(client[3], client[1] + pImageWindow->ImageHeightOf())};
  // Added after SetupTrackingRectangle, which assigns the flags afresh and would drop it.
  info.fs |= TF_ALLINBOUNDARY;

  pMouse->EnableMovePointer(hwnd);
  if (!PositionTrackingRectangle(hwnd, hps, &info)) return false;
  rclTrack = info.rclTrack;
  // The second round starts from the rectangle the first one left, with the boundary still in
  // force. The upper size limit rises from 200 pels to the window's size, so larger boxes can be
  // drawn.
  info.ptlMaxTrackSize = {cx, cy};
  // A plain assignment, so that the move flag goes and only the right and top-left-anchored bottom
  // edges follow the mouse; the boundary flag has to be named again.
  info.fs = TF_RIGHT | TF_BOTTOM | TF_SETPOINTERPOS | TF_ALLINBOUNDARY;
  pMouse->EnableSizePointer(hwnd);
  if (!PositionTrackingRectangle(hwnd, hps, &info)) return false;
  rclTrack = info.rclTrack;
  *result = info;
  pMouse->RestoreDefaultPointer();
  return true;
}
