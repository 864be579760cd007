// The synthesiser program run for each name, through the event loop: the real espeak-ng, and
// stand-ins that stop, fail or write nonsense.
#include "sound/AudioFormat.h"
#include "speech/SpeechSynth.h"
#include "support/StandInSpeech.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace lerno::speech {
namespace {

using test::StandInSpeech;

// Samples from the first to the last clearly audible one, in seconds.
double audibleSeconds(const std::vector<std::int16_t>& s) {
  const auto loud = [](std::int16_t v) { return std::abs(v) > 1000; };
  const auto first = std::find_if(s.begin(), s.end(), loud);
  const auto last = std::find_if(s.rbegin(), s.rend(), loud);
  if (first == s.end())
    return 0;
  return double(std::distance(first, last.base())) / SampleRate;
}

// Asks for the names and lets the event loop run until each is made or has failed.
void makeNames(SpeechSynth& synth, const QString& characters) {
  QSignalSpy settled(&synth, &SpeechSynth::settled);
  synth.prepare(characters);
  while (synth.busy())
    ASSERT_TRUE(settled.wait(10000)) << "the synthesiser has its time limit: this is a safety net";
}

// The name as made by a synthesiser of its own: a fresh start.
std::vector<std::int16_t> spokenAlone(const char* locale, QChar character) {
  SpeechSynth synth{QString::fromLatin1(locale)};
  makeNames(synth, QString(character));
  return synth.made(character);
}

TEST(SpeechSynth, SpeaksNamesTheSameEveryTime) {
  SpeechSynth synth(QStringLiteral("en_GB"));
  ASSERT_EQ(synth.voice(), QStringLiteral("en-gb")) << synth.error().toStdString();
  EXPECT_TRUE(synth.name(QLatin1Char('.')).empty()) << "made in the background, never waited for";
  makeNames(synth, QStringLiteral(".7?e"));
  ASSERT_TRUE(synth.error().isEmpty()) << synth.error().toStdString();
  const auto first = synth.name(QLatin1Char('.'));
  const auto seven = synth.name(QLatin1Char('7'));
  // espeak-ng alone would make an utterance after another a few samples different.
  EXPECT_EQ(first, spokenAlone("en_GB", QLatin1Char('.')));
  EXPECT_NE(first, seven);
  // "full stop" and "seven": words, not a click nor a sentence.
  for (const auto* spoken : {&first, &seven}) {
    EXPECT_GT(audibleSeconds(*spoken), 0.25);
    EXPECT_LT(audibleSeconds(*spoken), 1.5);
  }
  // The longer name takes longer to say.
  EXPECT_GT(audibleSeconds(synth.name(QLatin1Char('?'))), audibleSeconds(synth.name(QLatin1Char('e'))));
}

TEST(SpeechSynth, SpeaksInTheSystemsLanguageOrElseInEnglish) {
  EXPECT_EQ(SpeechSynth(QStringLiteral("de_DE")).voice(), QStringLiteral("de"));
  EXPECT_EQ(SpeechSynth(QStringLiteral("xx_YY")).voice(), QStringLiteral("en"));
  EXPECT_GT(audibleSeconds(spokenAlone("xx_YY", QLatin1Char('k'))), 0.1);
  // German says "Punkt", not "full stop": another word, another sound.
  EXPECT_NE(spokenAlone("de_DE", QLatin1Char('.')), spokenAlone("en_GB", QLatin1Char('.')));
}

TEST(SpeechSynth, SaysOnceWhyWhenTheVoicesAreMissing) {
  QTemporaryDir empty;
  const QByteArray previous = qgetenv("ESPEAK_DATA_PATH");
  qputenv("ESPEAK_DATA_PATH", empty.path().toLocal8Bit());
  SpeechSynth synth(QStringLiteral("en_GB"));
  if (previous.isNull())
    qunsetenv("ESPEAK_DATA_PATH");
  else
    qputenv("ESPEAK_DATA_PATH", previous);
  QSignalSpy problems(&synth, &SpeechSynth::problem);
  EXPECT_TRUE(synth.voice().isEmpty());
  EXPECT_TRUE(synth.name(QLatin1Char('a')).empty());
  EXPECT_TRUE(synth.name(QLatin1Char('b')).empty());
  EXPECT_FALSE(synth.busy());
  ASSERT_EQ(problems.size(), 1);
  EXPECT_EQ(problems[0][0].toString(), QStringLiteral("espeak-ng's voices were not found"));
}

// A stopped synthesiser holds nothing up: the name is not waited for, and at the time limit
// the process is killed, the names waiting fail with it, and the reason is given once.
TEST(SpeechSynth, GivesUpOnASynthesiserThatNeverAnswers) {
  const StandInSpeech stopped(test::StoppedSpeech);
  SpeechSynth synth(QStringLiteral("en_GB"));
  synth.setProgram(stopped.path());
  QSignalSpy problems(&synth, &SpeechSynth::problem);
  QSignalSpy failed(&synth, &SpeechSynth::nameFailed);
  EXPECT_TRUE(synth.name(QLatin1Char('k')).empty());
  synth.prepare(QStringLiteral("km"));
  ASSERT_TRUE(synth.busy());
  EXPECT_TRUE(synth.timeLimit().isActive());
  synth.timeUp();
  EXPECT_FALSE(synth.busy());
  EXPECT_FALSE(synth.timeLimit().isActive());
  ASSERT_EQ(failed.size(), 2);
  EXPECT_EQ(failed[0][0].value<QChar>(), QLatin1Char('k'));
  EXPECT_EQ(failed[1][0].value<QChar>(), QLatin1Char('m'));
  const QString why = QStringLiteral("the speech synthesiser did not answer within 5 s");
  EXPECT_EQ(failed[0][1].toString(), why);
  // Asked again later, it is tried again, and the same reason is not told twice.
  EXPECT_TRUE(synth.name(QLatin1Char('k')).empty());
  ASSERT_TRUE(synth.busy());
  synth.timeUp();
  ASSERT_EQ(problems.size(), 1);
  EXPECT_EQ(problems[0][0].toString(), why);
  EXPECT_EQ(synth.error(), why);
}

TEST(SpeechSynth, SaysWhyASynthesiserFailed) {
  const StandInSpeech failing(test::FailingSpeech);
  const StandInSpeech nonsense("echo 'not a sound'\n");
  const StandInSpeech cut("printf 'RIFF\\044\\0\\0\\0WAVEfmt '\n");
  const struct {
    QString program;
    QString why;
  } cases[] = {
      {failing.path(), QStringLiteral("the speech synthesiser failed (status 3): no such voice")},
      {nonsense.path(), QStringLiteral("the synthesiser's output is not a WAV file")},
      {cut.path(), QStringLiteral("the synthesiser's output was cut short")},
      {QStringLiteral("/nonexistent/espeak-ng"),
       QStringLiteral("the speech synthesiser \"/nonexistent/espeak-ng\" could not be started")},
  };
  for (const auto& c : cases) {
    SpeechSynth synth(QStringLiteral("en_GB"));
    synth.setProgram(c.program);
    QSignalSpy problems(&synth, &SpeechSynth::problem);
    makeNames(synth, QStringLiteral("k"));
    EXPECT_TRUE(synth.made(QLatin1Char('k')).empty()) << c.program.toStdString();
    ASSERT_EQ(problems.size(), 1) << c.program.toStdString();
    EXPECT_EQ(problems[0][0].toString(), c.why);
  }
}

} // namespace
} // namespace lerno::speech
