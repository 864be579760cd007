// The sound engine in the window set: its record, the tone controls, and playing through
// the capture output (the same ring and wait as the sound card, on virtual time).
#include "app/WindowSet.h"
#include "conditions/LiveConditions.h"
#include "platform/Errors.h"
#include "platform/MessageLoop.h"
#include "practice/PracticeHost.h"
#include "sending/Sidetone.h"
#include "sound/ToneSynth.h"
#include "timing/SpeedCalc.h"
#include "support/AppFixture.h"
#include "support/PlayedChars.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <functional>

namespace lerno::test {
namespace {

class SoundEngine : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    useTwelveWpmLengths();
  }
  // Plays the text and returns every sample the device played after draining it.
  std::vector<std::int16_t> playAndDrain(const char* text) {
    for (const char* p = text; *p; ++p)
      sound().PlayChar(*p);
    capture->drain();
    return capture->output;
  }
  std::vector<std::int16_t> rendered(const char* text) { return renderedText(sound(), text); }
  void setRiseFallText(const QString& text) { tester().SpinEdit2->findChild<QLineEdit*>()->setText(text); }
};

TEST_F(SoundEngine, RecordAtCreation) {
  EXPECT_EQ(sound().DitLen, 1200);
  EXPECT_EQ(sound().Frequency, 800);
  EXPECT_FALSE(sound().Playing);
  EXPECT_EQ(sound().BufferSize, 128000);
  EXPECT_EQ(sound().SampleBuffer.size(), 64000u);
  EXPECT_NE(sound().WaveOutHandle, nullptr);
  const TWaveFormat& f = sound().WaveFormat;
  EXPECT_EQ(f.FormatTag, 1);
  EXPECT_EQ(f.Channels, 1);
  EXPECT_EQ(f.SamplesPerSec, 12000u);
  EXPECT_EQ(f.AvgBytesPerSec, 24000u);
  EXPECT_EQ(f.BlockAlign, 2);
  EXPECT_EQ(f.BitsPerSample, 16);
  EXPECT_TRUE(dialogs.warnings.isEmpty());
  // The table follows the harmonics box's start value of 1.
  EXPECT_EQ(sound().WaveTable[8192], 21845);
}

TEST_F(SoundEngine, ToneControlsRebuildTheTable) {
  tester().SpinEdit3->setValue(0);
  EXPECT_EQ(sound().WaveTable[8192], 32767);
  tester().CheckBox3->click();
  EXPECT_EQ(sound().WaveTable[8192], 25736);
  EXPECT_EQ(sound().WaveTable[24576], -25736);
  tester().CheckBox3->click();
  EXPECT_EQ(sound().WaveTable[8192], 32767);
}

TEST_F(SoundEngine, CharactersFollowEachOtherWithoutGaps) {
  const char* text = "PARIS AB(E";
  expectPlayedExactly(playAndDrain(text), rendered(text));
  EXPECT_EQ(playedChars(*capture, sound()), QStringLiteral("PARIS AB(E"));
  EXPECT_FALSE(sound().Playing);
  EXPECT_TRUE(dialogs.warnings.isEmpty());
}

TEST_F(SoundEngine, PlayCharReturnsOnlyAfterTheAudibleEnd) {
  std::uint64_t start = 0;
  std::uint32_t lengthMs = 0;
  for (char ch : {'A', 'E', 'T', '0'}) {
    const auto samples = sound().renderSamples(ch);
    sound().PlayChar(ch);
    const auto [atDac, read] = capture->returnedAt.back();
    EXPECT_GE(atDac, start + AudibleEnd(samples)) << ch;
    // And it does not hold on to the end: some trailing silence is still to be played.
    EXPECT_LT(read, start + samples.size()) << ch;
    start += samples.size();
    lengthMs += static_cast<std::uint32_t>(samples.size() / 12);
  }
  // The clock moves with the device: by each character's length (0.81 s for A), less the
  // silence still queued at the end.
  EXPECT_EQ(lengthMs, 810u + 405 + 605 + 2225);
  EXPECT_LE(clock.now, 1000u + lengthMs);
  EXPECT_GE(clock.now + QueuedSilence / 12, 1000u + lengthMs);
}

TEST_F(SoundEngine, ToneEndIsWhenTheLastToneReachedTheConverter) {
  // Whatever the speed, the spacing and the output's latency, the moment is that of the
  // device, not of PlayChar's return.
  struct Case {
    const char* charWpm;
    const char* overallWpm;
    double compression;
    std::size_t latency; // samples
  };
  const Case cases[] = {
      {"12", "12", 0, 480}, {"20", "10", 0, 480},  {"20", "10", 10, 480}, {"35", "35", 0, 480},
      {"12", "12", 0, 2400}, {"20", "5", 0, 1200}, {"35", "35", 0, 3000}, // longer than the trailing silence
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.charWpm) + "/" + c.overallWpm + " wpm, compression " + std::to_string(c.compression) +
                 ", latency " + std::to_string(c.latency));
    TearDown();
    SetUp();
    const SpeedResult speed = CalculateSpeed(
        {QString::fromLatin1(c.charWpm), QString::fromLatin1(c.overallWpm), c.compression, 0, 0, 0});
    sound().DitLen = speed.ditLen;
    sound().DahLen = speed.dahLen;
    sound().CharGapLen = speed.charGapLen;
    sound().WordGapLen = speed.wordGapLen;
    capture->latencySamples = c.latency;
    clock.sleepMs(500); // the device idles before the first character
    for (char ch : {'P', 'A', 'R', 'I', 'S', ' ', '5'}) {
      sound().PlayChar(ch);
      if (ch == ' ') {
        EXPECT_FALSE(sound().toneEndTick()) << "no tone";
        continue;
      }
      ASSERT_TRUE(sound().toneEndTick()) << ch;
      // The device has played the character's last tone, and nothing after it yet.
      const auto heard = capture->lastSoundSoundedAtMs();
      ASSERT_TRUE(heard);
      EXPECT_NEAR(*sound().toneEndTick(), *heard, 1.0) << ch;
      EXPECT_LE(*sound().toneEndTick(), clock.now) << ch;
    }
  }
}

TEST_F(SoundEngine, DevicePlaysSilenceWhenTheRingRunsDry) {
  // A latency longer than the trailing silence: the device reads past the end of E before
  // E has sounded, and plays silence until the next character arrives.
  sound().CharGapLen = 0;
  capture->latencySamples = 2400;
  const auto played = playAndDrain("EE");
  const auto e = sound().renderSamples('E');
  ASSERT_EQ(e[0], 0);
  ASSERT_NE(e[1], 0);
  EXPECT_TRUE(std::equal(e.begin(), e.end(), played.begin()));
  const auto secondSounds = std::find_if(played.begin() + static_cast<std::ptrdiff_t>(AudibleEnd(e)), played.end(),
                                         [](auto s) { return s != 0; });
  const std::size_t secondStart = static_cast<std::size_t>(secondSounds - played.begin()) - 1;
  EXPECT_GT(secondStart, e.size()); // silence the device filled in
  // Each E returned only once its sound had reached the converter.
  ASSERT_EQ(capture->returnedAt.size(), 2u);
  EXPECT_GE(capture->returnedAt[0].first, AudibleEnd(e));
  EXPECT_GE(capture->returnedAt[1].first, secondStart + AudibleEnd(e) - (secondStart - e.size()));
  expectPlayedExactly({played.begin() + static_cast<std::ptrdiff_t>(secondStart), played.end()}, e);
}

TEST_F(SoundEngine, LongCharacterIsPlayedWhole) {
  sound().WordGapLen = 220022; // a space with spacing compression 1
  sound().PlayChar(' ');
  sound().PlayChar('E');
  capture->drain();
  ASSERT_EQ(capture->segments.size(), 2u);
  EXPECT_EQ(capture->segments[0].size(), 220022u);
  expectPlayedExactly(capture->output, rendered(" E"));
  EXPECT_TRUE(dialogs.warnings.isEmpty());
}

TEST_F(SoundEngine, PlayNoteIsThreeSilences) {
  sound().PlayNote();
  ASSERT_EQ(capture->segments.size(), 3u);
  for (const auto& segment : capture->segments)
    EXPECT_EQ(segment, std::vector<std::int16_t>(8400, 0));
  capture->drain();
  EXPECT_EQ(clock.now, 1000u + 2100 + capture->latencySamples / 12);
  EXPECT_FALSE(sound().toneEndTick());
}

TEST_F(SoundEngine, NothingToPlayReturnsAtOnce) {
  for (char ch : {'a', '\r', '\n', '['})
    sound().PlayChar(ch);
  EXPECT_TRUE(capture->segments.empty());
  EXPECT_EQ(clock.now, 1000u);
}

TEST_F(SoundEngine, BadRiseFallTextStopsTheCharacter) {
  const std::pair<const char*, const char*> cases[] = {{"", "\"\" is an invalid float"},
                                                       {"0", "Division by zero"}};
  for (const auto& [text, message] : cases) {
    setRiseFallText(QString::fromLatin1(text));
    ASSERT_EQ(tester().SpinEdit2->text(), QString::fromLatin1(text));
    dialogs.errors.clear();
    guarded([&] { sound().PlayChar('A'); });
    EXPECT_EQ(dialogs.errors, QStringList{QString::fromLatin1(message)});
    EXPECT_TRUE(capture->segments.empty());
    EXPECT_FALSE(sound().Playing);
  }
  // A space has no tone, so it still plays; and the engine goes on once the text is good.
  sound().PlayChar(' ');
  setRiseFallText(QStringLiteral("5"));
  sound().PlayChar('E');
  EXPECT_EQ(playedChars(*capture, sound()), QStringLiteral(" E"));
}

TEST_F(SoundEngine, OutputThatStopsAnsweringIsOpenedAgainWithBackOff) {
  sound().PlayChar('E');
  capture->answering = false;
  sound().PlayChar('A');
  // Said in the status line, never in a box that would take the learner's keys.
  const QStringList oneWarning{QStringLiteral("Error playing waveform audio: port no longer connected. Going on without sound until it is back.")};
  EXPECT_EQ(notices, oneWarning);
  EXPECT_TRUE(dialogs.warnings.isEmpty());
  EXPECT_EQ(sound().WaveOutHandle, nullptr);
  EXPECT_TRUE(capture->closed);
  EXPECT_FALSE(sound().Playing);

  // Characters go on silently; the output is tried again after 1 s, then after 2 s, 4 s...
  // each try a failed open (the server still gone) or a stream that stalls again.
  struct Step {
    std::uint32_t advanceMs;
    int openResult;
    bool answering;
    int opensAfter;
  };
  const Step steps[] = {{0, 1, true, 0},    {999, 1, true, 0}, {1, 1, true, 1},  // open fails
                        {1999, 0, true, 1}, {1, 0, false, 2},                    // opens, stalls
                        {3999, 1, true, 2}, {1, 1, true, 3},                     // open fails
                        {7999, 1, true, 3}, {1, 1, true, 4},                     // 8 s at most
                        {7999, 1, true, 4}, {1, 1, true, 5}};
  const int opensBefore = capture->opens;
  for (const Step& step : steps) {
    capture->openResult = step.openResult;
    capture->answering = step.answering;
    const std::size_t playedBefore = capture->output.size();
    // The run goes on meanwhile, a character every second at least: no quiet while.
    for (std::uint32_t left = step.advanceMs;;) {
      const std::uint32_t ms = std::min(left, 1000u);
      clock.advance(ms);
      left -= ms;
      if (left == 0)
        break;
      sound().PlayChar('T');
    }
    sound().PlayChar('T');
    EXPECT_EQ(capture->opens - opensBefore, step.opensAfter) << "after " << step.advanceMs << " ms";
    EXPECT_EQ(capture->output.size(), playedBefore); // nothing sounded
    EXPECT_FALSE(sound().toneEndTick());
    EXPECT_EQ(sound().WaveOutHandle, nullptr);
  }
  EXPECT_EQ(notices, oneWarning);

  // The server is back: the next try opens a fresh stream, and the first character is
  // whole, without what the stalled stream left unplayed.
  capture->openResult = 0;
  capture->answering = true;
  clock.advance(8000);
  const std::size_t playedBefore = capture->output.size();
  const std::vector<std::int16_t> played = playAndDrain("PARIS");
  EXPECT_NE(sound().WaveOutHandle, nullptr);
  expectPlayedExactly({played.begin() + static_cast<std::ptrdiff_t>(playedBefore), played.end()}, rendered("PARIS"));
  EXPECT_EQ(notices, oneWarning);

  // A later failure is a new outage: it is reported again, and tried again after 1 s.
  capture->answering = false;
  sound().PlayChar('E');
  EXPECT_EQ(notices.size(), 2);
  capture->answering = true;
  clock.advance(1000);
  sound().PlayChar('E');
  EXPECT_NE(sound().WaveOutHandle, nullptr);
}

TEST_F(SoundEngine, ARunStartedAfterAnOutageIsHeardWholeWhateverTheBackOff) {
  QStringList statusLine;
  WindowSetHost()->beginPractice(QStringLiteral("text run"), [&](const QString& text) { statusLine << text; });
  // Outages during a run push the next try out to 8 s...
  capture->answering = false;
  for (int i = 0; i < 4; ++i) {
    sound().PlayChar('E');
    clock.advance(ReopenBackoff::LongestDelayMs / 2);
  }
  ASSERT_EQ(sound().WaveOutHandle, nullptr);
  // ...but the learner starts the next run a few seconds after the server came back: it is
  // heard whole, its first character too.
  capture->answering = true;
  clock.advance(TfrmSoundUnit::NewRunAfterMs);
  const std::size_t before = capture->output.size();
  for (char ch : {'T', 'E', 'S', 'T'})
    sound().PlayChar(ch);
  capture->drain();
  expectPlayedExactly({capture->output.begin() + static_cast<std::ptrdiff_t>(before), capture->output.end()},
                      rendered("TEST"));
  EXPECT_EQ(notices.size(), 1);
  // The status line no longer says the sound went, and no box says it came back.
  ASSERT_FALSE(statusLine.isEmpty());
  EXPECT_EQ(statusLine.last(), QStringLiteral("Sound is back."));
  WindowSetHost()->endPractice(QStringLiteral("text run"));
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.warnings, notices) << "the fault alone, in the box after the run";
}

TEST_F(SoundEngine, OutputRestsWhenIdleAndTheFirstCharacterAfterIsWhole) {
  EXPECT_TRUE(sound().restPending()); // from the start, before anything plays
  sound().PlayChar('E');
  EXPECT_TRUE(sound().restPending());
  sound().restOutput(); // the rest timer's handler, a few seconds later
  EXPECT_EQ(capture->rests, 1);
  EXPECT_EQ(capture->output.size() % CaptureBackend::PeriodSamples, 0u);

  // Started again by the next character; it and those after it follow with no gap, and
  // each returns once it has sounded, as without a rest.
  const std::size_t start = capture->output.size();
  for (char ch : {'P', 'A', 'R', 'I', 'S'})
    sound().PlayChar(ch);
  EXPECT_EQ(capture->restarts, 1);
  const auto p = sound().renderSamples('P');
  EXPECT_GE(capture->returnedAt[1].first, start + AudibleEnd(p));
  capture->drain();
  std::vector<std::int16_t> expected(capture->output.begin(), capture->output.begin() + static_cast<std::ptrdiff_t>(start));
  const auto e = rendered("E");
  ASSERT_GE(expected.size(), e.size());
  EXPECT_TRUE(std::equal(e.begin(), e.end(), expected.begin()));
  expectPlayedExactly({capture->output.begin() + static_cast<std::ptrdiff_t>(start), capture->output.end()},
                      rendered("PARIS"));
  EXPECT_TRUE(sound().restPending());
  EXPECT_TRUE(dialogs.warnings.isEmpty());
}

TEST_F(SoundEngine, TextRunGoesOnAtItsPaceThroughAnOutageAndSoundsAgainAfter) {
  showMainWindow();
  // The run's steps: the output stalls after the third character and answers again 3 s
  // after that; the text's own waits pass on the manual clock.
  static std::function<void()> step;
  setMessageLoopHooks({[] { step(); }, [] {}, nullptr});
  int steps = 0;
  std::optional<std::uint32_t> stalledAt;
  step = [&] {
    if (++steps == 3) {
      capture->answering = false;
      stalledAt = clock.now;
    }
    if (stalledAt && clock.now - *stalledAt >= 3000)
      capture->answering = true;
  };
  constexpr int Characters = 30;
  const std::uint32_t start = clock.now;
  tester().Memo1->setPlainText(QStringLiteral("e").repeated(Characters));
  tester().btnSendText->click();
  setMessageLoopHooks({});
  EXPECT_EQ(steps, Characters);
  EXPECT_EQ(notices, QStringList{QStringLiteral("Error playing waveform audio: port no longer connected. Going on without sound until it is back.")});
  // Every character took its time, heard or not (405 ms for an E)...
  EXPECT_GE(clock.now - start, Characters * 405u - 100);
  // ...so once the output was back, the rest of the text sounded.
  const QString heard = playedChars(*capture, sound());
  EXPECT_EQ(heard, QString(heard.size(), u'E'));
  EXPECT_GE(heard.size(), Characters - 3 - 3000 / 405 - 4) << "the outage and the back-off";
  EXPECT_NE(sound().WaveOutHandle, nullptr);
}

TEST_F(SoundEngine, BandSoundsOnlyWhileSomethingIsPractised) {
  ConditionSettings band;
  band.noise = band.filter = true;
  liveConditions().setSettings(band);
  showMainWindow();
  // Idle with noise ticked: silent, so the output rests.
  sound().restOutput();
  EXPECT_EQ(capture->rests, 1);

  // A text run: the noise fades in, runs on between its characters, and fades out after.
  tester().Memo1->setPlainText(QStringLiteral("e e"));
  tester().btnSendText->click();
  EXPECT_FALSE(sound().practising());
  capture->drain();
  const std::vector<std::int16_t>& run = capture->output;
  const std::size_t fade = SampleRate * 3 / 10; // samples
  ASSERT_GT(run.size(), fade);
  std::size_t silentRun = 0, longestSilentRun = 0;
  for (auto n = fade; n < run.size(); ++n) {
    silentRun = run[n] == 0 ? silentRun + 1 : 0;
    longestSilentRun = std::max(longestSilentRun, silentRun);
  }
  EXPECT_LT(longestSilentRun, 3u);
  sound().restOutput();
  EXPECT_EQ(capture->rests, 2);

  // A drill, from "Start Sending" to "Stop Lerno": woken at once, kept awake, then let rest.
  tester().StartNumEdit->setText(QStringLiteral("2"));
  tester().LernoButton->click();
  EXPECT_FALSE(sound().practising()) << "not before sending starts";
  tester().LernoSendButton->click();
  EXPECT_TRUE(sound().practising());
  EXPECT_EQ(capture->restarts, 2);
  sound().restOutput();
  EXPECT_EQ(capture->rests, 2);
  tester().LernoStopButton->click();
  EXPECT_FALSE(sound().practising());
  EXPECT_TRUE(sound().restPending());
  sound().restOutput();
  EXPECT_EQ(capture->rests, 3);
  liveConditions().setSettings(ConditionSettings{});
}

TEST_F(SoundEngine, SidetoneSoundsThroughTheOutputWhileSendingPracticeListens) {
  sound().restOutput();
  EXPECT_EQ(capture->rests, 1);
  Sidetone& tone = sound().startKeying();
  EXPECT_EQ(capture->restarts, 1) << "woken at once";
  sound().restOutput();
  EXPECT_EQ(capture->rests, 1) << "kept awake for the keys";
  std::vector<ToneEdge> edges;
  tone.onKeyed = [&](const ToneEdge& edge) { edges.push_back(edge); };

  // Held for exactly a dit at the engine's speed: the tone is the rendered E's, sample for
  // sample, from the first period after the key went down.
  tone.setKeyer(KeyerMode::Straight, 12);
  const std::size_t pressedAt = capture->output.size();
  tone.press(KeyInput::Dit);
  capture->playFor(100);
  tone.release(KeyInput::Dit);
  capture->playFor(100);
  tone.deliverEdges();
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[1].at - edges[0].at, 1200);
  const std::vector<std::int16_t> heard(capture->output.begin() + static_cast<std::ptrdiff_t>(pressedAt),
                                        capture->output.end());
  const std::vector<std::int16_t> e = sound().renderSamples('E');
  expectPlayedExactly(heard, {e.begin(), e.begin() + static_cast<std::ptrdiff_t>(heard.size())});

  sound().stopKeying();
  EXPECT_TRUE(sound().restPending());
  sound().restOutput();
  EXPECT_EQ(capture->rests, 2);

  // A key still down when practice closes: its edges are not handed to the next practice.
  sound().startKeying();
  tone.press(KeyInput::Dit);
  capture->playFor(20);
  sound().stopKeying();
  EXPECT_FALSE(tone.onKeyed);
  capture->playFor(20);
  sound().startKeying();
  std::vector<ToneEdge> next;
  tone.onKeyed = [&](const ToneEdge& edge) { next.push_back(edge); };
  sound().keyingTick();
  EXPECT_TRUE(next.empty());
  sound().stopKeying();
}

TEST_F(SoundEngine, AFaultDuringAPracticeIsNamedInItsStatusLineAndInABoxOnlyAfterIt) {
  const QString fault =
      QStringLiteral("Error playing waveform audio: port no longer connected. Going on without sound until it is back.");
  QString statusLine;
  WindowSetHost()->beginPractice(QStringLiteral("copy practice"), [&](const QString& text) { statusLine = text; });
  capture->answering = false;
  sound().PlayChar('E');
  QCoreApplication::processEvents();
  EXPECT_EQ(statusLine, fault);
  EXPECT_TRUE(dialogs.warnings.isEmpty()) << "no box takes the keys while the practice runs";
  WindowSetHost()->endPractice(QStringLiteral("copy practice"));
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.warnings, QStringList{fault});
}

TEST_F(SoundEngine, SendingPracticeKeysThroughAnOutageAndSoundsAgainAfter) {
  Sidetone& tone = sound().startKeying();
  ASSERT_TRUE(capture->lowLatency);
  std::vector<ToneEdge> edges;
  tone.onKeyed = [&](const ToneEdge& edge) { edges.push_back(edge); };
  tone.setKeyer(KeyerMode::Straight, 20);
  const auto pass = [&](std::uint32_t ms) { // the keying timer ticks meanwhile
    for (std::uint32_t t = 0; t < ms; t += 10) {
      clock.advance(10);
      sound().keyingTick();
    }
  };
  // The sound server goes away while no character plays: the output finds so itself. One
  // message, and the keys are still timed and decoded, silently.
  capture->dead = true;
  capture->answering = false;
  pass(10);
  EXPECT_EQ(notices, QStringList{QStringLiteral("Error playing waveform audio: port no longer connected. "
                                                "Going on without sound until it is back.")});
  tone.press(KeyInput::Dah);
  pass(130);
  tone.release(KeyInput::Dah);
  pass(30);
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[1].at - edges[0].at, 130 * SampleRate / 1000);

  // The server is back: the output opens again with the sidetone on it, at its low latency.
  capture->dead = false;
  capture->answering = true;
  capture->lowLatency = false;
  pass(1000);
  ASSERT_NE(sound().WaveOutHandle, nullptr);
  EXPECT_TRUE(capture->lowLatency);
  EXPECT_FALSE(capture->resting);
  const std::size_t pressedAt = capture->output.size();
  tone.press(KeyInput::Dit);
  capture->playFor(60);
  tone.release(KeyInput::Dit);
  capture->playFor(100);
  tone.deliverEdges();
  EXPECT_EQ(edges.size(), 4u);
  EXPECT_TRUE(std::any_of(capture->output.begin() + static_cast<std::ptrdiff_t>(pressedAt), capture->output.end(),
                          [](std::int16_t s) { return s != 0; }));
  EXPECT_EQ(notices.size(), 1);
  sound().stopKeying();
}

struct OpenFailure {
  int code;
  const char* text;
};

class SoundEngineOpenFailure : public AppFixture, public ::testing::WithParamInterface<OpenFailure> {
protected:
  void SetUp() override {
    audioOpenResult = GetParam().code;
    AppFixture::SetUp();
  }
};

TEST_P(SoundEngineOpenFailure, WarnsOnceThenRunsSilently) {
  EXPECT_EQ(dialogs.warnings,
            QStringList{QStringLiteral("Error opening waveform audio!\r\n") + QString::fromLatin1(GetParam().text)});
  EXPECT_EQ(sound().WaveOutHandle, nullptr);
  EXPECT_TRUE(capture->closed);
  sound().DahLen = 3600;
  sound().CharGapLen = 2400;
  for (char ch : {'A', 'B', ' ', '('})
    sound().PlayChar(ch);
  EXPECT_TRUE(capture->segments.empty());
  EXPECT_EQ(clock.now, 1000u);
  EXPECT_EQ(dialogs.warnings.size(), 1);
  // Still set up for when it would matter: the record and the table.
  EXPECT_EQ(sound().DitLen, 1200);
  EXPECT_EQ(sound().WaveTable[8192], 21845);
}

INSTANTIATE_TEST_SUITE_P(Codes, SoundEngineOpenFailure,
                         ::testing::Values(OpenFailure{6, "no device driver present"},
                                           OpenFailure{32, "unsupported wave format"},
                                           OpenFailure{4, "device already allocated"},
                                           OpenFailure{1, "unspecified error"}));

class SoundEngineWithoutOutput : public AppFixture {
protected:
  void SetUp() override {
    audioOpenResult = 6;
    AppFixture::SetUp();
  }
};

// The sidetone keys silently on the clock's time, so that sending practice still decodes.
TEST_F(SoundEngineWithoutOutput, KeysAreStillTimed) {
  Sidetone& tone = sound().startKeying();
  std::vector<ToneEdge> edges;
  tone.onKeyed = [&](const ToneEdge& edge) { edges.push_back(edge); };
  tone.setKeyer(KeyerMode::Straight, 20);
  const auto pass = [&](std::uint32_t ms) { // as the keying timer would tick meanwhile
    for (std::uint32_t t = 0; t < ms; t += 10) {
      clock.advance(10);
      sound().keyingTick();
    }
  };
  tone.press(KeyInput::Dah);
  pass(130);
  tone.release(KeyInput::Dah);
  pass(30);
  sound().stopKeying();
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[1].at - edges[0].at, 130 * SampleRate / 1000);
}

} // namespace
} // namespace lerno::test
