#include "QueryRecord.h"
#include "conditions/LiveConditions.h"
#include "drill/DrillRules.h"
#include "platform/Random.h"
#include "drill/DrillRecorder.h"
#include "record/ProgressOverDays.h"
#include "record/StatisticsWindow.h"
#include "review/DailyPracticeWindow.h"
#include "support/AppFixture.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

namespace lerno::test {
namespace {

using record::DrillRecorder;

constexpr std::int64_t Start = 1'800'000'000'000; // UTC milliseconds

// A drill driven through its handlers, with the record in the temporary working folder.
class DrillRecord : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
    recorder().record().wallClock = [this] { return wall; };
  }
  TfrmTester& t() { return tester(); }
  DrillRecorder& recorder() { return *t().LearningRecord; }
  StatisticsWindow* statisticsWindow() { return t().findChild<StatisticsWindow*>(); }
  void begin(const QString& count) {
    t().StartNumEdit->setText(count);
    t().LernoButton->click();
    t().StartNumEdit->setText(count);
    t().LernoSendButton->click();
  }
  void sendTick() {
    ASSERT_TRUE(t().Timer2->isActive());
    t().Timer2Timer();
  }
  void answerTicks(int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_TRUE(t().Timer1->isActive());
      t().Timer1Timer();
    }
  }
  void type(char key) { t().FormKeyPress(key); }
  // Runs the messages queued for the window, the record's warning among them.
  void settle() {
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  QStringList query(const char* sql) {
    recorder().record().finishWrites();
    return queryRecord(QString::fromLatin1(record::RecordFileName), sql);
  }
  // Two characters: '7' answered right and once more; then 'z', which has just joined,
  // answered wrong and left to time out. One character heard is one answer: the repeat and
  // the time-out after the wrong key are stray.
  void drillOnce() {
    begin(QStringLiteral("2"));
    sendTick();
    clock.now = *sound().toneEndTick() + 800; // after the learner heard the last tone
    type('7');
    clock.advance(50);
    type('7');
    answerTicks(1); // cycle end: 'z' joins
    sendTick();
    clock.now = *sound().toneEndTick() + 700;
    type('8');
    answerTicks(8);
    wall += 120'000;
    t().LernoStopButton->click();
  }

  std::int64_t wall = Start;
};

TEST_F(DrillRecord, EveryJudgedAnswerIsRecordedWithItsReactionTime) {
  drillOnce();
  EXPECT_EQ(query("SELECT sent, typed, timed_out, correct, stray, reaction_ms FROM answers ORDER BY id"),
            (QStringList{QStringLiteral("7|7|0|1|0|800"), QStringLiteral("7|7|0|1|1|850"),
                         QStringLiteral("z|8|0|0|0|700"), QStringLiteral("z|NULL|1|0|1|NULL")}));
  const QString speeds = QStringLiteral("%1|%2").arg(t().CharSpeed).arg(t().OverallSpeed);
  EXPECT_EQ(query("SELECT DISTINCT char_wpm || '|' || overall_wpm FROM answers")
                .value(0)
                .remove(QStringLiteral(".0")),
            speeds);
  EXPECT_EQ(query("SELECT started_ms, ended_ms, method, chars_at_start, chars_at_end, rating FROM sessions"),
            QStringList{QStringLiteral("%1|%2|Varden|q7|q7z|%3")
                            .arg(Start)
                            .arg(Start + 120'000)
                            .arg(MasteryRating(t().AverageWeight, 3))});
  EXPECT_TRUE(dialogs.warnings.isEmpty());
}

TEST_F(DrillRecord, AnswersCarryTheBandConditionsInForce) {
  ConditionSettings band;
  band.noise = true;
  band.snrDb = 5;
  band.filter = true;
  band.filterWidthHz = 300;
  liveConditions().setSettings(band);
  const auto clean = qScopeGuard([] { liveConditions().setSettings({}); });
  drillOnce();
  EXPECT_EQ(query("SELECT DISTINCT source, snr_db, fading, interference, filter_hz FROM answers"),
            QStringList{QStringLiteral("drill|5.0|NULL|NULL|300.0")});
}

TEST_F(DrillRecord, StatisticsWindowReadsAsTablesAndAChart) {
  drillOnce();
  t().findChild<QAction*>(QStringLiteral("StatisticsMenuItem"))->trigger();
  StatisticsWindow* window = statisticsWindow();
  ASSERT_NE(window, nullptr);
  // The memory model's figures follow from a thread of their own; the window says so.
  const auto* summary = window->findChild<QLabel*>(QStringLiteral("Summary"));
  EXPECT_EQ(summary->text(), QStringLiteral("2 answers recorded. Working out recall and recognition…"));
  // So do the memory model's columns and chart row, instead of standing empty.
  for (int column = 7; column < 11; ++column)
    EXPECT_EQ(window->characterTable()->item(1, column)->data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("being worked out"))
        << column;
  EXPECT_TRUE(window->progressChart()->accessibleDescription().endsWith(
      QStringLiteral("Characters known: being worked out.")));
  window->finishMemory();
  EXPECT_FALSE(window->progressChart()->accessibleDescription().contains(QStringLiteral("worked out")));
  EXPECT_FALSE(window->memoryPending());
  EXPECT_EQ(summary->text(), QStringLiteral("2 answers recorded."));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Statistics"));

  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(window->characterTable());
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->role(), QAccessible::Table);
  EXPECT_EQ(table->text(QAccessible::Name), QStringLiteral("Character statistics"));
  QAccessibleTableInterface* cells = table->tableInterface();
  ASSERT_NE(cells, nullptr);
  ASSERT_EQ(cells->rowCount(), 40);
  const auto rowText = [](QAccessibleTableInterface* t, int row) {
    QStringList texts;
    for (int column = 0; column < t->columnCount(); ++column)
      texts << t->cellAt(row, column)->text(QAccessible::Name);
    return texts.join(QLatin1Char('|'));
  };
  EXPECT_TRUE(window->characterTable()->horizontalHeaderItem(4)->toolTip().contains(
      QStringLiteral("among the last 100 answers")));
  // 7: one answer (the repeat left out), right after 800 ms; z: one wrong key (its time-out
  // left out); q: never sent. Both reviewed today, so the recall shown is tomorrow's: 7 was
  // slow (Hard, due in two days), z missed (Again, due tomorrow, below 90 % then); the key
  // press takes 250 ms until calibrated.
  const QDate today = QDateTime::fromMSecsSinceEpoch(Start).date();
  const auto day = [&today](int days) { return record::dayText(today.addDays(days)); };
  EXPECT_EQ(rowText(cells, 0), QStringLiteral("Q|0|||||||||"));
  const double dits = std::round(800 / (1200.0 / t().CharSpeed) * 10) / 10; // a dit is 1200 / wpm ms
  EXPECT_EQ(rowText(cells, 1), QStringLiteral("7|1|100|100|800|%1||92|%2|550|").arg(dits).arg(day(2)));
  EXPECT_EQ(rowText(cells, 2), QStringLiteral("Z|1|0|0||||77|%1||").arg(day(1)));
  QStringList headers;
  for (int column = 0; column < cells->columnCount(); ++column) {
    QAccessibleInterface* header =
        cells->cellAt(0, column)->tableCellInterface()->columnHeaderCells().value(0);
    headers << header->text(QAccessible::Name);
    // Qt makes the header cell anew for the caller: registered, it can be deleted.
    QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(header));
  }
  EXPECT_EQ(headers.mid(7), (QStringList{QStringLiteral("Recall %"), QStringLiteral("Next review"),
                                         QStringLiteral("Recognition ms"), QStringLiteral("In noise %")}));
  const auto* typingNote = window->findChild<QLabel*>(QStringLiteral("TypingNote"));
  EXPECT_TRUE(typingNote->text().contains(QStringLiteral("250 ms")));
  EXPECT_TRUE(typingNote->text().contains(QStringLiteral("Practice > \"Calibrate Typing…\"")));
  // Once calibrated, the learner's own typing time is taken away.
  query("INSERT INTO calibrations (at_ms, day, median_ms, trials) VALUES (1, '2027-01-01', 180, 15)");
  window->refresh();
  window->finishMemory();
  EXPECT_EQ(rowText(cells, 1).section(QLatin1Char('|'), 9, 9), QStringLiteral("620"));
  EXPECT_EQ(typingNote->text(), QStringLiteral("Recognition times take away your typing time of 180 ms."));

  QAccessibleInterface* confusions = QAccessible::queryAccessibleInterface(window->confusionTable());
  EXPECT_EQ(confusions->text(QAccessible::Name), QStringLiteral("Confusions"));
  ASSERT_EQ(confusions->tableInterface()->rowCount(), 1);
  EXPECT_EQ(rowText(confusions->tableInterface(), 0), QStringLiteral("Z|8|1"));

  QAccessibleInterface* progress = QAccessible::queryAccessibleInterface(window->progressChart());
  EXPECT_EQ(progress->text(QAccessible::Name), QStringLiteral("Progress"));
  EXPECT_TRUE(
      progress->text(QAccessible::Description)
          .endsWith(
              QStringLiteral("%1: 2 minutes, 50% right, median reaction 800 ms.").arg(record::dayOf(Start))))
      << progress->text(QAccessible::Description).toStdString();

  // Sorting by accuracy puts the best first.
  window->characterTable()->sortByColumn(3, Qt::DescendingOrder);
  EXPECT_EQ(window->characterTable()->item(0, 0)->text(), QStringLiteral("7"));
  EXPECT_EQ(window->characterTable()->item(1, 0)->text(), QStringLiteral("Z"));
}

// Sending practice is judged apart: its mistakes have a table of their own and leave the
// receiving columns as they were; copy and sending join the progress chart.
TEST_F(DrillRecord, SendingAndCopyPracticeJoinTheStatisticsApartFromReceiving) {
  drillOnce();
  {
    record::RecordStore store(QString::fromLatin1(record::RecordFileName));
    ASSERT_TRUE(store.open());
    record::SessionRecord session;
    session.startedMs = wall;
    session.day = record::dayOf(wall);
    session.source = QStringLiteral("sending");
    const auto id = store.beginSession(session);
    ASSERT_TRUE(id);
    record::SendingRecord word;
    word.sessionId = *id;
    word.atMs = wall;
    word.day = session.day;
    word.target = QStringLiteral("7z7");
    word.decoded = QStringLiteral("7E7");
    word.wpm = 18;
    word.rating = 64;
    ASSERT_TRUE(store.addSending(word));
    record::CopyRecord copy;
    copy.sessionId = *id;
    copy.atMs = wall;
    copy.day = session.day;
    copy.score = 75;
    ASSERT_TRUE(store.addCopy(copy));
  }
  t().findChild<QAction*>(QStringLiteral("StatisticsMenuItem"))->trigger();
  StatisticsWindow* window = statisticsWindow();
  window->finishMemory();

  QAccessibleInterface* sending = QAccessible::queryAccessibleInterface(window->sendingTable());
  EXPECT_EQ(sending->text(QAccessible::Name), QStringLiteral("Sending"));
  ASSERT_EQ(sending->tableInterface()->rowCount(), 1);
  QStringList cells;
  for (int column = 0; column < 4; ++column)
    cells << sending->tableInterface()->cellAt(0, column)->text(QAccessible::Name);
  EXPECT_EQ(cells.join(QLatin1Char('|')), QStringLiteral("Z|1|1|E"));
  // Z's receiving: still the one wrong answer of the drill, none of the sending.
  EXPECT_EQ(window->characterTable()->item(2, 0)->text(), QStringLiteral("Z"));
  EXPECT_EQ(window->characterTable()->item(2, 1)->text(), QStringLiteral("1"));
  EXPECT_EQ(window->confusionTable()->rowCount(), 1);
  EXPECT_TRUE(window->progressChart()->accessibleDescription().contains(
      QStringLiteral("copy score 75, sent at 18 wpm, fist rating 64")))
      << window->progressChart()->accessibleDescription().toStdString();
}

// A window of its own to a screen reader; Esc closes it, and it never keeps the program
// running once the main window is closed.
TEST_F(DrillRecord, StatisticsWindowIsAWindowThatClosesWithTheProgram) {
  QAction* statistics = t().findChild<QAction*>(QStringLiteral("StatisticsMenuItem"));
  statistics->trigger();
  StatisticsWindow* window = statisticsWindow();
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window)->role(), QAccessible::Window);
  QTest::keyClick(window->characterTable(), Qt::Key_Escape);
  EXPECT_FALSE(window->isVisible());

  statistics->trigger();
  ASSERT_TRUE(window->isVisible());
  // The event loop ends when the last window that keeps the program running is closed.
  QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
  QTimer::singleShot(0, &t(), [this] { t().close(); });
  QTimer::singleShot(2000, qApp, [] { QCoreApplication::exit(1); }); // only if it stays running
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(lastClosed.count(), 1);
}

TEST_F(DrillRecord, ExportWritesEveryAnswerAsCsv) {
  drillOnce();
  t().findChild<QAction*>(QStringLiteral("StatisticsMenuItem"))->trigger();
  StatisticsWindow* window = statisticsWindow();
  const QString target = QDir::current().filePath(QStringLiteral("answers.csv"));
  window->chooseExportFile = [&target] { return target; };
  window->findChild<QPushButton*>(QStringLiteral("ExportCsvButton"))->click();
  QFile csv(target);
  ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(csv.readAll()).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 6); // header, four answers, and nothing after the last line end
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("session_id,at_utc,")));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1,2027-01-15T08:00:00.000Z,")));
  EXPECT_EQ(lines[5], QString());
}

TEST_F(DrillRecord, WeakCharacterPracticeNeedsARecord) {
  t().Memo1->setPlainText(QStringLiteral("kept"));
  QAction* weak = t().findChild<QAction*>(QStringLiteral("WeakCharactersMenuItem"));
  weak->trigger();
  EXPECT_EQ(t().StatusText(),
            QStringLiteral("Nothing recorded yet: run a drill first, then practise your weak characters."));
  EXPECT_EQ(t().Memo1->toPlainText(), QStringLiteral("kept"));

  drillOnce();
  // Each start of the program begins with the same generator; the groups differ all the same.
  randomGenerator().seed(std::mt19937::default_seed);
  weak->trigger();
  const QString groups = t().Memo1->toPlainText();
  randomGenerator().seed(std::mt19937::default_seed);
  clock.advance(1);
  weak->trigger();
  EXPECT_NE(t().Memo1->toPlainText(), groups);
  EXPECT_EQ(groups.size(), record::WeakGroupCount * 6 - 1);
  EXPECT_TRUE(
      QString(groups).remove(QLatin1Char(' ')).remove(QRegularExpression(QStringLiteral("[q7z]"))).isEmpty())
      << groups.toStdString();
}

TEST_F(DrillRecord, ADamagedRecordIsKeptAsideAndTheDrillRecordsAfresh) {
  QFile damaged(QString::fromLatin1(record::RecordFileName));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(QByteArray(4096, '#'));
  damaged.close();

  drillOnce();
  settle();
  ASSERT_EQ(dialogs.warnings.size(), 1);
  EXPECT_TRUE(dialogs.warnings[0].contains(QStringLiteral("was damaged. It has been kept as")));
  const QStringList kept = QDir::current().entryList({QStringLiteral("lerno-record.damaged-*.sqlite")});
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(QFileInfo(kept[0]).size(), 4096);
  EXPECT_EQ(query("SELECT count(*) FROM answers"), QStringList{QStringLiteral("4")});
}

TEST_F(DrillRecord, StatisticsMendADamagedIndexAndTheNextDrillRecordsOn) {
  drillOnce();
  query("PRAGMA wal_checkpoint(TRUNCATE)");
  const int page =
      query("SELECT rootpage FROM sqlite_schema WHERE name = 'answers_by_character'").value(0).toInt();
  ASSERT_GT(page, 1);
  {
    QFile file(QString::fromLatin1(record::RecordFileName));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(static_cast<qint64>(page - 1) * 4096);
    file.write(QByteArray(4096, '\xff'));
  }

  t().findChild<QAction*>(QStringLiteral("StatisticsMenuItem"))->trigger();
  settle();
  ASSERT_EQ(dialogs.warnings.size(), 1);
  EXPECT_TRUE(dialogs.warnings[0].endsWith(
      QStringLiteral("a new record has been started with what could be read: 4 answers; 1 drill.")))
      << dialogs.warnings[0].toStdString();
  EXPECT_EQ(statisticsWindow()->characterTable()->item(1, 1)->text(), QStringLiteral("1"));

  drillOnce();
  settle();
  EXPECT_EQ(dialogs.warnings.size(), 1);
  EXPECT_EQ(query("SELECT count(*) FROM answers"), QStringList{QStringLiteral("8")});
  EXPECT_EQ(query("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
}

// A box would take the drill's keys: while the drill runs the status line says it, and the
// message comes once the drill stops.
TEST_F(DrillRecord, AHeldRecordIsToldInTheStatusLineThenOnceInABox) {
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(record::RecordFileName, &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  begin(QStringLiteral("2"));
  sendTick();
  settle();
  EXPECT_TRUE(dialogs.warnings.isEmpty());
  EXPECT_EQ(t().StatusText(), QStringLiteral("The learning record \"lerno-record.sqlite\" is held by another "
                                             "program. More when you press <Stop Lerno>."));
  type('7');
  EXPECT_EQ(t().Memo1->toPlainText(), QStringLiteral("7")); // the key went to the drill
  t().LernoStopButton->click();
  settle();
  ASSERT_EQ(dialogs.warnings.size(), 1);
  EXPECT_TRUE(dialogs.warnings[0].startsWith(
      QStringLiteral("The learning record \"lerno-record.sqlite\" is held by another program. The drill")));

  drillOnce(); // nothing more is said
  settle();
  EXPECT_EQ(dialogs.warnings.size(), 1);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(DrillRecord, DailyPracticeStartsWhenTheMemoryIsReplayedWithoutWaitingForIt) {
  drillOnce();
  t().findChild<QAction*>(QStringLiteral("DailyPracticeMenuItem"))->trigger();
  auto* daily = t().findChild<review::DailyPracticeWindow*>();
  ASSERT_NE(daily, nullptr);
  daily->startClicked();
  // The replay runs on a thread of its own: the window is told when it is done.
  EXPECT_FALSE(daily->running());
  EXPECT_EQ(daily->findChild<QLabel*>(QStringLiteral("DailyPracticeStatus"))->text(),
            QStringLiteral("Reading your learning record…"));
  recorder().record().memories(); // done: the replay's result is taken and told
  EXPECT_TRUE(daily->running());
  daily->stopClicked();
}

} // namespace
} // namespace lerno::test
