// The "Conditions" window and "Export Audio…" as a learner uses them, on the capture output.
#include "ExportFixture.h"
#include "conditions/ConditionsFile.h"
#include "conditions/LiveConditions.h"
#include "export/ExportDialog.h"
#include "export/TextExport.h"
#include "support/AppFixture.h"
#include "support/TestFiles.h"
#include "timing/ListeningControls.h"

#include <QAccessible>
#include <QAction>
#include <QMainWindow>
#include <QStatusBar>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <functional>
#include <sstream>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

using namespace lerno;
using namespace lerno::test;

namespace {

class BandWindows : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
    // "Export Audio…" writes the text box with standard spacing unless a test chooses otherwise.
    setExportContentAnswer([](ExportContentDialog& dialog) {
      dialog.source->setCurrentIndex(0);
      dialog.spacing->setCurrentIndex(0);
      return true;
    });
  }
  void TearDown() override {
    liveConditions().setSettings(ConditionSettings{});
    setExportFileChooser(nullptr);
    setExportContentAnswer(nullptr);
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

TEST_F(BandWindows, ExportAudioWritesExactlyWhatSendTextPlays) {
  // Stretched spacing with F compression, line-feed waits, a tab, an empty line, a character
  // the code table lacks: the export takes every one of them as the sender does.
  tester().SpeedScrollBar->setValue(20);
  tester().CSpeedScrollbar->setValue(10);
  tester().SpinEdit1->setValue(10);
  tester().FreqScrollbar->setValue(650);
  tester().SpinEdit3->setValue(2);
  tester().Memo1->setPlainText(QStringLiteral("ab c\tD\n\nvv 1/[\n"));
  tester().btnSendText->click();
  capture->drain();
  const std::vector<std::int16_t> sent = capture->output;

  const QString path = QDir::current().filePath(QStringLiteral("practice.wav"));
  setExportFileChooser([&] { return std::optional(path); });
  trigger("ExportAudioMenuItem");
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
  const auto exported = readAudioFile(path);
  // The output plays on in silence past the end while it drains.
  ASSERT_GE(sent.size(), exported.size());
  EXPECT_TRUE(std::equal(exported.begin(), exported.end(), sent.begin()));
  EXPECT_TRUE(std::all_of(sent.begin() + static_cast<std::ptrdiff_t>(exported.size()), sent.end(),
                          [](std::int16_t s) { return s == 0; }));
  EXPECT_TRUE(tester().StatusText().startsWith(QLatin1String("Audio exported to ")))
      << tester().StatusText().toStdString();

  setExportFileChooser([] { return std::optional(QStringLiteral("practice.aiff")); });
  trigger("ExportAudioMenuItem");
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(QLatin1String("is not a WAV, FLAC, Ogg Vorbis or MP3")))
      << dialogs.errors[0].toStdString();
  EXPECT_FALSE(QFile::exists(QStringLiteral("practice.aiff")));
}

TEST_F(BandWindows, TheConditionsWindowShowsWhatPlays) {
  conditionsSwitch("InterferenceOn")->click();
  auto* offset = tester().findChild<QSpinBox*>(QStringLiteral("InterferenceOffset"));
  ASSERT_NE(offset, nullptr);
  // Offsets too close to the tone do not play: the box shows the one that does, and its steps
  // jump across.
  const struct {
    std::function<void()> change;
    int shown; // Hz
  } steps[] = {{[&] { offset->setValue(0); }, 50},
               {[&] { offset->stepBy(-1); }, -50},
               {[&] { offset->stepBy(-1); }, -60},
               {[&] { offset->stepBy(2); }, 50},
               {[&] { offset->setValue(-20); }, -50}};
  for (const auto& step : steps) {
    step.change();
    EXPECT_EQ(offset->value(), step.shown);
    EXPECT_EQ(liveConditions().settings().interferenceOffsetHz, step.shown);
  }
  // The seed box takes every seed the command line does.
  auto* seed = tester().findChild<QDoubleSpinBox*>(QStringLiteral("ConditionsSeed"));
  ASSERT_NE(seed, nullptr);
  seed->setValue(4294967295.0);
  EXPECT_EQ(liveConditions().settings().seed, 4294967295u);
  EXPECT_EQ(LoadConditions(QDir::current().filePath(ConditionsFileName)).seed, 4294967295u);
}

TEST_F(BandWindows, AFolderThatRefusesTheFileIsReportedOncePerOpening) {
  ASSERT_TRUE(QDir::current().mkdir(ConditionsFileName)); // a folder where the file should be
  QCheckBox* noise = conditionsSwitch("NoiseOn");
  auto* snr = tester().findChild<QDoubleSpinBox*>(QStringLiteral("NoiseSnr"));
  noise->click();
  snr->setValue(3);
  tester().findChild<QCheckBox*>(QStringLiteral("AnswerMode"))->click();
  EXPECT_EQ(dialogs.errors.size(), 1) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(liveConditions().settings().noise) << "what is heard still follows";
  EXPECT_EQ(liveConditions().settings().snrDb, 3.0);

  tester().findChild<QDialog*>(QStringLiteral("ConditionsWindow"))->close();
  conditionsSwitch("NoiseOn")->click();
  snr->setValue(4);
  EXPECT_EQ(dialogs.errors.size(), 2);
}

// What a screen reader or a robot walking the accessibility tree reads of the status line:
// every item's name, shown or not.
QStringList statusLineRead(QMainWindow& window) {
  QStringList names;
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(window.statusBar());
  for (int i = 0; bar && i < bar->childCount(); ++i)
    if (QAccessibleInterface* item = bar->child(i); !item->text(QAccessible::Name).isEmpty())
      names << item->text(QAccessible::Name);
  return names;
}

TEST_F(BandWindows, ConditionsOnAtStartAreShownInTheMainWindow) {
  auto indicator = [&] { return tester().findChild<QLabel*>(QStringLiteral("ConditionsIndicator")); };
  ASSERT_NE(indicator(), nullptr);
  EXPECT_TRUE(indicator()->isHidden());
  EXPECT_FALSE(statusLineRead(tester()).contains(QStringLiteral("Band conditions on")))
      << "nothing on, nothing said, seen or not";
  ConditionSettings filter;
  filter.filter = true;
  ASSERT_EQ(SaveConditions(QDir::current().filePath(ConditionsFileName), filter), QString());
  TearDown();
  SetUp();
  ASSERT_TRUE(liveConditions().settings().filter);
  EXPECT_FALSE(indicator()->isHidden());
  EXPECT_EQ(indicator()->text(), QStringLiteral("Band conditions on"));
  EXPECT_TRUE(statusLineRead(tester()).contains(QStringLiteral("Band conditions on")));
  conditionsSwitch("FilterOn")->click();
  EXPECT_TRUE(indicator()->isHidden());
  EXPECT_FALSE(statusLineRead(tester()).contains(QStringLiteral("Band conditions on")));
}

TEST_F(BandWindows, ExportAudioSendsALongLineWhereTheBoxFoldedItAsOneLine) {
  // No blanks: the box folds this line at fixed lengths, as the sender knows.
  const std::string line(1300, 'e');
  writeFile(QStringLiteral("long.txt"), QByteArray::fromStdString(line));
  dialogs.fileToOpen = QStringLiteral("long.txt");
  tester().btnLoadFile->click();
  ASSERT_GT(tester().Memo1->document()->blockCount(), 1);
  const QString path = QDir::current().filePath(QStringLiteral("long.wav"));
  setExportFileChooser([&] { return std::optional(path); });
  trigger("ExportAudioMenuItem");
  std::vector<std::int16_t> expected;
  TextRenderer renderer(ExportSettings{},
                        [&](auto block) { expected.insert(expected.end(), block.begin(), block.end()); });
  renderer.feed(line);
  EXPECT_EQ(readAudioFile(path), expected);
}

TEST_F(BandWindows, ExportAudioWritesPracticeMaterialWithTheSpacingChosen) {
  tester().SpeedScrollBar->setValue(20);
  tester().CSpeedScrollbar->setValue(10);
  const QString path = QDir::current().filePath(QStringLiteral("calls.wav"));
  setExportFileChooser([&] { return std::optional(path); });
  bool cancel = true;
  setExportContentAnswer([&](ExportContentDialog& dialog) {
    // The controls a learner (or a screen reader) finds by their captions.
    auto* source = dialog.findChild<QComboBox*>(QStringLiteral("ExportSource"));
    auto* items = dialog.findChild<QSpinBox*>(QStringLiteral("ExportItems"));
    EXPECT_EQ(source->accessibleName(), QStringLiteral("Export"));
    EXPECT_FALSE(items->isEnabled()) << "the text box is sent whole";
    source->setCurrentText(QStringLiteral("Callsigns"));
    EXPECT_TRUE(items->isEnabled());
    items->setValue(3);
    dialog.findChild<QComboBox*>(QStringLiteral("ExportSpacing"))->setCurrentText(QStringLiteral("Wordsworth"));
    return !cancel;
  });
  trigger("ExportAudioMenuItem");
  EXPECT_FALSE(QFile::exists(path)) << "cancelled";

  cancel = false;
  randomGenerator().seed(11);
  trigger("ExportAudioMenuItem");
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();

  // Three calls drawn as the material draws them, one a line, Wordsworth spacing.
  randomGenerator().seed(11);
  MaterialRequest request;
  request.kind = MaterialKind::Callsigns;
  request.items = 3;
  const std::string lines = MaterialText(MakeMaterial(request, RandomDraw));
  ExportSettings settings;
  settings.listening = ListeningSettingsOf(tester());
  settings.listening.spacing = WordSpacing::Wordsworth;
  settings.lineBreaks = LineBreaks::Pause;
  std::istringstream in(lines);
  const QString expected = QDir::current().filePath(QStringLiteral("expected.wav"));
  ASSERT_EQ(ExportText(in, lines.size(), expected, settings).status, ExportOutcome::Done);
  const auto samples = readAudioFile(path);
  EXPECT_FALSE(samples.empty());
  EXPECT_EQ(samples, readAudioFile(expected));

  // The dialog opens with the last choice.
  setExportContentAnswer([](ExportContentDialog& dialog) {
    EXPECT_EQ(dialog.source->currentText(), QStringLiteral("Callsigns"));
    EXPECT_EQ(dialog.items->value(), 3);
    EXPECT_EQ(dialog.spacing->currentText(), QStringLiteral("Wordsworth"));
    return false;
  });
  trigger("ExportAudioMenuItem");
}
