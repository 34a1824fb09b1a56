// Tones: DosBeep blocks the caller for the tone's length on the layer's clock; every call is
// recorded; with a sound device in an X11 run it is also played.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/base/types.h"

namespace pl::tone {

struct ToneRecord {
  TID tid;
  int64_t start;  // clock ms
  ULONG frequency;
  ULONG duration;
};

std::vector<ToneRecord> Tones();
void ClearTones();
// Installed by a backend that can play sound: called (without blocking) for each tone.
void SetPlayer(void (*play)(ULONG frequency, ULONG duration));

}  // namespace pl::tone
