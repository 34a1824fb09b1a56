/*
 * Lets the user choose a filter, its settings and its area, and turns the choice into one
 * filled-in request for a filter thread. The constructor makes the radio buttons and the slider
 * ticks before it reads the saved preferences, because those are applied by clicking a button or
 * by finding a tick's text. Selecting a filter shows its own options and hides those of the
 * others. Apply dismisses the dialog, writes the request's fields and posts the request to the
 * service window; from that post on the filter thread reads them, so nothing here may change them
 * afterwards.
 */
#include "filters/filters.h"

#include "filters/filter_region.h"
#include "platform/os2.h"
#include "shell/services/button_select_handler.h"
#include "shell/services/display.h"
#include "shell/services/font_manager.h"
#include "shell/services/help_event_handler.h"
#include "shell/services/main_window.h"
#include "shell/services/taveno.h"
#include "shell/services/taveno_configuration.h"

namespace {

constexpr unsigned long kDialogId = 1700;
constexpr unsigned long kApply = 2880, kCancel = 2882, kHelp = 2884;

// The Mexican Hat kernels, in the order the convolution reads them: every weight -1 but the
// centre's.
constexpr LONG kMexicanHat3[9] = {-1, -1, -1, -1, 9, -1, -1, -1, -1};
// The weights of each kernel sum to 1 (9 - 8 and 25 - 24), so a flat area keeps its level without
// a shift: at level 100, 25 * 100 - 24 * 100 = 100. The request carries only a pointer to the
// array, which the filter thread reads later, so the arrays must have static lifetime.
constexpr LONG kMexicanHat5[25] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 25,
                                   -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// The radio buttons: id, text and group box, by BUTTON_ID.
struct ButtonSpec {
  unsigned long id;
  const char* text;
};
// The position in this table is the BUTTON_ID, and the corners in CreateRadioButtons follow the
// same order; a new or moved entry has to change in both and in the enum.
constexpr ButtonSpec kButtons[9] = {
    {2812, "3x3"},     {2814, "5x5"},          {2822, "Sobel"},        {2824, "Mexican Hat"},   {2825, "Contrast"},
    {2826, "1 Layer NNT"}, {2828, "User Defined"}, {2832, "Entire Image"}, {2834, "Select Region"},
};

// The frame's bottom edge on the screen, by the screen's height: trunc(H / 2 - 60), less 106 up
// to 480 and 100 up to 768 (480 gives 74, 600 gives 140, 768 gives 224, 1024 gives 452).
LONG FrameBottomFor(LONG screenHeight) {
  const LONG a = static_cast<LONG>(screenHeight * 0.5 - 60);
  if (screenHeight <= 480) return a - 106;
  if (screenHeight <= 768) return a - 100;
  return a;
}

}  // namespace

// The frame and the controls with fixed ids come from the dialog template and are only wrapped
// here; the nine radio buttons are created in code. The steps depend on each other: the selection
// handler needs the buttons, and the saved choices at the end need the handler, the buttons and
// the tick texts.
Filters::Filters(IMAGE_FILTER_REQUEST* request)
    : IFrameWindow(IResourceId(kDialogId), IWindow::windowWithHandle(request->hwndImage)),
      pRequest(request),
      AllOptions(2800, this),
      KernelGroup(2810, this),
      OperationGroup(2820, this),
      AreaGroup(2830, this),
      ThresholdGroup(2837, this),
      ContrastGroup(2839, this),
      UserFilterGroup(2840, this),
      ThresholdSlider(2836, this),
      ContrastSlider(2838, this),
      UserFilterList(2844, this),
      Cumulative(2876, this),
      SavePreferences(2875, this),
      ApplyButton(kApply, this),
      CancelButton(kCancel, this),
      HelpButton(kHelp, this),
      pHelp(request->pHelpWindow),
      hwndService(request->pServiceWindow ? HWND(request->pServiceWindow->handle()) : HWND(0)) {
  IFUNCTRACE_DEVELOP();
  // 1. Handlers and helpers.
  ICommandHandler::handleEventsFor(this);
  pSelectHandler = std::make_unique<ButtonSelectHandler>(this);
  pFontManager = std::make_unique<FontManager>();
  // 2. The parameters the dialog sets on Apply start cleared.
  pRequest->ulContrast = 0;
  // Apply writes the kernel fields only for the Mexican Hat, so clearing them here keeps a kernel
  // of the slot's earlier run from staying in the request.
  pRequest->plKernel = nullptr;
  pRequest->ulKernelWidth = pRequest->ulKernelHeight = 0;
  pRequest->ulShift = 0;
  pRequest->fAbsolute = 0;
  // 3. Colours.
  setBackgroundColor(IColor(IColor::dialogBackground));
  AllOptions.setColor(IGroupBox::foreground, Colors[COLOR_NAVY]);
  AllOptions.setColor(IGroupBox::border, Colors[COLOR_BLACK]);
  ThresholdSlider.setColor(ISlider::background, IColor(IColor::dialogBackground));
  ContrastSlider.setColor(ISlider::background, IColor(IColor::dialogBackground));
  // 4.-5. The sliders' ticks.
  SetUpSliders();
  // 6. The radio buttons and the layout.
  CreateRadioButtons();
  // 7. The user-defined filters' list, which no user reaches.
  UserFilterList.addAsLast("None");
  UserFilterList.select(0);
  // 8. Help.
  setupHelpHandler();
  // Makes the button raise a help event instead of a command, which is why command() has no case
  // for it.
  HelpButton.enableHelp();
  // 9. The selection handler on the nine buttons; the two choices not built stay disabled.
  for (auto& button : pButtons) pSelectHandler->handleEventsFor(button.get());
  pButtons[BUTTON_NNT]->disable();
  pButtons[BUTTON_USER_DEFINED]->disable();
  // 10.-11. The saved choices, each radio button by a click as a user's.
  if (NoPreferencesDefined()) {
    // With no preferred filter type these defaults apply, and the box is checked even if the saved
    // cumulative choice, just applied, was clear.
    Cumulative.select();
    pButtons[BUTTON_MEXICAN_HAT]->click();
  }
}

// Members are destroyed in reverse order, the selection handler before the buttons, so it must be
// detached from them here. The help handler belongs to the image window and lives on, so it must
// let go of this dialog too.
Filters::~Filters() {
  IFUNCTRACE_DEVELOP();
  ICommandHandler::stopHandlingEventsFor(this);
  if (fHelpRegistered) pHelp->stopHandlingEventsFor(this);
  for (auto& button : pButtons)
    if (button) pSelectHandler->stopHandlingEventsFor(button.get());
}

void Filters::SetUpSliders() {
  ThresholdSlider.setTickLength(5);
  // The tick's text is its value, read back as a number by GetThresholdSlider: ticks 0 to 9 stand
  // for 0, 2, up to 18, and the starting "10" is tick 5.
  for (unsigned long tick = 0; tick < 10; ++tick) ThresholdSlider.setTickText(tick, IString(tick * 2));
  SetThresholdSlider("10");
  ContrastSlider.setTickLength(5);
  // Tick 0 gets no text, so SetContrastSlider never looks at it and GetContrastSlider answers 1
  // there; a contrast of 0 cannot be chosen.
  for (unsigned long tick = 1; tick < 10; ++tick) ContrastSlider.setTickText(tick, IString(tick));
  SetContrastSlider("5");
}

void Filters::CreateRadioButtons() {
  IFUNCTRACE_DEVELOP();
  short cw = 0, ch = 0;
  pFontManager->QueryFontSize(handle(), &cw, &ch);
  // The frame: group box 2800 widened by 15 left and right and 20 below and above, its lower-left
  // corner at (5, A) on the screen.
  const IRectangle all = AllOptions.rect();
  // Without a display object the height counts as 768, which puts the frame's bottom edge at 224.
  const LONG screenHeight = pDisplay ? pDisplay->ScreenHeightOf() : 768;
  moveSizeTo(IRectangle(IPoint(5, FrameBottomFor(screenHeight)), ISize(all.width() + 30, all.height() + 40)));

  const IRectangle kernel = KernelGroup.rect(), operation = OperationGroup.rect(), area = AreaGroup.rect();
  // The rows are spaced by fractions of the group box, counted upwards from its bottom edge. An
  // operation box 180 high gives h = 15 and buttons at 135, 105, 75, 45 and 15 above the bottom;
  // an area box 90 high gives g = 15 and buttons at 45 and 15.
  const long h = operation.height() / 12, g = area.height() / 6;
  const IPoint corners[9] = {
      {kernel.left() + 8, kernel.center().y() - 15},
      {kernel.center().x() + 8, kernel.center().y() - 15},
      {operation.left() + 8, operation.bottom() + 10 * h - 15},
      {operation.left() + 8, operation.bottom() + 8 * h - 15},
      {operation.left() + 8, operation.bottom() + 6 * h - 15},
      {operation.left() + 8, operation.bottom() + 4 * h - 15},
      {operation.left() + 8, operation.bottom() + 2 * h - 15},
      {area.left() + 8, area.bottom() + 4 * g - 15},
      {area.left() + 8, area.bottom() + 2 * g - 15},
  };
  for (int b = 0; b < 9; ++b) {
    // The group style starts a new group that runs to the next control with the style, so kernel
    // size, filter and area are three separate choices. Without it, picking an area could clear
    // the filter.
    const bool firstOfGroup = b == BUTTON_3X3 || b == BUTTON_SOBEL || b == BUTTON_ENTIRE_IMAGE;
    // The width allows for the longer captions in characters of the dialog's font: with cw = 8,
    // the two kernel buttons are 64 wide and the others 144.
    const long width = (b <= BUTTON_5X5 ? 8 : 18) * cw;
    pButtons[b] = std::make_unique<IRadioButton>(kButtons[b].id, this, this, IRectangle(corners[b], ISize(width, 25)),
                                                 IRadioButton::defaultStyle | (firstOfGroup ? IRadioButton::group : 0));
    pButtons[b]->setText(kButtons[b].text);
  }
  pButtons[BUTTON_3X3]->enable();
  pButtons[BUTTON_5X5]->enable();
  UserFilterGroup.hide();
  UserFilterList.hide();
}

void Filters::setupHelpHandler() {
  // Called by the constructor and again at each showing; the flag keeps the handler from being
  // attached twice, since the destructor detaches it once.
  if (!pHelp || fHelpRegistered) return;
  pHelp->handleEventsFor(this);
  pHelp->RegisterWithHelpHandler(this);
  fHelpRegistered = true;
}

void Filters::BringToForeground() {
  IFUNCTRACE_DEVELOP();
  setupHelpHandler();
  setFocus();
  showModally();
}

// ---------------------------------------------------------------------------------------------
// Options.

void Filters::ClickButton(BUTTON_ID button, BUTTON_STATE state) {
  // Any state but BUTTON_SELECTED clears the button. Clearing a filter leaves its options on show;
  // they are hidden when another filter with options is selected.
  const bool on = state == BUTTON_SELECTED;
  pButtons[button]->select(on);
  if (on && button == BUTTON_SOBEL) EnableOnlySobelOptions();
  if (on && button == BUTTON_MEXICAN_HAT) EnableOnlyMexHatOptions();
  if (on && button == BUTTON_CONTRAST) EnableOnlyContrastOptions();
  if (!on && button == BUTTON_USER_DEFINED) {
    UserFilterGroup.hide();
    UserFilterList.hide();
  }
}

// Like its two siblings, it hides the other filters' options before showing its own, so one set at
// most is visible. Hiding does not reset a control: slider positions and the kernel size survive a
// change of filter.
void Filters::EnableOnlySobelOptions() {
  DisableMexHatOptions();
  DisableContrastOptions();
  ThresholdGroup.show();
  ThresholdSlider.show();
}

void Filters::EnableOnlyMexHatOptions() {
  DisableSobelOptions();
  DisableContrastOptions();
  pButtons[BUTTON_3X3]->show();
  pButtons[BUTTON_5X5]->show();
  KernelGroup.show();
}

void Filters::EnableOnlyContrastOptions() {
  DisableSobelOptions();
  DisableMexHatOptions();
  ContrastGroup.show();
  ContrastSlider.show();
}

void Filters::DisableSobelOptions() {
  ThresholdGroup.hide();
  ThresholdSlider.hide();
}

void Filters::DisableMexHatOptions() {
  pButtons[BUTTON_3X3]->hide();
  pButtons[BUTTON_5X5]->hide();
  KernelGroup.hide();
}

void Filters::DisableContrastOptions() {
  ContrastGroup.hide();
  ContrastSlider.hide();
}

void Filters::DisableNNTOptions() {}  // "1 Layer NNT" has no options

void Filters::SetThresholdSlider(const IString text) {
  for (unsigned long tick = 0; tick < 10; ++tick)
    if (ThresholdSlider.tickText(tick) == text) {
      ThresholdSlider.moveArmToTick(tick);
      return;
    }
}

ULONG Filters::GetThresholdSlider() {
  return static_cast<ULONG>(ThresholdSlider.tickText(ThresholdSlider.armTickOffset()).asUnsigned());
}

void Filters::SetContrastSlider(const IString text) {
  for (unsigned long tick = 1; tick < 10; ++tick)
    if (ContrastSlider.tickText(tick) == text) {
      ContrastSlider.moveArmToTick(tick);
      return;
    }
}

ULONG Filters::GetContrastSlider() {
  const unsigned long tick = ContrastSlider.armTickOffset();
  // The range check keeps the blank tick 0 from being read as a number.
  return tick >= 1 && tick <= 9 ? static_cast<ULONG>(ContrastSlider.tickText(tick).asUnsigned()) : 1;
}

// ---------------------------------------------------------------------------------------------
// Preferences.

IBase::Boolean Filters::NoPreferencesDefined() {
  IFUNCTRACE_DEVELOP();
  // Any stored value other than the entire image selects "Select Region"; likewise, below, any
  // kernel size other than 3x3 selects 5x5.
  pButtons[pTavenoConfiguration->PreferredFilterAreaOf() == PREF_ENTIRE_IMAGE ? BUTTON_ENTIRE_IMAGE
                                                                              : BUTTON_SELECT_REGION]
      ->click();
  Cumulative.select(pTavenoConfiguration->PreferredCumulativeEffectsOf() == PREF_CUMULATIVE);
  pButtons[pTavenoConfiguration->PreferredKernelSizeOf() == PREF_KERNEL_3X3 ? BUTTON_3X3 : BUTTON_5X5]->click();
  // Only an exact tick text moves the arm: a stored 10 goes to tick 5, while a stored 7 matches
  // nothing and leaves the 10 from SetUpSliders.
  SetThresholdSlider(IString(static_cast<int>(pTavenoConfiguration->PreferredThresholdOf())));
  switch (pTavenoConfiguration->PreferredFilterTypeOf()) {
    case PREF_SOBEL: pButtons[BUTTON_SOBEL]->click(); return false;
    case PREF_MEXICAN_HAT: pButtons[BUTTON_MEXICAN_HAT]->click(); return false;
  }
  return true;
}

void Filters::PostPreference(PREFERENCE_ITEM item, ULONG value) {
  // Posted, not sent, so the dialog does not wait for the main window; without a main window the
  // choice is dropped.
  if (pRequest->pMainWindow) pRequest->pMainWindow->postEvent(WM_USER_SET_FILTER_PREFERENCE, item, value);
}

void Filters::SetPreferences() {
  IFUNCTRACE_DEVELOP();
  // Only the chosen filter's parameters are posted, so the other's stored ones stay. Contrast has
  // no preference value: choosing it leaves the stored type as it was.
  if (Selected(BUTTON_SOBEL)) {
    PostPreference(PREF_ITEM_TYPE, PREF_SOBEL);
    PostPreference(PREF_ITEM_THRESHOLD, GetThresholdSlider());
  } else if (Selected(BUTTON_MEXICAN_HAT)) {
    PostPreference(PREF_ITEM_TYPE, PREF_MEXICAN_HAT);
    PostPreference(PREF_ITEM_KERNEL_SIZE, Selected(BUTTON_3X3) ? PREF_KERNEL_3X3 : PREF_KERNEL_5X5);
  }
  PostPreference(PREF_ITEM_AREA, Selected(BUTTON_SELECT_REGION) ? PREF_SELECT_REGION : PREF_ENTIRE_IMAGE);
  // A cleared box is saved too (as 0), so the stored choice follows the user's; the opening reads
  // every value but PREF_CUMULATIVE as clear.
  PostPreference(PREF_ITEM_CUMULATIVE, Cumulative.isSelected() ? ULONG{PREF_CUMULATIVE} : 0);
}

// ---------------------------------------------------------------------------------------------
// Apply and Cancel.

IBase::Boolean Filters::command(ICommandEvent& event) {
  IFUNCTRACE_DEVELOP();
  switch (event.commandId()) {
    case kApply:
      Apply();
      return true;
    case kCancel:
      // Tells the image window that no run will follow, so it can take the request back.
      WinPostMsg(pRequest->hwndImage, WM_USER_FILTER_CANCELLED, 0, 0);
      dismiss(0);
      return true;
  }
  return false;
}

// The region from the rectangle the user drags on the image (image-window pixels, the border
// included); false when the dragging was cancelled or cannot be made.
bool Filters::TakeRegion() {
  // The cast gives null when the image window offers no tracking or is gone; that ends like a
  // cancelled drag. Once made, the tracker is kept for later calls.
  if (!pTracking)
    if (auto* source = dynamic_cast<FilterRegionSource*>(IWindow::windowWithHandle(pRequest->hwndImage)))
      pTracking = source->MakeFilterRegionTracker();
  TRACKINFO info{};
  if (!pTracking || !pTracking->DefineTrackingRegion(&info)) return false;
  const RECTL& r = info.rclTrack;
  pRequest->ulRegionWidth = static_cast<ULONG>(r.xRight - r.xLeft);
  pRequest->ulRegionHeight = static_cast<ULONG>(r.yTop - r.yBottom);
  // A drag that starts left of or below the window gives a negative edge, which becomes a value
  // near 2^32. With xLeft = -5 and xRight = 20 the width is 25 and the origin 2^32 - 5; the
  // filters count modulo 2^32, so the sixth column is column 0.
  pRequest->ulRegionX = static_cast<ULONG>(r.xLeft);
  pRequest->ulRegionY = static_cast<ULONG>(r.yBottom);
  return true;
}

void Filters::Apply() {
  IFUNCTRACE_DEVELOP();
  // Dismissed first, because a modal dialog blocks its owner and the user may now have to drag on
  // the image window. The object itself lives on, so its controls can still be read below.
  dismiss(0);
  pRequest->fCumulative = Cumulative.isSelected() ? 1 : 0;
  if (Selected(BUTTON_SELECT_REGION)) {
    if (!TakeRegion()) {
      WinPostMsg(pRequest->hwndImage, WM_USER_FILTER_CANCELLED, 0, 0);
      return;
    }
  } else {
    // Origin (0, 0) with the full size is what AreaFilters takes for a whole-image run, whose
    // destination starts as 255 instead of a copy of the source.
    pRequest->ulRegionWidth = pRequest->ulWidth;
    pRequest->ulRegionHeight = pRequest->ulHeight;
    pRequest->ulRegionX = pRequest->ulRegionY = 0;
  }
  if (Selected(BUTTON_SOBEL)) {
    pRequest->bOperation = OPERATION_SOBEL;
    pRequest->ulThreshold = GetThresholdSlider();
  } else if (Selected(BUTTON_MEXICAN_HAT)) {
    pRequest->bOperation = OPERATION_CONVOLUTION;
    const bool small = Selected(BUTTON_3X3);
    pRequest->plKernel = small ? kMexicanHat3 : kMexicanHat5;
    pRequest->ulKernelWidth = pRequest->ulKernelHeight = small ? 3 : 5;
    pRequest->ulShift = 0;
    pRequest->fAbsolute = 0;
  } else if (Selected(BUTTON_CONTRAST)) {
    pRequest->bOperation = OPERATION_CONTRAST;
    pRequest->ulContrast = GetContrastSlider();
  }
  if (SavePreferences.isSelected()) SetPreferences();
  // Every field of the run is set: the start event hands the request to its filter thread. At
  // Exit the thread may be gone already; the run then fails, so the image window still gets its
  // one report and gives the slot back.
  if (!hwndService || !WinPostMsg(hwndService, WM_USER_START_PROCESSING, 0, MPFROMP(pRequest)))
    WinPostMsg(pRequest->hwndImage, WM_USER_FILTER_FAILED, 0, MPFROMLONG(pRequest->ulSlot));
}
