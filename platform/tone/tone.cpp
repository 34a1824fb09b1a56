/*
 * Keeps a process-wide record of beeps and passes each one to an optional player, with one mutex
 * over both the list and the player pointer, while the calling thread sleeps for the tone's
 * duration.
 */
#include "platform/tone/tone.h"

#include <mutex>

#include "platform/clock/clock.h"
#include "platform/thread/kernel.h"
#include "platform/thread/pmdos.h"

namespace pl::tone {

namespace {
std::mutex g_mutex;
std::vector<ToneRecord>& Records() {
  // Allocated once and never freed, so it stays usable while other static objects are destroyed at
  // exit.
  static auto* r = new std::vector<ToneRecord>;
  return *r;
}
void (*g_player)(ULONG, ULONG) = nullptr;
}  // namespace

std::vector<ToneRecord> Tones() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return Records();
}

void ClearTones() {
  std::lock_guard<std::mutex> lock(g_mutex);
  Records().clear();
}

void SetPlayer(void (*play)(ULONG, ULONG)) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_player = play;
}

}  // namespace pl::tone

APIRET DosBeep(ULONG frequency, ULONG duration) {
  if (frequency < 37 || frequency > 32767) return ERROR_INVALID_FREQUENCY;
  void (*player)(ULONG, ULONG) = nullptr;
  {
    std::lock_guard<std::mutex> lock(pl::tone::g_mutex);
    auto* t = pl::kernel::CurrentRaw();
    pl::tone::Records().push_back({t ? t->tid : 0, pl::clock::Now(), frequency, duration});
    // Copied under the lock but called after its release, so a player may call Tones() or
    // SetPlayer() without deadlocking.
    player = pl::tone::g_player;
  }
  if (player) player(frequency, duration);
  DosSleep(duration);  // the caller is busy for the whole tone
  return NO_ERROR;
}
