#include "export/ExportFixture.h"
#include "review/ReviewAudio.h"
#include "sound/AudioFormat.h"
#include "speech/SpeechSynth.h"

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
  ListeningSettings listening; // 12 words per minute: a dit is 1200 samples
  const auto outcome = ExportReviewAudio(parts, path, listening, [&](QChar c) { return synth.speakName(c); });
  ASSERT_EQ(outcome.status, ExportOutcome::Done) << outcome.message.toStdString();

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
  // What is said after k is k's name.
  const auto spoken = synth.speakName(QLatin1Char('k'));
  const auto heard = soundRuns(spoken, SampleRate / 2);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_TRUE(std::equal(spoken.begin() + std::ptrdiff_t(heard[0].begin), spoken.begin() + std::ptrdiff_t(heard[0].end),
                         samples.begin() + std::ptrdiff_t(runs[1].begin)));
}

} // namespace
} // namespace lerno::review
