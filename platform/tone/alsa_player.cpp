#include "platform/tone/alsa_player.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/diag/log.h"
#include "platform/tone/tone.h"

#ifdef PL_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

namespace pl::tone {

std::vector<int16_t> SquareWave(ULONG frequency, ULONG duration, unsigned rate) {
  const uint64_t count = uint64_t(rate) * duration / 1000;
  std::vector<int16_t> samples(static_cast<size_t>(count));
  if (frequency == 0) return samples;
  for (uint64_t i = 0; i < count; ++i) {
    // The phase in half periods: (i * 2 * f / rate), even is high.
    const uint64_t half = i * 2 * frequency / rate;
    samples[static_cast<size_t>(i)] = (half % 2 == 0) ? kAmplitude : static_cast<int16_t>(-kAmplitude);
  }
  return samples;
}

#ifdef PL_HAVE_ALSA

namespace {

struct Player {
  std::mutex mutex;
  std::condition_variable cv;
  std::deque<std::pair<ULONG, ULONG>> tones;
  std::string device;
  unsigned generation = 0;  // raised when the device changes: the thread opens it afresh
  std::vector<std::string> failures;  // devices that did not open, in order
  std::unique_ptr<std::thread> thread;
};

Player& P() {
  static auto* p = new Player;  // never destroyed: the thread lives until the process ends
  return *p;
}

// Writes the samples whole; an underrun is recovered from once per write.
void Play(snd_pcm_t* pcm, const std::vector<int16_t>& samples) {
  size_t done = 0;
  while (done < samples.size()) {
    snd_pcm_sframes_t n = snd_pcm_writei(pcm, samples.data() + done, samples.size() - done);
    if (n < 0) n = snd_pcm_recover(pcm, static_cast<int>(n), 1);
    if (n < 0) return;
    done += static_cast<size_t>(n);
  }
}

// ALSA's own messages would go to the program's stderr; the layer logs what matters itself.
void Quiet(const char*, int, const char*, int, const char*, ...) {}

void ToneThread() {
  snd_lib_error_set_handler(Quiet);
  snd_pcm_t* pcm = nullptr;
  unsigned generation = 0;
  bool failed = false;
  for (;;) {
    std::pair<ULONG, ULONG> tone;
    std::string device;
    {
      std::unique_lock<std::mutex> lock(P().mutex);
      P().cv.wait(lock, [] { return !P().tones.empty(); });
      tone = P().tones.front();
      if (P().generation != generation) {
        generation = P().generation;
        if (pcm) snd_pcm_close(pcm);
        pcm = nullptr;
        failed = false;
      }
      device = P().device;
    }
    if (!pcm && !failed) {
      // Opened without blocking, so a busy device never stalls the queue; played blocking.
      int rc = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
      if (rc == 0) rc = snd_pcm_nonblock(pcm, 0);
      if (rc == 0)
        rc = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate, 1, 50000);
      if (rc != 0) {
        pl::log::Write("tones: the sound device \"%s\" cannot be used (%s); tones stay silent", device.c_str(),
                       snd_strerror(rc));
        if (pcm) snd_pcm_close(pcm);
        pcm = nullptr;
        failed = true;
        std::lock_guard<std::mutex> lock(P().mutex);
        P().failures.push_back(device);
      }
    }
    if (pcm) Play(pcm, SquareWave(tone.first, tone.second));
    bool drained;
    {
      std::lock_guard<std::mutex> lock(P().mutex);
      P().tones.pop_front();
      drained = P().tones.empty();
    }
    // At the end of a sequence the last samples are let out, and the device readied again.
    if (pcm && drained) {
      snd_pcm_drain(pcm);
      snd_pcm_prepare(pcm);
    }
  }
}

void Enqueue(ULONG frequency, ULONG duration) {
  std::lock_guard<std::mutex> lock(P().mutex);
  P().tones.emplace_back(frequency, duration);
  P().cv.notify_one();
}

}  // namespace

bool AlsaBuiltIn() { return true; }

void StartAlsaPlayer(const std::string& device) {
  {
    std::lock_guard<std::mutex> lock(P().mutex);
    if (P().device != device || !P().thread) P().generation++;
    P().device = device;
    if (!P().thread) {  // one tone thread for the process
      P().thread = std::make_unique<std::thread>(ToneThread);
      P().thread->detach();
    }
  }
  SetPlayer(Enqueue);
}

std::vector<std::string> DeviceFailures() {
  std::lock_guard<std::mutex> lock(P().mutex);
  return P().failures;
}

size_t QueuedTones() {
  std::lock_guard<std::mutex> lock(P().mutex);
  return P().tones.size();
}

#else

bool AlsaBuiltIn() { return false; }
void StartAlsaPlayer(const std::string&) {}
size_t QueuedTones() { return 0; }
std::vector<std::string> DeviceFailures() { return {}; }

#endif

}  // namespace pl::tone
