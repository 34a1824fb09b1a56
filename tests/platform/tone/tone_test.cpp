// Tones: DosBeep's checks, its length on the clock and its record; the player is handed each
// tone without waiting; the square wave ALSA plays; a sound device that does not open.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/os2.h"
#include "platform/tone/alsa_player.h"
#include "platform/tone/tone.h"
#include "support/session.h"

namespace {

TEST(SquareWave, HalfPeriodsHighThenLow) {
  struct Row {
    ULONG frequency, duration;
    unsigned rate;
    size_t samples;
    size_t changes;  // floor((samples - 1) * 2f / rate): one per half period begun
  };
  static const Row rows[] = {
      {1000, 200, 44100, 8820, 399},   // DefaultWarning's first tone
      {2000, 300, 44100, 13230, 1199}, // ShortWarning
      {600, 5, 44100, 220, 5},         // the mosaic's tick
      {2, 1000, 8, 8, 3},              // two periods of four samples: + + - - + + - -
      {440, 0, 44100, 0, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.frequency << " Hz " << row.duration << " ms");
    auto s = pl::tone::SquareWave(row.frequency, row.duration, row.rate);
    ASSERT_EQ(s.size(), row.samples);
    if (s.empty()) continue;
    EXPECT_EQ(s[0], pl::tone::kAmplitude);
    size_t changes = 0;
    for (size_t i = 1; i < s.size(); ++i) {
      EXPECT_EQ(std::abs(s[i]), pl::tone::kAmplitude);
      changes += s[i] != s[i - 1];
    }
    EXPECT_EQ(changes, row.changes);
  }
}

struct Played {
  std::mutex mutex;
  std::vector<std::pair<ULONG, ULONG>> tones;
};
Played& P() {
  static Played p;
  return p;
}
void RecordingPlayer(ULONG f, ULONG d) {
  std::lock_guard<std::mutex> lock(P().mutex);
  P().tones.emplace_back(f, d);
}

TEST(DosBeep, ChecksTheFrequencyAndBlocksForTheLength) {
  struct Row {
    ULONG frequency, duration;
    APIRET rc;
    int64_t busy;
  };
  static const Row rows[] = {
      {36, 100, ERROR_INVALID_FREQUENCY, 0},
      {37, 100, NO_ERROR, 100},
      {32767, 250, NO_ERROR, 250},
      {32768, 100, ERROR_INVALID_FREQUENCY, 0},
      {1000, 0, NO_ERROR, 0},
  };
  std::vector<std::pair<APIRET, int64_t>> got;
  {
    std::lock_guard<std::mutex> lock(P().mutex);
    P().tones.clear();
  }
  pl::tone::SetPlayer(RecordingPlayer);
  auto d = test::StartSession([&] {
    for (const Row& row : rows) {
      int64_t before = pl::clock::Now();
      APIRET rc = DosBeep(row.frequency, row.duration);
      got.emplace_back(rc, pl::clock::Now() - before);
    }
    return 0;
  });
  d->WaitForExit();
  pl::tone::SetPlayer(nullptr);
  std::vector<std::pair<ULONG, ULONG>> expectedTones;
  ASSERT_EQ(got.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].frequency);
    EXPECT_EQ(got[i].first, rows[i].rc);
    EXPECT_EQ(got[i].second, rows[i].busy);
    if (rows[i].rc == NO_ERROR) expectedTones.emplace_back(rows[i].frequency, rows[i].duration);
  }
  std::vector<std::pair<ULONG, ULONG>> recorded;
  for (const auto& t : d->Tones()) recorded.emplace_back(t.frequency, t.duration);
  EXPECT_EQ(recorded, expectedTones);
  std::lock_guard<std::mutex> lock(P().mutex);
  EXPECT_EQ(P().tones, expectedTones);  // the player got each tone, in order
}

// Waits (in real time: the tone thread is the layer's own) until the player has taken every tone.
bool Drained() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (pl::tone::QueuedTones() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return pl::tone::QueuedTones() == 0;
}

TEST(AlsaPlayer, PlaysOnADeviceAndStaysSilentWhenNoneOpens) {
  if (!pl::tone::AlsaBuiltIn()) GTEST_SKIP() << "built without ALSA";
  struct Row {
    const char* device;
    bool opens;
  };
  // ALSA's "null" device takes samples like a sound card and plays them nowhere.
  static const Row rows[] = {{"taveno_no_such_device", false}, {"null", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.device);
    const size_t failuresBefore = pl::tone::DeviceFailures().size();
    std::atomic<int64_t> busy{-1};
    pl::tone::StartAlsaPlayer(row.device);
    auto d = test::StartSession([&] {
      int64_t before = pl::clock::Now();
      DosBeep(1000, 200);
      DosBeep(1400, 200);
      DosBeep(2000, 300);
      busy = pl::clock::Now() - before;
      return 0;
    });
    d->WaitForExit();
    EXPECT_EQ(busy.load(), 700);  // the lengths on the clock, sound or not
    EXPECT_EQ(d->Tones().size(), 3u);
    EXPECT_TRUE(Drained());
    auto failures = pl::tone::DeviceFailures();
    EXPECT_EQ(failures.size() - failuresBefore, row.opens ? 0u : 1u);  // tried once, not once per tone
    if (!row.opens) {
      EXPECT_EQ(failures.back(), row.device);
    }
  }
  pl::tone::SetPlayer(nullptr);
}

}  // namespace
