/*
 * Plays each warning as a run of blocking beeps on the calling thread.
 */
#include "shell/services/audio_effects.h"

#include "platform/os2.h"

AudioEffects::AudioEffects(IWindow* owner) : pOwner(owner) { IFUNCTRACE_DEVELOP(); }

AudioEffects::~AudioEffects() { IFUNCTRACE_DEVELOP(); }

void AudioEffects::DefaultWarning() {
  IFUNCTRACE_DEVELOP();
  DosBeep(1000, 200);
  DosBeep(1400, 200);
  DosBeep(2000, 300);
}

void AudioEffects::ShortWarning() {
  IFUNCTRACE_DEVELOP();
  DosBeep(2000, 300);
}

void AudioEffects::ShortWarningWithPause(long ms) {
  IFUNCTRACE_DEVELOP();
  DosBeep(2000, 300);
  // The test keeps a negative length from turning into a huge unsigned sleep.
  if (ms > 0) DosSleep(static_cast<ULONG>(ms));
}
