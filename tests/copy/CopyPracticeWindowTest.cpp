// One copy practice run driven through the window as a learner would, over the capture
// output and the manual clock: what is heard, what is shown, and what the record keeps.
#include "copy/CopyPracticeWindow.h"
#include "copy/CopyRecorder.h"
#include "record/QueryRecord.h"
#include "record/RecordStore.h"
#include "support/AppFixture.h"
#include "support/PlayedChars.h"
#include "timing/SpeedCalc.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>

#include <algorithm>
#include <functional>

namespace lerno::test {
namespace {

constexpr std::int64_t Start = 1'800'000'000'000; // UTC milliseconds

class CopyPractice : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
    QAction* open = tester().findChild<QAction*>(QStringLiteral("CopyPracticeMenuItem"));
    ASSERT_TRUE(open);
    open->trigger();
    window = tester().findChild<CopyPracticeWindow*>();
    ASSERT_TRUE(window);
    window->recorder().wallClock = [] { return Start; };
  }
  void TearDown() override {
    window->close();
    AppFixture::TearDown();
  }
  template <typename Control> Control* control(const char* name) {
    auto* found = window->findChild<Control*>(QLatin1String(name));
    EXPECT_TRUE(found) << name;
    return found;
  }
  // The player's timer, the device and the window's clock, 10 ms at a time, until `done`.
  void runUntil(const std::function<bool()>& done) {
    for (int step = 0; step < 10000 && !done(); ++step) {
      if (NonBlockingPlayer* player = window->player())
        player->feed();
      capture->playFor(10);
      window->tick();
    }
    ASSERT_TRUE(done());
  }
  void runUntilPhase(CopyRun::Phase phase) {
    runUntil([&] { return window->run() && window->run()->phase() == phase; });
  }
  void type(const QString& text) {
    auto* copy = control<QLineEdit>("CopyText");
    QTest::keyClicks(copy, text);
    QTest::keyClick(copy, Qt::Key_Return);
  }
  // `text` as the engine renders it at `wpm` for characters and overall.
  std::vector<std::int16_t> renderedAt(int wpm, const QString& text) {
    SpeedInput input;
    input.charSpeedText = input.overallSpeedText = QString::number(wpm);
    const SpeedResult speeds = CalculateSpeed(input);
    TfrmSoundUnit& s = sound();
    const auto kept = std::array{s.DitLen, s.DahLen, s.CharGapLen, s.WordGapLen};
    s.DitLen = speeds.ditLen, s.DahLen = speeds.dahLen, s.CharGapLen = speeds.charGapLen,
    s.WordGapLen = speeds.wordGapLen;
    const auto samples = renderedText(s, text.toLatin1().constData());
    s.DitLen = kept[0], s.DahLen = kept[1], s.CharGapLen = kept[2], s.WordGapLen = kept[3];
    return samples;
  }
  QStringList query(const char* sql) {
    window->recorder().finishWrites();
    return queryRecord(QString::fromLatin1(record::RecordFileName), sql);
  }

  CopyPracticeWindow* window = nullptr;
};

TEST_F(CopyPractice, ARunOfCallsignsInSpeedModeIsHeardScoredShownAndRecorded) {
  control<QComboBox>("CopyMaterial")->setCurrentText(QStringLiteral("Callsigns"));
  control<QSpinBox>("CopyItems")->setValue(3);
  control<QSpinBox>("CopyAnswerTime")->setValue(5);
  control<QCheckBox>("CopySpeedMode")->setChecked(true);
  control<QPushButton>("CopyStart")->click();
  ASSERT_TRUE(window->run());
  EXPECT_TRUE(sound().practising()) << "the band's noise sounds during the run";
  EXPECT_FALSE(control<QComboBox>("CopyMaterial")->isEnabled());

  // 1: copied exactly, in lower case: the speed rises from the main window's 12 wpm.
  const QString first = window->run()->item();
  runUntilPhase(CopyRun::Phase::Answering);
  EXPECT_EQ(control<QLabel>("CopyProgress")->text(),
            QStringLiteral("Item 1 of 3 at 12 wpm: type your copy and press Enter"));
  type(first.toLower());
  EXPECT_EQ(control<QLabel>("CopyScore")->text(),
            QStringLiteral("100 %, speed score %1").arg(first.size() * 12));
  EXPECT_EQ(control<QLabel>("CopyResult")->accessibleDescription(),
            QStringLiteral("%1: %1 right. 100 %").arg(first));

  // 2: heard twice at 13 wpm, typed hidden, one character wrong.
  runUntilPhase(CopyRun::Phase::Playing);
  const QString second = window->run()->item();
  runUntilPhase(CopyRun::Phase::Answering);
  control<QPushButton>("CopyRepeat")->click();
  runUntilPhase(CopyRun::Phase::Answering);
  control<QCheckBox>("CopyHeadCopy")->setChecked(true);
  EXPECT_EQ(control<QLineEdit>("CopyText")->echoMode(), QLineEdit::NoEcho);
  QString typed = second;
  const QChar last = second.back();
  typed.back() = last == QLatin1Char('E') ? QLatin1Char('T') : QLatin1Char('E');
  type(typed);
  const QString marks = QStringLiteral("%1 right, %2 typed as %3").arg(second.chopped(1), last, typed.back());
  EXPECT_TRUE(control<QLabel>("CopyResult")->accessibleDescription().contains(marks))
      << control<QLabel>("CopyResult")->accessibleDescription().toStdString();

  // 3: nothing typed; the answer time runs out and the run ends after the pause.
  runUntilPhase(CopyRun::Phase::Playing);
  const QString third = window->run()->item();
  runUntilPhase(CopyRun::Phase::Answering);
  const std::uint32_t heardAt = clock.now;
  runUntil([&] { return !window->run(); });
  // The answer time runs from the tone end heard, a period or two before the window knew.
  EXPECT_NEAR(clock.now - heardAt, 5000.0 + 1500.0, 3.0 * CaptureBackend::PeriodMs);
  EXPECT_FALSE(sound().practising());
  EXPECT_TRUE(control<QComboBox>("CopyMaterial")->isEnabled());

  // Heard: each item's samples, in order, at the speed mode's speed.
  capture->drain();
  const std::vector<std::pair<int, QString>> heard{{12, first}, {13, second}, {13, second}, {12, third}};
  auto from = capture->output.begin();
  for (const auto& [wpm, item] : heard) {
    const auto samples = renderedAt(wpm, item);
    const auto at = std::search(from, capture->output.end(), samples.begin(), samples.end());
    ASSERT_NE(at, capture->output.end()) << item.toStdString() << " at " << wpm << " wpm";
    from = at + static_cast<std::ptrdiff_t>(samples.size());
  }

  // Shown: every item with its marks, and the run's score.
  const double longer = static_cast<double>(first.size() + second.size() + third.size());
  const double score = 100.0 * (1.0 - (1.0 + static_cast<double>(third.size())) / longer);
  EXPECT_EQ(control<QLabel>("CopyScore")->text(),
            QStringLiteral("%1 %, speed score %2").arg(qRound(score)).arg(first.size() * 12));
  const QString results = control<QTextEdit>("CopyResults")->toPlainText();
  EXPECT_TRUE(results.contains(marks + QStringLiteral(" (repeated 1) at 13 wpm"))) << results.toStdString();
  EXPECT_TRUE(results.contains(QStringLiteral("missed"))) << results.toStdString();
  EXPECT_EQ(results.count(QLatin1Char('\n')), 2);

  // Recorded: one session, one row per item, one answer per character sent.
  EXPECT_EQ(query("SELECT source, method, ended_ms IS NOT NULL, rating FROM sessions"),
            QStringList{QStringLiteral("copy|Callsigns|1|%1").arg(qRound(score))});
  EXPECT_EQ(
      query("SELECT material, sent, typed, distance, repeats, char_wpm, overall_wpm FROM copies ORDER BY id"),
      (QStringList{QStringLiteral("Callsigns|%1|%2|0|0|12.0|12.0").arg(first, first.toLower()),
                   QStringLiteral("Callsigns|%1|%2|1|1|13.0|13.0").arg(second, typed),
                   QStringLiteral("Callsigns|%1||%2|0|12.0|12.0").arg(third).arg(third.size())}));
  // Callsigns are made of letters, digits and '/' only: every character is answered.
  EXPECT_EQ(query("SELECT COUNT(*) FROM answers WHERE source = 'copy'"),
            QStringList{QString::number(first.size() + second.size() + third.size())});
  EXPECT_EQ(query("SELECT sent, typed, correct, timed_out FROM answers WHERE correct = 0 AND timed_out = 0"),
            QStringList{QStringLiteral("%1|%2|0|0").arg(last.toLower(), typed.back().toLower())});
  EXPECT_EQ(query("SELECT COUNT(*) FROM answers WHERE timed_out = 1"),
            QStringList{QString::number(third.size())});
}

TEST_F(CopyPractice, EscClosesTheWindowAndEndsTheRunInTheRecord) {
  window->show();
  control<QPushButton>("CopyStart")->click();
  runUntilPhase(CopyRun::Phase::Answering);
  type(QStringLiteral("K"));
  QTest::keyClick(control<QLineEdit>("CopyText"), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->run());
  EXPECT_FALSE(window->player()) << "nothing more plays";
  EXPECT_FALSE(sound().practising());
  EXPECT_EQ(query("SELECT source, ended_ms IS NOT NULL, (SELECT COUNT(*) FROM copies) FROM sessions"),
            QStringList{QStringLiteral("copy|1|1")});
}

} // namespace
} // namespace lerno::test
