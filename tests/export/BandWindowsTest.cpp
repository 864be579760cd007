// The "Conditions" window and "Export Audio…" as a learner uses them, on the capture output.
#include "ExportFixture.h"
#include "conditions/ConditionsFile.h"
#include "conditions/LiveConditions.h"
#include "export/ExportDialog.h"
#include "export/TextExport.h"
#include "support/AppFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>

using namespace lerno;
using namespace lerno::test;

namespace {

class BandWindows : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
  }
  void TearDown() override {
    liveConditions().setSettings(ConditionSettings{});
    setExportFileChooser(nullptr);
    AppFixture::TearDown();
  }
  void trigger(const char* menuItem) { tester().findChild<QAction*>(QLatin1String(menuItem))->trigger(); }
  QCheckBox* conditionsSwitch(const char* name) {
    trigger("ConditionsMenuItem");
    return tester().findChild<QCheckBox*>(QLatin1String(name));
  }
  // Every sample the output played for `text`, the silence after it included.
  std::vector<std::int16_t> played(const char* text) {
    for (const char* c = text; *c; ++c)
      sound().PlayChar(*c);
    capture->drain();
    return capture->output;
  }
};

// Longest run of samples that are exactly zero: silence no noise reaches.
std::size_t longestSilence(const std::vector<std::int16_t>& samples) {
  std::size_t longest = 0, run = 0;
  for (std::int16_t s : samples) {
    run = s == 0 ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

} // namespace

TEST_F(BandWindows, NoiseSwitchedOnIsHeardBetweenCharactersAndKeptInItsOwnFile) {
  QCheckBox* noise = conditionsSwitch("NoiseOn");
  ASSERT_NE(noise, nullptr);
  noise->click();
  EXPECT_TRUE(liveConditions().settings().noise);
  EXPECT_TRUE(LoadConditions(QDir::current().filePath(ConditionsFileName)).noise);
  EXPECT_FALSE(QFile::exists(QStringLiteral("Lernoinit.txt")));

  sound().practiceStarted(QStringLiteral("test")); // the band sounds while something is practised
  const auto band = played("EE");
  // The ring still carries the exact characters; the noise is added as they leave, and runs on
  // through the gaps between them.
  ASSERT_EQ(capture->segments.size(), 2u);
  EXPECT_EQ(capture->segments[0], sound().renderSamples('E'));
  EXPECT_GE(band.size(), 2 * capture->segments[0].size());
  EXPECT_LT(longestSilence(band), 3u);
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();

  // The noise sounds while nothing is queued, so the idle output does not rest; once the
  // band is quiet again it may, and noise switched on wakes it at once.
  sound().restOutput();
  EXPECT_EQ(capture->rests, 0);
  noise->click();
  sound().restOutput();
  EXPECT_EQ(capture->rests, 1);
  const int restartsBefore = capture->restarts;
  noise->click();
  EXPECT_EQ(capture->restarts, restartsBefore + 1);
}

TEST_F(BandWindows, WithEveryConditionOffTheOutputIsTheRenderedSamples) {
  const auto clean = played("EE");
  std::vector<std::int16_t> twice = sound().renderSamples('E');
  twice.insert(twice.end(), twice.begin(), twice.end());
  EXPECT_TRUE(std::equal(twice.begin(), twice.end(), clean.begin()));
  EXPECT_GT(longestSilence(clean), 1000u);
}

TEST_F(BandWindows, ExportAudioWritesTheTextBoxAsTheSenderSendsIt) {
  const QString path = QDir::current().filePath(QStringLiteral("practice.wav"));
  setExportFileChooser([&] { return std::optional(path); });
  tester().Memo1->setPlainText(QStringLiteral("ab\nc"));
  trigger("ExportAudioMenuItem");
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
  std::vector<std::int16_t> expected;
  TextRenderer renderer(ExportSettings{},
                        [&](auto block) { expected.insert(expected.end(), block.begin(), block.end()); });
  renderer.feed("AB C");
  EXPECT_EQ(readAudioFile(path), expected);
  EXPECT_TRUE(tester().StatusText().startsWith(QLatin1String("Audio exported to ")))
      << tester().StatusText().toStdString();

  setExportFileChooser([] { return std::optional(QStringLiteral("practice.aiff")); });
  trigger("ExportAudioMenuItem");
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(QLatin1String("is not a WAV, FLAC, Ogg Vorbis or MP3")))
      << dialogs.errors[0].toStdString();
  EXPECT_FALSE(QFile::exists(QStringLiteral("practice.aiff")));
}
