// The "Digital Filter Options" dialog (template 1700) on one filter request: the filter and its
// parameters, the region (the entire image, or a rectangle the user drags), "cumulative", and
// the saved preferences. Made by the image window on its thread and shown modally; Apply hands
// the request to its filter thread, Cancel gives it back. The image window deletes it when it
// clears the request's entry of its table.
#pragma once

#include <memory>

#include "filters/filter_request.h"
#include "platform/iclui.h"
#include "shell/services/filter_buttons.h"

class ButtonSelectHandler;
class FontManager;
class FilterRegionTracker;
class HelpEventHandler;

// The items of the filter preferences, sent to the main window as WM_USER_SET_FILTER_PREFERENCE
// (first parameter the item, second the value) and kept in the settings object.
enum PREFERENCE_ITEM : ULONG {
  PREF_ITEM_TYPE = 0,
  PREF_ITEM_KERNEL_SIZE = 1,
  PREF_ITEM_KERNEL_VALUE = 2,  // never sent
  PREF_ITEM_THRESHOLD = 3,     // the threshold itself, 0 to 18
  PREF_ITEM_AREA = 4,
  PREF_ITEM_CUMULATIVE = 5,
};

enum FILTER_PREFERENCE : ULONG {
  PREF_SOBEL = 0,
  PREF_MEXICAN_HAT = 1,
  PREF_KERNEL_3X3 = 2,
  PREF_KERNEL_5X5 = 3,
  PREF_ENTIRE_IMAGE = 4,
  PREF_SELECT_REGION = 5,
  PREF_CUMULATIVE = 6,  // any other value of the cumulative item reads as clear
};

class Filters : public IFrameWindow, public ICommandHandler, public FilterButtons {
 public:
  explicit Filters(IMAGE_FILTER_REQUEST* request);
  ~Filters() override;

  // Registers the dialog's help when not yet done, gives it the focus and shows it modally;
  // returns once Apply or Cancel has dismissed it.
  void BringToForeground();

  void ClickButton(BUTTON_ID button, BUTTON_STATE state) override;
  void EnableOnlySobelOptions();
  void EnableOnlyMexHatOptions();
  void EnableOnlyContrastOptions();
  void DisableSobelOptions();
  void DisableMexHatOptions();
  void DisableContrastOptions();
  void DisableNNTOptions();

  // Moves the arm to the first tick whose text is the argument; no match leaves it.
  void SetThresholdSlider(const IString text);
  // The number on the tick at the arm.
  ULONG GetThresholdSlider();
  void SetContrastSlider(const IString text);
  // The number on the tick at the arm; 1 at tick 0, which has no text.
  ULONG GetContrastSlider();

  // One WM_USER_SET_FILTER_PREFERENCE per item of the current choices, to the main window.
  void SetPreferences();
  // Sets the controls from the saved preferences; true when no filter type is preferred.
  IBase::Boolean NoPreferencesDefined();
  void setupHelpHandler();

  IRadioButton& RadioButton(BUTTON_ID button) { return *pButtons[button]; }

 protected:
  Boolean command(ICommandEvent& event) override;

 private:
  void CreateRadioButtons();
  void SetUpSliders();
  void Apply();
  bool TakeRegion();
  bool Selected(BUTTON_ID button) const { return pButtons[button]->isSelected(); }
  void PostPreference(PREFERENCE_ITEM item, ULONG value);

  IMAGE_FILTER_REQUEST* pRequest;
  IGroupBox AllOptions;       // 2800
  IGroupBox KernelGroup;      // 2810, the Mexican Hat options
  IGroupBox OperationGroup;   // 2820
  IGroupBox AreaGroup;        // 2830
  IGroupBox ThresholdGroup;   // 2837, the Sobel options
  IGroupBox ContrastGroup;    // 2839, the Contrast options
  IGroupBox UserFilterGroup;  // 2840, hidden
  ISlider ThresholdSlider;    // 2836
  ISlider ContrastSlider;     // 2838
  IComboBox UserFilterList;   // 2844, hidden
  ICheckBox Cumulative;       // 2876
  ICheckBox SavePreferences;  // 2875
  IPushButton ApplyButton;    // 2880
  IPushButton CancelButton;   // 2882
  IPushButton HelpButton;     // 2884
  std::unique_ptr<IRadioButton> pButtons[9];  // by BUTTON_ID
  std::unique_ptr<ButtonSelectHandler> pSelectHandler;
  std::unique_ptr<FontManager> pFontManager;
  std::unique_ptr<FilterRegionTracker> pTracking;  // made at the first Apply with "Select Region"
  // The image window's help (the request's at construction: the request may pass to another
  // image later), which outlives the dialog.
  HelpEventHandler* pHelp;
  // The filter thread's service window, taken while the slot is freshly handed out: the thread
  // (and the window) end at Exit, and a post to an ended window is refused, not lost in memory.
  HWND hwndService;
  bool fHelpRegistered = false;
};
