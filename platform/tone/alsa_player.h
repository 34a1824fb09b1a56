// Tones through ALSA: a layer thread of its own plays each DosBeep as a square wave on a sound
// device, the calls queued in order. Without ALSA at build time, or without a device that
// opens, tones stay silent (DosBeep keeps its length on the clock either way). Internal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/types.h"

namespace pl::tone {

inline constexpr unsigned kSampleRate = 44100;
inline constexpr int16_t kAmplitude = 6000;  // about a fifth of full scale: a warning, not a blast

// One tone as 16-bit mono samples: `frequency` Hz for `duration` ms at `rate` samples a second,
// high for the first half of each period and low for the second.
std::vector<int16_t> SquareWave(ULONG frequency, ULONG duration, unsigned rate = kSampleRate);

bool AlsaBuiltIn();
// Starts the tone thread for `device` ("default" in X11 runs) and installs it as the player.
// The device is opened by that thread at the first tone; a failure is logged once and the
// tones stay silent. Starting again with another device makes the thread open that one from
// the next tone on.
void StartAlsaPlayer(const std::string& device = "default");
// Tones handed to the player and not yet played or dropped (tests).
size_t QueuedTones();
// The devices that would not open, in the order tried (tests).
std::vector<std::string> DeviceFailures();

}  // namespace pl::tone
