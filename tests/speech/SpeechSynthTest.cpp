#include "sound/AudioFormat.h"
#include "speech/SpeechSynth.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace lerno::speech {
namespace {

// Samples from the first to the last clearly audible one, in seconds.
double audibleSeconds(const std::vector<std::int16_t>& s) {
  const auto loud = [](std::int16_t v) { return std::abs(v) > 1000; };
  const auto first = std::find_if(s.begin(), s.end(), loud);
  const auto last = std::find_if(s.rbegin(), s.rend(), loud);
  if (first == s.end())
    return 0;
  return double(std::distance(first, last.base())) / SampleRate;
}

TEST(SpeechSynth, SpeaksNamesTheSameEveryTime) {
  SpeechSynth synth(QStringLiteral("en_GB"));
  ASSERT_EQ(synth.voice(), QStringLiteral("en-gb")) << synth.error().toStdString();
  // espeak-ng alone would make the second utterance a few samples different.
  const auto first = synth.speakName(QLatin1Char('.'));
  const auto seven = synth.speakName(QLatin1Char('7'));
  const auto again = synth.speakName(QLatin1Char('.'));
  EXPECT_EQ(first, again);
  EXPECT_NE(first, seven);
  // "full stop" and "seven": words, not a click nor a sentence.
  for (const auto* spoken : {&first, &seven}) {
    EXPECT_GT(audibleSeconds(*spoken), 0.25);
    EXPECT_LT(audibleSeconds(*spoken), 1.5);
  }
  // The longer name takes longer to say.
  EXPECT_GT(audibleSeconds(synth.speakName(QLatin1Char('?'))), audibleSeconds(synth.speakName(QLatin1Char('e'))));
}

TEST(SpeechSynth, SpeaksInTheSystemsLanguageOrElseInEnglish) {
  EXPECT_EQ(SpeechSynth(QStringLiteral("de_DE")).voice(), QStringLiteral("de"));
  SpeechSynth unknown(QStringLiteral("xx_YY"));
  EXPECT_EQ(unknown.voice(), QStringLiteral("en"));
  EXPECT_GT(audibleSeconds(unknown.speakName(QLatin1Char('k'))), 0.1);
  // German says "Punkt", not "full stop": another word, another sound.
  EXPECT_NE(SpeechSynth(QStringLiteral("de_DE")).speakName(QLatin1Char('.')),
            SpeechSynth(QStringLiteral("en_GB")).speakName(QLatin1Char('.')));
}

TEST(SpeechSynth, SaysWhyWhenTheVoicesAreMissing) {
  QTemporaryDir empty;
  const QByteArray previous = qgetenv("ESPEAK_DATA_PATH");
  qputenv("ESPEAK_DATA_PATH", empty.path().toLocal8Bit());
  SpeechSynth synth(QStringLiteral("en_GB"));
  if (previous.isNull())
    qunsetenv("ESPEAK_DATA_PATH");
  else
    qputenv("ESPEAK_DATA_PATH", previous);
  EXPECT_TRUE(synth.voice().isEmpty());
  EXPECT_EQ(synth.error(), QStringLiteral("espeak-ng's voices were not found"));
  EXPECT_TRUE(synth.speakName(QLatin1Char('a')).empty());
}

} // namespace
} // namespace lerno::speech
