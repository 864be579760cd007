#include "export/ExportFixture.h"
#include "review/ReviewAudio.h"
#include "sound/AudioFormat.h"
#include "speech/SpeechAudio.h"
#include "speech/SpeechSynth.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lerno::review {
namespace {

// The stretches of sound in `samples`, apart where at least `gap` samples are silent.
struct Run {
  std::size_t begin, end;
};
std::vector<Run> soundRuns(const std::vector<std::int16_t>& samples, std::size_t gap) {
  std::vector<Run> runs;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) < 300) // quieter than this is silence, for a tone and a voice
      continue;
    if (runs.empty() || i - runs.back().end > gap)
      runs.push_back({i, i + 1});
    runs.back().end = i + 1;
  }
  return runs;
}

TEST(ReviewAudioFile, HoldsEachCharacterInMorseThenSilenceThenItsSpokenName) {
  const QDate today(2026, 12, 17);
  CharacterMemory k, m;
  k.character = QLatin1Char('k');
  k.clean.memory = MemoryState{2, 5};
  k.clean.lastReview = today.addDays(-20);
  m = k;
  m.character = QLatin1Char('m');
  m.clean.lastReview = today.addDays(-5);
  const std::vector memories{m, k};
  const auto parts = planReviewAudio({memories, today, QStringLiteral("km")});

  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("review.wav"));
  speech::SpeechSynth synth(QStringLiteral("en_GB"));
  QSignalSpy settled(&synth, &speech::SpeechSynth::settled);
  synth.prepare(QStringLiteral("km"));
  ASSERT_TRUE(settled.wait(10000));
  ListeningSettings listening; // 12 words per minute: a dit is 1200 samples
  const auto written = ExportReviewAudio(parts, path, listening, [&](QChar c) { return synth.made(c); });
  ASSERT_EQ(written.outcome.status, ExportOutcome::Done) << written.outcome.message.toStdString();
  EXPECT_TRUE(written.unspoken.isEmpty());

  const auto samples = readAudioFile(path);
  // Morse keeps its silences under three dits; speech pauses briefly between words.
  const auto runs = soundRuns(samples, SampleRate / 2);
  ASSERT_EQ(runs.size(), 4u);
  const std::size_t dit = 1200;
  // k (lowest recall) first: dah dit dah, nine dits from its first rise to its last fall.
  EXPECT_NEAR(double(runs[0].end - runs[0].begin), 9.0 * dit, 0.2 * dit);
  EXPECT_NEAR(double(runs[2].end - runs[2].begin), 7.0 * dit, 0.2 * dit); // m: dah dah
  for (const std::size_t name : {1u, 3u}) {
    const double seconds = double(runs[name].end - runs[name].begin) / SampleRate;
    EXPECT_GT(seconds, 0.15) << name;
    EXPECT_LT(seconds, 1.5) << name;
    // The pause before the name gives time to name it first.
    EXPECT_GE(runs[name].begin - runs[name - 1].end, std::size_t(NamePause)) << name;
  }
  EXPECT_GE(runs[2].begin - runs[1].end, std::size_t(NextCharacterPause));
  // What is said after k is k's name (its shape: the level is the tone's), as loud as the tones.
  const auto run = [&](std::size_t i) {
    return std::span(samples).subspan(runs[i].begin, runs[i].end - runs[i].begin);
  };
  const auto spoken = synth.made(QLatin1Char('k'));
  const auto heard = soundRuns(spoken, SampleRate / 2);
  ASSERT_EQ(heard.size(), 1u);
  // Louder, the name's quiet start counts as sound sooner: the best of nearby alignments.
  const auto correlation = [&](std::ptrdiff_t shift) {
    double both = 0, name = 0, file = 0;
    for (std::size_t i = heard[0].begin; i < heard[0].end; i += 2) {
      const double a = spoken[i], b = samples[std::size_t(std::ptrdiff_t(runs[1].begin + i - heard[0].begin) + shift)];
      both += a * b;
      name += a * a;
      file += b * b;
    }
    return both / std::sqrt(name * file);
  };
  double best = -1;
  for (std::ptrdiff_t shift = 0; shift < 2400; ++shift)
    best = std::max(best, correlation(shift));
  EXPECT_GT(best, 0.9);
  for (const std::size_t n : {1u, 3u})
    EXPECT_NEAR(20 * std::log10(speech::activeRms(run(n)) / speech::activeRms(run(n - 1))), 0, 1.0)
        << "the name is as loud as its character (dB)";
}

// A name the synthesiser could not make is left out, its pause kept, and named in the outcome.
TEST(ReviewAudioFile, IsWrittenWithoutTheNamesNotMade) {
  const std::vector<ReviewAudioPart> parts = {{ReviewAudioPart::Morse, QLatin1Char('e'), 0},
                                              {ReviewAudioPart::Name, QLatin1Char('e'), 0},
                                              {ReviewAudioPart::Morse, QLatin1Char('t'), 0},
                                              {ReviewAudioPart::Name, QLatin1Char('t'), 0}};
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("review.wav"));
  const std::vector<std::int16_t> word(2400, 3000);
  const auto written = ExportReviewAudio(parts, path, {}, [&](QChar c) {
    return c == QLatin1Char('t') ? word : std::vector<std::int16_t>();
  });
  ASSERT_EQ(written.outcome.status, ExportOutcome::Done);
  EXPECT_EQ(written.unspoken, QStringLiteral("e"));
  EXPECT_EQ(soundRuns(readAudioFile(path), SampleRate / 10).size(), 3u) << "e, t and t's name";
}

} // namespace
} // namespace lerno::review
