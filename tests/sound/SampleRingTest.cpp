// The ring between the user-interface thread and the audio callback, and the feeder that
// waits on it. Runs under ThreadSanitizer too (-DLERNO_SANITIZE=thread).
#include "sound/RingFeeder.h"
#include "sound/SampleRing.h"

#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <numeric>
#include <thread>

namespace lerno {
namespace {

std::vector<std::int16_t> ramp(std::size_t n, int from = 1) {
  std::vector<std::int16_t> v(n);
  std::iota(v.begin(), v.end(), static_cast<std::int16_t>(from));
  return v;
}

TEST(SampleRing, WrapsAroundAndFillsSilenceWhenEmpty) {
  SampleRing ring(8);
  const auto first = ramp(6);
  EXPECT_EQ(ring.write(first), 6u);
  std::vector<std::int16_t> out(4);
  EXPECT_EQ(ring.readOrSilence(out), 4u);
  EXPECT_EQ(out, (std::vector<std::int16_t>{1, 2, 3, 4}));
  // Six more fit only partly: two were left, the ring holds eight.
  EXPECT_EQ(ring.write(ramp(10, 7)), 6u);
  out.assign(10, -1);
  EXPECT_EQ(ring.readOrSilence(out), 8u);
  EXPECT_EQ(out, (std::vector<std::int16_t>{5, 6, 7, 8, 9, 10, 11, 12, 0, 0}));
  EXPECT_EQ(ring.written(), 12u);
  EXPECT_EQ(ring.read(), 12u);
}

TEST(SampleRing, ConsumerThreadReceivesEverySampleInOrder) {
  SampleRing ring(256);
  constexpr std::size_t total = 200000;
  std::vector<std::int16_t> received;
  received.reserve(total);
  std::thread consumer([&] {
    std::int16_t period[37];
    while (received.size() < total) {
      const std::size_t n = ring.readOrSilence(period);
      received.insert(received.end(), period, period + n);
      if (n == 0)
        std::this_thread::yield();
    }
  });
  std::size_t sent = 0;
  while (sent < total) {
    std::int16_t chunk[100];
    const std::size_t n = std::min<std::size_t>(100, total - sent);
    for (std::size_t k = 0; k < n; ++k)
      chunk[k] = static_cast<std::int16_t>((sent + k) % 30000);
    std::size_t done = 0;
    while (done < n) {
      done += ring.write({chunk + done, n - done});
      if (done < n)
        std::this_thread::yield();
    }
    sent += n;
  }
  consumer.join();
  for (std::size_t k = 0; k < total; ++k)
    ASSERT_EQ(received[k], static_cast<std::int16_t>(k % 30000)) << k;
}

// A device that drains `perPause` samples per pause and plays them `latency` samples later;
// `stopAfter` pauses it stops draining, as a killed sound server would; for its first
// `startAfter` pauses it does not drain yet, as a sound server waking its device.
struct FakeDevice : DrainingDevice {
  explicit FakeDevice(SampleRing& r) : ring(r) {}
  std::uint64_t samplesAtDac() override { return atDac; }
  void pause() override {
    now += 10;
    ++pauses;
    if (pauses > stopAfter || pauses <= startAfter)
      return;
    std::vector<std::int16_t> period(perPause);
    ring.readOrSilence(period);
    played.insert(played.end(), period.begin(), period.end());
    // A period reaches the converter `latency` samples of playing time after it was read.
    inFlight.push_back(ring.read());
    while (inFlight.size() * perPause > latency) {
      atDac = inFlight.front();
      inFlight.pop_front();
    }
  }
  std::uint64_t nowMs() override { return now; }

  SampleRing& ring;
  std::size_t perPause = 120;
  std::uint64_t latency = 600;
  std::uint64_t atDac = 0;
  std::uint64_t now = 0;
  int pauses = 0;
  int stopAfter = 1 << 30;
  int startAfter = 0;
  std::vector<std::int16_t> played;
  std::deque<std::uint64_t> inFlight;
};

TEST(FeedAndWait, ReturnsAfterTheAudibleEndWithSilenceStillQueued) {
  SampleRing ring(4096);
  FakeDevice device(ring);
  std::vector<std::int16_t> character(6000, 0);
  std::fill(character.begin(), character.begin() + 2000, std::int16_t{7});
  ASSERT_TRUE(FeedAndWait(ring, device, character, 2000).sounded);
  EXPECT_GE(device.atDac, 2000u);
  // No more than QueuedSilence samples of it left in the ring, and some still there.
  EXPECT_GE(ring.read(), 6000u - QueuedSilence);
  EXPECT_LT(ring.read(), 6000u);
  // Longer than the ring: fed in pieces, every sample played in order.
  const auto longOne = ramp(20000);
  ASSERT_TRUE(FeedAndWait(ring, device, longOne, longOne.size()).sounded);
  EXPECT_GE(device.atDac, 26000u);
  const std::vector<std::int16_t> tail(device.played.begin() + 6000, device.played.begin() + 26000);
  EXPECT_EQ(tail, longOne);
  // Asked to return at the tone end: back at once after it, the silence left queued.
  ASSERT_TRUE(FeedAndWait(ring, device, character, 2000, PlayUntil::ToneEnd).sounded);
  EXPECT_GE(device.atDac, 26000u + 2000);
  EXPECT_LT(device.atDac, 26000u + 2000 + device.perPause);
  EXPECT_LT(ring.read(), 32000u - QueuedSilence);
}

TEST(FeedAndWait, GivesUpOnADeviceThatStopsDraining) {
  // Never past the character's length plus one second, plus the grace of a stream that
  // has just been started.
  for (const std::uint64_t graceMs : {std::uint64_t{0}, StartGraceMs}) {
    SampleRing ring(4096);
    FakeDevice device(ring);
    device.stopAfter = 5;
    const std::vector<std::int16_t> character(12000, 1); // one second
    EXPECT_FALSE(FeedAndWait(ring, device, character, character.size(), PlayUntil::NextCharacterDue, graceMs).sounded);
    EXPECT_LE(device.now, 2000u + graceMs + 10);
    EXPECT_GE(device.now, 2000u + graceMs);
  }
}

TEST(FeedAndWait, AStreamWokenJustBeforeTheCharacterKeepsTheRestOfItsStartGrace) {
  // The band's noise woke the stream at 0; the first character follows 20 ms later, and the
  // sound server begins draining only after 2 s.
  SampleRing ring(4096);
  FakeDevice device(ring);
  device.startAfter = 200;
  device.now = 20;
  const std::vector<std::int16_t> character(2400, 1); // 0.2 s
  EXPECT_TRUE(FeedAndWait(ring, device, character, character.size(), PlayUntil::NextCharacterDue,
                          StartGraceLeftMs(0, device.now))
                  .sounded);

  struct Case {
    std::uint64_t startedAt, now, left;
  };
  for (const Case c : {Case{0, 0, StartGraceMs}, Case{1000, 1020, StartGraceMs - 20}, Case{0, StartGraceMs, 0},
                       Case{0, 60000, 0}, Case{500, 400, StartGraceMs}})
    EXPECT_EQ(StartGraceLeftMs(c.startedAt, c.now), c.left) << c.startedAt << " " << c.now;
}

TEST(SoundingMarks, TimesEachMarkInTheCallbackThatTakesTheSampleBeforeIt) {
  constexpr std::int64_t ms = 1000000;
  SoundingMarks marks;
  ASSERT_TRUE(marks.add(100));
  ASSERT_TRUE(marks.add(241));
  ASSERT_TRUE(marks.add(400));
  EXPECT_FALSE(marks.take()); // nothing played yet
  marks.onCallback(0, 120, 50 * ms);
  // Sample 99 is the hundredth of a buffer that starts sounding at 50 ms.
  const auto first = marks.take();
  ASSERT_TRUE(first && first->atNs);
  EXPECT_EQ(first->position, 100u);
  EXPECT_EQ(*first->atNs, 50 * ms + 99 * 1000000000LL / 12000);
  EXPECT_FALSE(marks.take());
  // A short callback (the ring ran dry) and then one that takes sample 240 first.
  marks.onCallback(120, 0, 60 * ms);
  EXPECT_FALSE(marks.take());
  marks.onCallback(240, 120, 90 * ms);
  EXPECT_EQ(marks.soundedAt(241), 90 * ms);
  // A mark the ring dropped unplayed (the output was opened again) is never timed.
  marks.onCallback(500, 0, 200 * ms);
  const auto dropped = marks.take();
  ASSERT_TRUE(dropped);
  EXPECT_EQ(dropped->position, 400u);
  EXPECT_FALSE(dropped->atNs);
  // Room for Capacity marks waiting at once, then none until one is taken.
  for (std::size_t n = 0; n < SoundingMarks::Capacity; ++n)
    ASSERT_TRUE(marks.add(1000 + n));
  EXPECT_FALSE(marks.add(5000));
  marks.onCallback(1000, 1, 300 * ms);
  EXPECT_EQ(marks.soundedAt(1001), 300 * ms) << "the first sample of a buffer";
  EXPECT_TRUE(marks.add(5000));
}

TEST(SoundingMarks, AudioThreadTimesMarksWhileTheProducerAddsThem) {
  // For ThreadSanitizer: marks added and taken on one thread, timed on another.
  SampleRing ring(1024);
  SoundingMarks marks;
  constexpr std::uint64_t Characters = 300, Length = 50;
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::int16_t period[64];
    std::int64_t atNs = 0;
    while (!done.load()) {
      const std::uint64_t begin = ring.read();
      marks.onCallback(begin, ring.readOrSilence(period), atNs);
      atNs += 1000;
    }
  });
  std::uint64_t timed = 0;
  const std::vector<std::int16_t> character(Length, 1);
  for (std::uint64_t c = 1; c <= Characters; ++c) {
    ASSERT_TRUE(marks.add(c * Length));
    for (std::size_t fed = 0; fed < Length;)
      fed += ring.write(std::span(character).subspan(fed));
    while (!marks.soundedAt(c * Length))
      std::this_thread::yield();
    ++timed;
  }
  done.store(true);
  audio.join();
  EXPECT_EQ(timed, Characters);
}

TEST(FittedLatency, GrowsOnlyAsFarAsTheTrailingSilenceAllows) {
  struct Case {
    double wanted;
    std::size_t trailingSilence; // samples
    double expected;             // seconds
  };
  const Case cases[] = {
      {0.05, 3600, 0.05},   // 12 wpm, no underflow: the shortest
      {0.1, 3600, 0.1},     // 12 wpm: 300 ms of silence after a letter has room for 100 ms
      {0.4, 3600, 0.27},    // ... but not for 400
      {0.1, 1233, 0.07275}, // 35 wpm: 103 ms of silence, 30 ms of it kept for the next letter
      {0.1, 600, 0.05},     // never below the shortest
  };
  for (const Case& c : cases)
    EXPECT_NEAR(FittedLatency(c.wanted, 0.05, c.trailingSilence), c.expected, 1e-9)
        << c.wanted << " " << c.trailingSilence;
}

} // namespace
} // namespace lerno

namespace lerno {
namespace {

TEST(DacAnchor, CountsSamplesAsTheySoundAndSurvivesADryRing) {
  constexpr std::int64_t ms = 1000000;
  DacAnchor dac;
  EXPECT_EQ(dac.samplesAtDac(0), 0u);
  // 120 ring samples whose buffer reaches the converter at 50 ms: one sample per 1/12 ms.
  dac.onCallback(120, 120, 50 * ms);
  const std::pair<std::int64_t, std::uint64_t> cases[] = {
      {0, 0}, {49 * ms, 0}, {50 * ms, 1}, {55 * ms, 61}, {59 * ms, 109}, {60 * ms, 120}, {900 * ms, 120}};
  for (const auto& [now, expected] : cases)
    EXPECT_EQ(dac.samplesAtDac(now), expected) << now / ms << " ms";
  // The ring ran dry: later callbacks play silence and must not hold the count back.
  dac.onCallback(120, 0, 70 * ms);
  dac.onCallback(120, 0, 80 * ms);
  EXPECT_EQ(dac.samplesAtDac(75 * ms), 120u);
  // Samples written after the gap count from their own buffer's time.
  dac.onCallback(180, 60, 100 * ms);
  EXPECT_EQ(dac.samplesAtDac(99 * ms), 120u);
  EXPECT_EQ(dac.samplesAtDac(101 * ms), 133u); // 13 of the new buffer
  EXPECT_EQ(dac.samplesAtDac(105 * ms), 180u);
}

} // namespace
} // namespace lerno
