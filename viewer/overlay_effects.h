// What an image window shows on top of its picture, drawn into the image's memory bitmap: the
// measuring grid, up to 26 lettered annotation boxes, and the two-step tracking rectangle that
// defines a box or a filter's region. Runs on the image slot's thread.
#pragma once

#include "filters/filter_request.h"
#include "platform/iclui.h"
#include "platform/os2.h"

class ImageWindow;
class MouseOperations;
class FontManager;

// One drawn annotation box. Only trackInfo.rclTrack is used: the box's edges in the image
// window's coordinates (lower-left origin, shifted by the window's border).
struct OVERLAY_OBJECT {
  TRACKINFO trackInfo;
  char chLetter;  // one below the letter shown: 64 shows 'A'
  LONG lImageHeight;
  LONG lImageWidth;
};
using pOVERLAY_OBJECT = OVERLAY_OBJECT*;

inline constexpr ULONG MAX_OVERLAY_OBJECTS = 26;  // the letters A to Z

// What a drawing draws into. Every caller passes TARGET_IMAGE_BITMAP; another value draws the
// outlines and label squares without their letters.
enum TARGET_DEVICE : BYTE { TARGET_IMAGE_BITMAP = 1 };

class OverlayEffects : public IObjectWindow {
 public:
  // The image window, its owner and the presentation space the grid is drawn into (the image's
  // memory bitmap; the filter dialog passes the window's own).
  OverlayEffects(ImageWindow* imageWindow, IWindow* owner, HPS bitmap);
  ~OverlayEffects() override;

  void RefreshGrid();
  void RefreshOverlayEffects(HPS hps, TARGET_DEVICE target);
  // A new box by tracking: 0, RC_MAX_OVERLAYS (all slots used; the request unchanged) or
  // RC_CANCELLED_BY_USER (a step cancelled; the request unchanged). On success the request's
  // region holds the box.
  LONG ConstructAnnotationBox(HPS hps, TARGET_DEVICE target, IMAGE_FILTER_REQUEST* request);
  // A box from a filled request (a PNG file's record), without tracking: 0 or RC_MAX_OVERLAYS.
  LONG ReconstructAnnotationBox(HPS hps, TARGET_DEVICE target, IMAGE_FILTER_REQUEST* request);
  void DrawAnnotationBox(HPS hps, TARGET_DEVICE target, pOVERLAY_OBJECT box);
  // Both tracking steps (move, then size the right and bottom edges): true with the result in
  // the record, false when either was cancelled. The rectangle stays inside the image shown in
  // the window, so no edge is negative or past the image.
  IBase::Boolean DefineTrackingRegion(TRACKINFO* info);
  void SetupTrackingRectangle(HAB hab, PRECTL rect, TRACKINFO* info);
  BOOL PositionTrackingRectangle(HWND hwnd, HPS hps, TRACKINFO* info);

  bool GridDrawn() const { return fGrid != 0; }
  pOVERLAY_OBJECT BoxAt(ULONG slot) const { return slot < MAX_OVERLAY_OBJECTS ? apOverlay[slot] : nullptr; }

 private:
  void RealizeGrid();
  LONG FirstFreeSlot() const;
  void AddBox(LONG slot, const TRACKINFO& info, HPS hps, TARGET_DEVICE target, const IMAGE_FILTER_REQUEST& request);

  ImageWindow* pImageWindow;
  IWindow* pOwner;
  MouseOperations* pMouse = nullptr;
  FontManager* pFontManager = nullptr;
  HPS hpsBitmap;
  LONG fGrid = 0;
  pOVERLAY_OBJECT apOverlay[MAX_OVERLAY_OBJECTS] = {};
  RECTL rclTrack{};
  LONG cyBorder = 0;
  LONG cxBorder = 0;
  LONG boxClient[8] = {};
};
