// One copy practice run driven through the window as a learner would, over the capture
// output and the manual clock: what is heard, what is shown, and what the record keeps.
#include "copy/CopyPracticeWindow.h"
#include "copy/CopyRecorder.h"
#include "copy/PersonalBest.h"
#include "record/QueryRecord.h"
#include "record/RecordStore.h"
#include "app/WindowSet.h"
#include "practice/PracticeHost.h"
#include "practice/PracticeNotices.h"
#include "support/AppFixture.h"
#include "support/PlayedChars.h"
#include "timing/ListeningControls.h"
#include "timing/SpeedCalc.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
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
  // `text` as the engine renders it with the lengths of `speeds`.
  std::vector<std::int16_t> renderedWith(const SpeedResult& speeds, const QString& text) {
    TfrmSoundUnit& s = sound();
    const auto kept = std::array{s.DitLen, s.DahLen, s.CharGapLen, s.WordGapLen};
    s.DitLen = speeds.ditLen, s.DahLen = speeds.dahLen, s.CharGapLen = speeds.charGapLen,
    s.WordGapLen = speeds.wordGapLen;
    const auto samples = renderedText(s, text.toLatin1().constData());
    s.DitLen = kept[0], s.DahLen = kept[1], s.CharGapLen = kept[2], s.WordGapLen = kept[3];
    return samples;
  }
  static SpeedResult speedsAt(int charWpm, int overallWpm, WordSpacing spacing = WordSpacing::Standard) {
    SpeedInput input;
    input.charSpeedText = QString::number(charWpm);
    input.overallSpeedText = QString::number(overallWpm);
    return WithWordSpacing(CalculateSpeed(input), spacing);
  }
  bool heard(const std::vector<std::int16_t>& samples) {
    capture->drain();
    return std::search(capture->output.begin(), capture->output.end(), samples.begin(), samples.end()) !=
           capture->output.end();
  }
  QStringList query(const char* sql) {
    window->recorder().finishWrites();
    return queryRecord(QString::fromLatin1(record::RecordFileName), sql);
  }

  // My List from a file of `content`, picked as the learner picks it.
  void pickList(const QByteArray& content) {
    QFile file(QStringLiteral("list.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    dialogs.fileToOpen = file.fileName();
    auto* material = control<QComboBox>("CopyMaterial");
    material->setCurrentText(QStringLiteral("My List"));
    Q_EMIT material->activated(material->currentIndex());
  }
  // The window's clock runs on by `ms`, the device playing.
  void wait(int ms) {
    for (int t = 0; t < ms; t += 10) {
      if (NonBlockingPlayer* player = window->player())
        player->feed();
      capture->playFor(10);
      window->tick();
    }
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
    const auto samples = renderedWith(speedsAt(wpm, wpm), item);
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

TEST_F(CopyPractice, MyListIsReadFromTheFilePickedAndPlayedWithWordsworthSpacing) {
  auto* material = control<QComboBox>("CopyMaterial");
  const auto pick = [&](const char* name, const QByteArray& content) {
    QFile file(QString::fromLatin1(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    dialogs.fileToOpen = file.fileName();
    // As the learner picks it: through the guarded handler.
    material->setCurrentText(QStringLiteral("My List"));
    Q_EMIT material->activated(material->currentIndex());
  };
  pick("empty.txt", "\n  \n");
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(QLatin1String("empty.txt"))) << dialogs.errors[0].toStdString();
  EXPECT_EQ(material->currentText(), QStringLiteral("Callsigns")) << "no list to copy from";

  pick("list.txt", "cq de g4xyz\n");
  EXPECT_EQ(material->currentText(), QStringLiteral("My List"));
  tester().SpeedEdit->setText(QStringLiteral("15"));
  tester().CSpeedEdit->setText(QStringLiteral("8"));
  control<QComboBox>("CopySpacing")->setCurrentText(QStringLiteral("Wordsworth"));
  control<QPushButton>("CopyStart")->click();
  ASSERT_TRUE(window->run());
  EXPECT_EQ(window->run()->item(), QStringLiteral("CQ DE G4XYZ"));
  runUntilPhase(CopyRun::Phase::Answering);
  // Only the word gaps are stretched: the characters keep the spacing of 15 wpm.
  EXPECT_TRUE(heard(renderedWith(speedsAt(15, 8, WordSpacing::Wordsworth), QStringLiteral("CQ DE G4XYZ"))));
  EXPECT_FALSE(heard(renderedWith(speedsAt(15, 8), QStringLiteral("CQ DE G4XYZ"))));
  type(QStringLiteral("cq de g4xyz"));
  EXPECT_EQ(query("SELECT material, sent, char_wpm, overall_wpm FROM copies"),
            QStringList{QStringLiteral("My List|CQ DE G4XYZ|15.0|8.0")});
}

// Ä is sent with its code, though the code table lacks it; what cannot be sent or copied is
// named once, when the list is loaded.
TEST_F(CopyPractice, MyListSendsAccentedLettersAndNamesWhatItLeavesOut) {
  QFile file(QStringLiteral("list.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("\xc3\xa4rger \xc2\xa7\n" + QByteArray(100 * 1024, 'e') + "\n");
  file.close();
  dialogs.fileToOpen = file.fileName();
  auto* material = control<QComboBox>("CopyMaterial");
  material->setCurrentText(QStringLiteral("My List"));
  Q_EMIT material->activated(material->currentIndex());
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_EQ(dialogs.informations,
            QStringList{QStringLiteral("From \"list.txt\", 1 item loaded. Line 2 was left out: an item can have at "
                                       "most 200 characters. Characters without a Morse code were left out: \u00a7.")});
  control<QPushButton>("CopyStart")->click();
  ASSERT_TRUE(window->run());
  EXPECT_EQ(window->run()->item(), QStringLiteral("\u00c4RGER"));
  runUntilPhase(CopyRun::Phase::Answering);
  const SpeedResult speeds = SpeedsOf(ListeningSettingsOf(tester()));
  // The code table's @ happens to carry Ä's code: the same sound.
  EXPECT_TRUE(heard(renderedWith(speeds, QStringLiteral("@RGER"))));
  control<QLineEdit>("CopyText")->setText(QStringLiteral("\u00e4rger")); // no key for it in the test's keyboard
  QTest::keyClick(control<QLineEdit>("CopyText"), Qt::Key_Return);
  EXPECT_EQ(window->run()->results().back().score, 100);
}

TEST_F(CopyPractice, TheResultOfALongItemWrapsInsteadOfWideningTheWindow) {
  QFile file(QStringLiteral("sentence.txt"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("My uncle told us stories about his trip to the north and the long way home.\n");
  file.close();
  dialogs.fileToOpen = file.fileName();
  auto* material = control<QComboBox>("CopyMaterial");
  material->setCurrentText(QStringLiteral("My List"));
  Q_EMIT material->activated(material->currentIndex());
  window->show();
  const int width = window->width();
  control<QPushButton>("CopyStart")->click();
  type(QStringLiteral("my uncle"));
  ASSERT_TRUE(control<QLabel>("CopyResult")->text().contains(QLatin1String("UNCLE")));
  // Missed spaces stay marked, yet the line may break there.
  EXPECT_LE(window->minimumSizeHint().width(), width);
}

TEST_F(CopyPractice, CallsignsBringUpTheCharactersMissedMost) {
  control<QComboBox>("CopyMaterial")->setCurrentText(QStringLiteral("Callsigns"));
  control<QSpinBox>("CopyItems")->setValue(300);
  // The same draws each time: the generator is seeded from the clock.
  const auto xsInARun = [&] {
    clock.now = 5000;
    control<QPushButton>("CopyStart")->click();
    long xs = 0;
    for (const QString& item : window->run()->items())
      xs += item.count(QLatin1Char('X'));
    control<QPushButton>("CopyStop")->click();
    return xs;
  };
  const long before = xsInARun();
  {
    record::RecordStore store(QString::fromLatin1(record::RecordFileName));
    ASSERT_TRUE(store.open());
    std::vector<record::AnswerRecord> missed(40);
    for (auto& a : missed) {
      a.sessionId = 1;
      a.atMs = Start;
      a.day = record::dayOf(Start);
      a.sent = u'x';
      a.timedOut = true;
    }
    ASSERT_TRUE(store.addAnswers(missed));
  }
  EXPECT_GT(xsInARun(), 2 * before) << before;
}

// Pause (or Ctrl+P) lets the item under way be answered, then holds the run until Resume.
TEST_F(CopyPractice, PauseHoldsTheRunBetweenItemsUntilResumed) {
  pickList("cq\ntest\n");
  control<QSpinBox>("CopyItems")->setValue(2);
  auto* pause = control<QPushButton>("CopyPause");
  EXPECT_FALSE(pause->isEnabled());
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window)); // a key shortcut is the active window's
  control<QPushButton>("CopyStart")->click();
  runUntilPhase(CopyRun::Phase::Answering);
  QTest::keyClick(control<QLineEdit>("CopyText"), Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(pause->text(), QStringLiteral("Res&ume"));
  EXPECT_EQ(pause->accessibleName(), QStringLiteral("Resume"));
  wait(60'000);
  ASSERT_EQ(window->run()->phase(), CopyRun::Phase::Answering) << "no answer time runs out while paused";
  type(window->run()->item());
  wait(60'000);
  EXPECT_EQ(window->run()->phase(), CopyRun::Phase::Between);
  EXPECT_EQ(window->run()->index(), 0);
  EXPECT_TRUE(control<QLabel>("CopyProgress")->text().contains(QLatin1String("paused"))) << "and says so";
  pause->click();
  wait(CopyPracticeWindow::TickMs);
  EXPECT_EQ(window->run()->index(), 1) << "resumed: the next item comes";
  EXPECT_EQ(window->run()->phase(), CopyRun::Phase::Playing);
  EXPECT_EQ(pause->text(), QStringLiteral("Pa&use"));
}

// A fault met during a run (the record cannot be written, the output failed) stays in the
// window's status line while the progress line moves on; its box comes after the run.
TEST_F(CopyPractice, AFaultDuringARunStaysInTheStatusLineWhileTheProgressMovesOn) {
  pickList("cq\nde\n");
  control<QPushButton>("CopyStart")->click();
  ASSERT_TRUE(window->run());
  const QString fault = QStringLiteral("The learning record cannot be written: the disk is full.");
  WindowSetHost()->notices().notify(fault);
  runUntilPhase(CopyRun::Phase::Answering);
  type(QStringLiteral("cq"));
  runUntilPhase(CopyRun::Phase::Answering);
  EXPECT_TRUE(control<QLabel>("CopyProgress")->text().startsWith(QLatin1String("Item 2 of 2")));
  ASSERT_TRUE(control<QLabel>("CopyStatus"));
  EXPECT_EQ(control<QLabel>("CopyStatus")->text(), fault);
  EXPECT_TRUE(dialogs.warnings.isEmpty()) << "no box during the run";
  control<QPushButton>("CopyStop")->click();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.warnings, QStringList{fault});
}

// Each material keeps its best finished run in lerno-copy.ini; the end of a run says it.
TEST_F(CopyPractice, TheEndOfARunShowsThePersonalBestOfItsMaterial) {
  pickList("cq\n");
  control<QSpinBox>("CopyItems")->setValue(1);
  const auto runCopying = [&](const QString& copy) {
    control<QPushButton>("CopyStart")->click();
    runUntilPhase(CopyRun::Phase::Answering);
    type(copy);
    runUntil([&] { return !window->run(); });
    return control<QLabel>("CopyProgress")->text();
  };
  EXPECT_EQ(runCopying(QStringLiteral("cq")),
            QStringLiteral("Done. Your first My List run: 100 %, your best so far. Press Start for another run."));
  EXPECT_EQ(runCopying(QStringLiteral("c")),
            QStringLiteral("Done. Your best for My List: 100 %. Press Start for another run."));
  EXPECT_EQ(ReadBest(CopyBestFileName, QStringLiteral("My List")), 100);
  // A stopped run is no run to beat.
  control<QPushButton>("CopyStart")->click();
  control<QPushButton>("CopyStop")->click();
  EXPECT_EQ(ReadBest(CopyBestFileName, QStringLiteral("My List")), 100);
}

// Words and callsigns can be limited to the characters Daily Practice has brought in.
TEST_F(CopyPractice, WordsAndCallsignsCanBeLimitedToTheCharactersKnown) {
  auto* known = control<QCheckBox>("CopyKnownOnly");
  control<QComboBox>("CopyMaterial")->setCurrentText(QStringLiteral("Words"));
  window->materialChosen();
  ASSERT_TRUE(known->isEnabled());
  known->setChecked(true);
  control<QPushButton>("CopyStart")->click();
  EXPECT_FALSE(window->run()) << "no Daily Practice yet: nothing known";
  EXPECT_TRUE(control<QLabel>("CopyProgress")->text().startsWith(QLatin1String("Too few characters known")));
  {
    record::RecordStore store(QString::fromLatin1(record::RecordFileName));
    ASSERT_TRUE(store.open());
    record::SessionRecord daily;
    daily.startedMs = Start;
    daily.day = record::dayOf(Start);
    daily.source = QStringLiteral("review");
    const auto id = store.beginSession(daily);
    ASSERT_TRUE(id);
    ASSERT_TRUE(store.endSession(*id, Start + 60'000, QStringLiteral("etaoinsh"), 20));
  }
  control<QSpinBox>("CopyItems")->setValue(50);
  control<QPushButton>("CopyStart")->click();
  ASSERT_TRUE(window->run());
  for (const QString& word : window->run()->items())
    EXPECT_TRUE(std::all_of(word.begin(), word.end(), [](QChar c) { return QStringLiteral("ETAOINSH").contains(c); }))
        << word.toStdString();
  control<QPushButton>("CopyStop")->click();
  control<QComboBox>("CopyMaterial")->setCurrentText(QStringLiteral("QSO Phrases"));
  window->materialChosen();
  EXPECT_FALSE(known->isEnabled());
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
