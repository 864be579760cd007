/*
 * Tests that the learning record keeps its in-memory character memories in step with the answers
 * written to the record file, and that a failed write is reported once with text naming the
 * practice that goes on. The Record fixture drives a LearningRecord through whole Daily Practice
 * sessions on a clock it controls. It then compares the live memories with a rebuild read through
 * a separate RecordStore, and the cache rows with what that rebuild leaves in the file. The
 * write-failure tests hold the file's write lock through a raw SQLite connection, then flush the
 * record's writes and posted events before checking the warnings.
 */
#include "record/LearningRecord.h"

#include "copy/CopyRecorder.h"
#include "copy/CopyScoring.h"
#include "platform/Dialogs.h"
#include "support/AppFixture.h"

#include <QCoreApplication>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace lerno::record {
namespace {

// Base time for every session: a session on day n starts at Day1 + n * DayMs, so sessions fall on
// different days.
constexpr std::int64_t Day1 = 1'800'000'000'000; // UTC milliseconds

class Record : public ::testing::Test {
protected:
  QString path() const { return dir.filePath(QString::fromLatin1(RecordFileName)); }
  // A Daily Practice session on `day`: each character answered right, three times.
  void dailySession(LearningRecord& record, int day, const QString& characters) {
    // Sets the fixture's clock rather than a local, so a wallClock lambda that reads `now` sees
    // the same time as the answers written here.
    now = Day1 + day * DayMs;
    SessionRecord session;
    session.startedMs = now;
    session.day = dayOf(now);
    session.method = QStringLiteral("Koch");
    session.source = QStringLiteral("review");
    // ASSERT_TRUE inside this helper returns only from the helper, not from the calling test.
    const auto id = record.beginSession(session);
    ASSERT_TRUE(id);
    // Three rounds over the characters: for "km" that is six answers, 2 s apart, the last 12 s
    // after the start.
    for (int i = 0; i < 3; ++i)
      for (const QChar c : characters) {
        AnswerRecord a;
        a.sessionId = *id;
        // Moves `now` on 2 s before each answer, so answer times strictly increase and the session
        // ends at its last answer.
        a.atMs = now += 2000;
        a.day = dayOf(a.atMs);
        a.sent = a.typed = c;
        a.correct = true;
        a.reactionMs = 420;
        a.charWpm = 20;
        a.overallWpm = 15;
        a.source = QStringLiteral("review");
        record.recordAnswer(a);
      }
    // 80 is the session's rating, stored with the characters in use at the end.
    record.endSession(*id, now, characters, 80);
  }
  // What a rebuild from every answer gives, read through a connection of its own.
  std::vector<review::CharacterMemory> rebuilt(std::vector<CharacterMemoryRecord>* cacheRows = nullptr) const {
    // A RecordStore of its own on the same path, so the comparison reads what reached the file,
    // not the LearningRecord's state; callers run finishWrites first.
    RecordStore store(path());
    EXPECT_TRUE(store.open());
    // The cache rows are read before the rebuild, because rebuildCharacterMemory rewrites them;
    // they are what was written answer by answer.
    if (cacheRows)
      *cacheRows = store.characterMemory();
    auto memories = rebuildCharacterMemory(store);
    EXPECT_TRUE(memories);
    // A failed rebuild gives an empty vector, so the caller's comparison fails as well as the
    // EXPECT above.
    return memories ? *memories : std::vector<review::CharacterMemory>{};
  }

  QTemporaryDir dir;
  std::int64_t now = Day1;
};

// Linear search; the pointer points into `memories` and is good only while that vector lives
// unchanged.
const review::CharacterMemory* memoryOf(const std::vector<review::CharacterMemory>& memories, QChar c) {
  for (const auto& m : memories)
    if (m.character == c)
      return &m;
  return nullptr;
}

TEST_F(Record, CopyAnswersBetweenTwoDailySessionsReachTheNextPlan) {
  LearningRecord record(path());
  // The record takes its time from the fixture, so it and the copy recorder agree on the day.
  record.wallClock = [this] { return now; };
  dailySession(record, 0, QStringLiteral("km"));
  const auto* m = memoryOf(record.memories(), u'm');
  ASSERT_TRUE(m);
  const review::CharacterMemory before = *m;

  // A copy run the next day: "km" copied as "kx".
  CopyRecorder copy([&record] { return &record; });
  // Each call sets the shared clock to day 1, so the copy falls between the sessions of days 0 and
  // 2.
  copy.wallClock = [this] { return now = Day1 + DayMs; };
  copy.runStarted(QStringLiteral("Words"));
  CopyItemResult item;
  item.sent = QStringLiteral("km");
  item.typed = QStringLiteral("kx");
  // The score is derived from the alignment of sent and typed text, so it is computed after it.
  item.alignment = AlignCopy(item.sent, item.typed);
  item.score = ItemScore(item.alignment);
  copy.itemCopied(item, {QStringLiteral("Words"), 20, 15, {}});
  copy.runEnded(50);

  // The next session plans from memories that count the copy, with no restart.
  const auto& memories = record.memories();
  // memories() is read again instead of reusing `m`, because the copy's answers may have changed
  // the vector it pointed into.
  m = memoryOf(memories, u'm');
  ASSERT_TRUE(m);
  EXPECT_NE(*m, before) << "the miss in the copy moved m's memory";
  // The clean memory's last review is the copy's day, so the copy answer counted in the clean
  // band.
  EXPECT_EQ(m->clean.lastReview, dateOfDay(dayOf(Day1 + DayMs)));
  dailySession(record, 2, QStringLiteral("km"));
  // Writes may still be on their way to the file; finishWrites makes them land before the rebuild
  // reads it.
  record.finishWrites();
  std::vector<CharacterMemoryRecord> kept;
  // Memories updated answer by answer must equal a replay of every answer in the file.
  EXPECT_EQ(record.memories(), rebuilt(&kept));
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  EXPECT_EQ(kept, store.characterMemory()) << "the cache rows written answer by answer equal a rebuild's";
}

TEST_F(Record, TheMemoryIsReplayedAwayFromTheWindowAndAnswersMeanwhileCountOnce) {
  {
    // This record writes a day-0 session and is destroyed at the brace, so the file has history
    // before the record under test loads it.
    LearningRecord earlier(path());
    dailySession(earlier, 0, QStringLiteral("kmr"));
  }
  LearningRecord record(path());
  // The spy exists before loadMemory, so an emission during the load is counted.
  QSignalSpy loaded(&record, &LearningRecord::memoryLoaded);
  record.loadMemory();
  EXPECT_FALSE(record.memoryReady()) << "replayed on a thread of its own; ready when the window hears so";
  // An answer while the replay runs: laid on top of it, not counted twice nor lost.
  dailySession(record, 1, QStringLiteral("k"));
  // Reading the memories waits for the replay: afterwards memoryReady is true and memoryLoaded
  // came exactly once.
  const auto memories = record.memories();
  EXPECT_TRUE(record.memoryReady());
  EXPECT_EQ(loaded.count(), 1);
  record.finishWrites();
  std::vector<CharacterMemoryRecord> kept;
  // The memories taken before the writes were flushed equal a rebuild, so the day-1 answers
  // counted exactly once.
  EXPECT_EQ(memories, rebuilt(&kept));
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  EXPECT_EQ(kept, store.characterMemory());
}

TEST_F(Record, AFailedWriteNamesThePracticeThatGoesOn) {
  const struct {
    const char* source;
    const char* practice;
  } cases[] = {{"drill", "The drill goes on"},
               {"review", "Daily Practice goes on"},
               {"copy", "Copy Practice goes on"},
               {"sending", "Sending Practice goes on"}};
  // Each case has its own folder and record, so one source's warning cannot carry into the next
  // case.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("r.sqlite"));
    LearningRecord record(file);
    QStringList warnings;
    // Warnings are collected instead of shown, so their count and text can be checked.
    record.warn = [&warnings](const QString& message) { warnings << message; };
    SessionRecord session;
    session.source = QLatin1String(c.source);
    const auto id = record.beginSession(session);
    ASSERT_TRUE(id);
    // Another program holds the file's write lock: the next write fails.
    sqlite3* raw = nullptr;
    // A second, raw SQLite connection; BEGIN IMMEDIATE takes the write lock and keeps it until the
    // ROLLBACK below.
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    AnswerRecord a;
    a.sessionId = *id;
    a.sent = a.typed = u'k';
    a.source = session.source;
    // beginSession ran before the lock was taken, so this answer is the write that fails.
    record.recordAnswer(a);
    record.finishWrites();
    // Delivers the events posted to the record, through which the failure reaches `warn` here.
    QCoreApplication::sendPostedEvents(&record);
    sqlite3_exec(raw, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
    // One failing write gives exactly one warning.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QLatin1String(c.practice))) << warnings[0].toStdString();
  }
}

// A box during a copy run took the copy being typed: the warning goes to the status line, the
// box comes once the run has ended.
TEST_F(Record, ACopyRunToldOfARecordWarningShowsItInItsStatusLineAndTheBoxAfterTheRun) {
  // Dialogs are scripted so warning boxes are recorded, not shown; the scope guard restores the
  // default even when an ASSERT returns early.
  test::ScriptedDialogs dialogs;
  setDialogs(&dialogs);
  const auto restore = qScopeGuard([] { setDialogs(nullptr); });
  { RecordStore(path()).open(); }
  sqlite3* holder = nullptr; // another program holds the record's write lock
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

  LearningRecord record(path());
  PracticeNotices notices;
  // Warnings go through PracticeNotices, which the copy recorder hooks into with reportTo.
  record.warn = [&notices](const QString& text) { notices.notify(text); };
  CopyRecorder copy([&record] { return &record; });
  QStringList statusLine;
  copy.reportTo(notices, [&statusLine](const QString& text) { statusLine << text; });
  copy.runStarted(QStringLiteral("Words"));
  // Lets the failure of the run's first write arrive: the status line gets the text while no box
  // is shown.
  QCoreApplication::processEvents();
  ASSERT_EQ(statusLine.size(), 1);
  EXPECT_TRUE(statusLine[0].contains(QLatin1String("Copy Practice goes on"))) << statusLine[0].toStdString();
  EXPECT_TRUE(dialogs.warnings.isEmpty()) << "no box while the copy is typed";
  copy.runEnded(0);
  // Once the run has ended and events are processed, the box shows the same text the status line
  // had.
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.warnings, statusLine);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
}

} // namespace
} // namespace lerno::record
