// The program's warning tones. Each tone blocks the calling thread for its length.
#pragma once

#include "platform/iclui.h"

class AudioEffects : public IObjectWindow {
 public:
  explicit AudioEffects(IWindow* owner);
  ~AudioEffects() override;

  void DefaultWarning();              // 1000 Hz 200 ms, 1400 Hz 200 ms, 2000 Hz 300 ms
  void ShortWarning();                // 2000 Hz 300 ms
  void ShortWarningWithPause(long ms);  // the short warning, then a sleep of ms

 private:
  IWindow* pOwner;
};
