// The non-blocking player over the capture output: what it plays, when it says a tone has
// ended, stopping, and running without an output. Time passes only as the test plays the
// device and calls the player's timer handler.
#include "sound/NonBlockingPlayer.h"
#include "sound/ToneSynth.h"
#include "support/AppFixture.h"
#include "support/PlayedChars.h"

#include <utility>

namespace lerno::test {
namespace {

class Player : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    useTwelveWpmLengths();
    toneEnds.clear();
    finished.clear();
    player.emplace(sound());
    QObject::connect(&*player, &NonBlockingPlayer::toneEnded, [this](int id, std::uint32_t tick) {
      toneEnds.emplace_back(id, tick);
    });
    QObject::connect(&*player, &NonBlockingPlayer::finished, [this](int id) { finished.push_back(id); });
  }
  void TearDown() override {
    player.reset();
    AppFixture::TearDown();
  }
  // The device plays (or, without one, the clock runs) in 10 ms steps, each followed by the
  // player's timer.
  void runFor(std::uint32_t ms) {
    for (std::uint32_t t = 0; t < ms; t += 10) {
      player->feed();
      capture->playFor(10);
    }
  }
  void runUntilIdle() {
    for (int step = 0; step < 100000 && !player->idle(); ++step)
      runFor(10);
    ASSERT_TRUE(player->idle());
  }
  // Where each character of `text` ends its last tone, counting from its first sample.
  std::vector<std::size_t> toneEndsOf(const char* text) {
    std::vector<std::size_t> ends;
    std::size_t start = 0;
    for (const char* p = text; *p; ++p) {
      const auto samples = sound().renderSamples(*p);
      ends.push_back(AudibleEnd(samples) > 0 ? start + AudibleEnd(samples) : 0);
      start += samples.size();
    }
    return ends;
  }

  std::optional<NonBlockingPlayer> player;
  std::vector<std::pair<int, std::uint32_t>> toneEnds;
  std::vector<int> finished;
};

TEST_F(Player, PlaysTheCharactersBackToBackAndTimesEachToneEndByTheConverter) {
  for (const std::size_t latency : {480u, 3000u}) { // the second longer than a trailing silence
    SCOPED_TRACE(latency);
    TearDown();
    SetUp();
    capture->latencySamples = latency;
    const char* text = "PARIS 5";
    const int first = player->queue(text);
    EXPECT_TRUE(capture->output.empty()) << "nothing plays before the timer";
    runUntilIdle();
    capture->drain();
    expectPlayedExactly(capture->output, renderedText(sound(), text));

    EXPECT_EQ(finished, (std::vector<int>{first, first + 1, first + 2, first + 3, first + 4, first + 5, first + 6}));
    const auto ends = toneEndsOf(text);
    ASSERT_EQ(toneEnds.size(), 6u) << "none for the space";
    for (std::size_t i = 0, n = 0; i < ends.size(); ++i) {
      if (ends[i] == 0)
        continue;
      EXPECT_EQ(toneEnds[n].first, first + static_cast<int>(i));
      EXPECT_NEAR(toneEnds[n].second, capture->soundedAtMs(ends[i] - 1), 1.0) << text[i];
      ++n;
    }
    EXPECT_FALSE(sound().Playing);
    EXPECT_TRUE(sound().restPending());
    EXPECT_TRUE(dialogs.warnings.isEmpty());
  }
}

TEST_F(Player, PlaysATextWithLengthsOtherThanTheEngines) {
  // Wordsworth spacing at 12 and 6 words per minute, while the engine keeps 12 and 12.
  const SpeedResult lengths = WithWordSpacing(CalculateSpeed({QStringLiteral("12"), QStringLiteral("6"), 0, 0, 0, 0}),
                                              WordSpacing::Wordsworth);
  ASSERT_NE(lengths.wordGapLen, sound().WordGapLen);
  player->queue("AT ME", lengths);
  runUntilIdle();
  capture->drain();
  sound().CharGapLen = lengths.charGapLen;
  sound().WordGapLen = lengths.wordGapLen;
  expectPlayedExactly(capture->output, renderedText(sound(), "AT ME"));
}

TEST_F(Player, SaysSoWhenTheToneEndsNotOnlyWhenTheNextCharacterIsDue) {
  player->queue('T');
  std::optional<std::uint32_t> toneSignalledAt;
  QObject::connect(&*player, &NonBlockingPlayer::toneEnded, [&] { toneSignalledAt = clock.now; });
  runUntilIdle();
  ASSERT_TRUE(toneSignalledAt);
  ASSERT_EQ(toneEnds.size(), 1u);
  // Within a period or two of the end reaching the converter, with the gap still to play.
  EXPECT_LE(*toneSignalledAt, toneEnds[0].second + 2 * CaptureBackend::PeriodMs);
  EXPECT_GT(clock.now, *toneSignalledAt + 100);
}

TEST_F(Player, StopDropsWhatIsQueued) {
  // Stopped as a window would, on hearing that the first character is done.
  QObject::connect(&*player, &NonBlockingPlayer::finished, [this] { player->stop(); });
  const int first = player->queue("PARIS");
  while (finished.empty())
    runFor(10);
  EXPECT_TRUE(player->idle());
  EXPECT_FALSE(sound().Playing);
  runFor(5000);
  capture->drain();
  expectPlayedExactly(capture->output, renderedText(sound(), "P"));
  EXPECT_EQ(finished, std::vector<int>{first});
  EXPECT_EQ(toneEnds.size(), 1u);

  // The player goes on with what is queued after.
  player.emplace(sound());
  QObject::connect(&*player, &NonBlockingPlayer::finished, [this](int id) { finished.push_back(id); });
  const int next = player->queue('E');
  runUntilIdle();
  EXPECT_EQ(finished, (std::vector<int>{first, next}));
}

TEST_F(Player, ATextRunStartedDuringAnotherPracticesItemWaitsForItAndIsHeardWhole) {
  // A copy item plays; the learner starts a text run in the main window meanwhile. The item
  // is heard to its end, then the whole text, and the status line says why the text waited.
  showMainWindow();
  player->setPracticeName(QStringLiteral("Copy Practice"));
  const int first = player->queue("CQ");
  runFor(100); // C is under way
  tester().Memo1->setPlainText(QStringLiteral("PARIS"));
  tester().btnSendText->click();
  capture->drain();
  EXPECT_EQ(playedChars(*capture, sound()), QStringLiteral("CQPARIS"));
  expectPlayedExactly(capture->output, renderedText(sound(), "CQPARIS"));
  EXPECT_EQ(finished, (std::vector<int>{first, first + 1}));
  EXPECT_EQ(notices, QStringList{QStringLiteral("Waiting for Copy Practice to finish playing")});

  // Afterwards the output is free for either, in turn.
  finished.clear();
  const int next = player->queue('E');
  sound().PlayChar('T');
  runUntilIdle();
  capture->drain();
  EXPECT_EQ(playedChars(*capture, sound()), QStringLiteral("CQPARIS"
                                                          "TE"));
  EXPECT_EQ(finished, std::vector<int>{next});
  EXPECT_FALSE(sound().Playing);
}

TEST_F(Player, WithoutAnOutputCharactersTakeTheirTimeAsIfHeard) {
  // The output stops answering during the first character: one warning, and that character
  // and the rest are reported when they would have sounded.
  capture->answering = false;
  const int first = player->queue("E T");
  runUntilIdle();
  EXPECT_EQ(notices, QStringList{QStringLiteral("Error playing waveform audio: port no longer connected. Going on without sound until it is back.")});
  EXPECT_EQ(sound().WaveOutHandle, nullptr);
  EXPECT_EQ(finished, (std::vector<int>{first, first + 1, first + 2}));
  // E gave up after its length and a second; the space and T are timed from there.
  ASSERT_EQ(toneEnds.size(), 1u);
  const auto e = sound().renderSamples('E');
  const auto space = sound().renderSamples(' ');
  const auto t = sound().renderSamples('T');
  EXPECT_EQ(toneEnds[0].first, first + 2);
  const std::uint32_t stalledAt = 1000 + static_cast<std::uint32_t>(e.size() / 12) + 1000;
  EXPECT_NEAR(toneEnds[0].second, stalledAt + space.size() / 12 + AudibleEnd(t) / 12, 30.0);
  EXPECT_FALSE(sound().Playing);
}

TEST_F(Player, WithNoOutputFromTheStartTheTimingIsExact) {
  TearDown();
  audioOpenResult = 6;
  SetUp();
  dialogs.warnings.clear();
  const int first = player->queue("ET");
  runUntilIdle();
  const auto e = sound().renderSamples('E');
  const auto t = sound().renderSamples('T');
  EXPECT_EQ(toneEnds, (std::vector<std::pair<int, std::uint32_t>>{
                          {first, 1000 + static_cast<std::uint32_t>(AudibleEnd(e) / 12)},
                          {first + 1, 1000 + static_cast<std::uint32_t>(e.size() / 12 + AudibleEnd(t) / 12)}}));
  EXPECT_EQ(finished, (std::vector<int>{first, first + 1}));
  EXPECT_TRUE(capture->segments.empty());
  EXPECT_TRUE(dialogs.warnings.isEmpty());
}

} // namespace
} // namespace lerno::test
