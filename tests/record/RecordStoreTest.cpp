#include "record/RecordStore.h"
#include "QueryRecord.h"
#include "record/RecordQueries.h"
#include "record/RecordWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace lerno::record {
namespace {

constexpr std::int64_t Now = 1'800'000'000'000; // UTC milliseconds

class Store : public ::testing::Test {
protected:
  QString path() const { return dir.filePath(QString::fromLatin1(RecordFileName)); }
  SessionRecord session(const QString& chars = QStringLiteral("q7")) const {
    SessionRecord s;
    s.startedMs = Now;
    s.day = dayOf(Now);
    s.method = QStringLiteral("Varden");
    s.charsAtStart = chars;
    return s;
  }
  AnswerRecord answer(std::int64_t sessionId, QChar sent, QChar typed, std::int64_t atMs = Now) const {
    AnswerRecord a;
    a.sessionId = sessionId;
    a.atMs = atMs;
    a.day = dayOf(atMs);
    a.sent = sent;
    a.typed = typed;
    a.correct = sent == typed;
    a.timedOut = typed.isNull();
    if (!typed.isNull())
      a.reactionMs = 640;
    a.charWpm = 18;
    a.overallWpm = 12.5;
    a.method = QStringLiteral("Varden");
    return a;
  }
  QStringList query(const char* sql) const { return test::queryRecord(path(), sql); }

  QTemporaryDir tempDir;
  QDir dir{tempDir.path()};
};

TEST_F(Store, KeepsSessionsAndAnswersInTheDocumentedTables) {
  {
    RecordStore store(path());
    ASSERT_TRUE(store.open());
    const auto id = store.beginSession(session());
    ASSERT_TRUE(id);
    ASSERT_TRUE(store.addAnswer(answer(*id, u'q', u'x')));
    ASSERT_TRUE(store.addAnswer(answer(*id, u'q', u'Q', Now + 1000)));
    ASSERT_TRUE(store.addAnswer(answer(*id, u'7', QChar(), Now + 2000)));
    ASSERT_TRUE(store.endSession(*id, Now + 60000, QStringLiteral("q7z"), 3));
  }
  EXPECT_EQ(query("PRAGMA user_version"), QStringList{QStringLiteral("1")});
  EXPECT_EQ(query("PRAGMA journal_mode"), QStringList{QStringLiteral("wal")});
  EXPECT_EQ(query("SELECT started_ms, ended_ms, method, chars_at_start, chars_at_end, rating FROM sessions"),
            QStringList{QStringLiteral("1800000000000|1800000060000|Varden|q7|q7z|3")});
  EXPECT_EQ(query("SELECT sent, typed, timed_out, correct, stray, reaction_ms, char_wpm, overall_wpm "
                  "FROM answers ORDER BY at_ms"),
            (QStringList{QStringLiteral("q|x|0|0|0|640|18.0|12.5"), QStringLiteral("q|Q|0|0|0|640|18.0|12.5"),
                         QStringLiteral("7|NULL|1|0|0|NULL|18.0|12.5")}));

  // Read back through a fresh store, as the statistics window does.
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  const auto latest = store.latestAnswers(u'q', 10);
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest[0].typed, u'Q'); // newest first
  EXPECT_EQ(latest[0].reactionMs, 640);
  EXPECT_EQ(latest[0].day, dayOf(Now));
  EXPECT_EQ(store.lastSession()->charsAtEnd, QStringLiteral("q7z"));
  EXPECT_EQ(store.characterTotals().size(), 2u);
  EXPECT_EQ(store.mistakes().size(), 2u); // 'Q' for 'q' is a different key, so a mistake
}

TEST_F(Store, BuildsTheTablesInAnEmptyFile) {
  QFile empty(path());
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  EXPECT_EQ(store.schemaVersion(), SchemaVersion);
  EXPECT_EQ(store.failure(), Failure::None);
  EXPECT_TRUE(store.beginSession(session()));
}

TEST_F(Store, KeepsADamagedFileAsideAndStartsAFreshOne) {
  const QByteArray garbage(8192, 'x');
  QFile damaged(path());
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(garbage);
  damaged.close();

  RecordStore store(path());
  ASSERT_TRUE(store.open());
  EXPECT_EQ(store.failure(), Failure::Corrupt);
  ASSERT_FALSE(store.setAsideAs().isEmpty());
  QFile kept(dir.filePath(store.setAsideAs()));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), garbage);
  EXPECT_TRUE(store.beginSession(session()));
  EXPECT_EQ(
      failureMessage(store.failure(), QStringLiteral("lerno-record.sqlite"), store.setAsideAs(), true, {}),
      QStringLiteral("The learning record \"lerno-record.sqlite\" was damaged. It has been kept as \"%1\" "
                     "and a new record has been started.")
          .arg(store.setAsideAs()));
}

TEST_F(Store, AReadOnlyRecordRefusesWritesAndKeepsItsRows) {
  {
    RecordStore store(path());
    ASSERT_TRUE(store.open());
    ASSERT_TRUE(store.beginSession(session()));
  }
  RecordStore readOnly(path(), RecordStore::Access::ReadOnly);
  ASSERT_TRUE(readOnly.open());
  EXPECT_FALSE(readOnly.beginSession(session()));
  EXPECT_EQ(readOnly.failure(), Failure::ReadOnly);
  EXPECT_EQ(query("SELECT count(*) FROM sessions"), QStringList{QStringLiteral("1")});
}

TEST_F(Store, AFileFromANewerVersionIsLeftAlone) {
  {
    RecordStore store(path());
    ASSERT_TRUE(store.open());
  }
  query("PRAGMA user_version = 7");
  RecordStore store(path());
  EXPECT_FALSE(store.open());
  EXPECT_EQ(store.failure(), Failure::TooNew);
  EXPECT_EQ(query("PRAGMA user_version"), QStringList{QStringLiteral("7")});
}

TEST_F(Store, TwoCopiesWriteToOneFileAndAHeldLockIsReported) {
  RecordStore first(path());
  RecordStore second(path());
  ASSERT_TRUE(first.open());
  ASSERT_TRUE(second.open());
  const auto a = first.beginSession(session());
  const auto b = second.beginSession(session());
  ASSERT_TRUE(a && b);
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(first.addAnswer(answer(*a, u'q', u'q', Now + i)));
    ASSERT_TRUE(second.addAnswer(answer(*b, u'7', u'7', Now + i)));
  }
  EXPECT_EQ(query("SELECT session_id, count(*) FROM answers GROUP BY session_id"),
            (QStringList{QStringLiteral("%1|50").arg(*a), QStringLiteral("%1|50").arg(*b)}));
  EXPECT_EQ(query("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});

  // Another program that keeps a write transaction open holds the record past the wait.
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(first.addAnswer(answer(*a, u'q', u'q')));
  EXPECT_EQ(first.failure(), Failure::Locked);
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(query("SELECT count(*) FROM answers"), QStringList{QStringLiteral("100")});
}

TEST_F(Store, TheWriterKeepsOrderAndReportsOnlyItsFirstFailure) {
  auto store = std::make_unique<RecordStore>(path());
  ASSERT_TRUE(store->open());
  std::vector<Failure> reported;
  RecordWriter writer(std::move(store), [&reported](Failure f, QString, QString) { reported.push_back(f); });
  const auto id = writer.call([this](RecordStore& s) { return s.beginSession(session()); });
  ASSERT_TRUE(id);
  for (int i = 0; i < 20; ++i)
    writer.post([this, id, i](RecordStore& s) { return s.addAnswer(answer(*id, u'q', u'q', Now + i)); });
  writer.flush();
  QStringList inOrder;
  for (int i = 0; i < 20; ++i)
    inOrder << QString::number(i);
  EXPECT_EQ(
      query(
          "SELECT group_concat(at, ',') FROM (SELECT at_ms - 1800000000000 AS at FROM answers ORDER BY id)"),
      QStringList{inOrder.join(QLatin1Char(','))});

  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  writer.post([this, id](RecordStore& s) { return s.addAnswer(answer(*id, u'q', u'q')); });
  writer.flush();
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  writer.post([this, id](RecordStore& s) { return s.addAnswer(answer(*id, u'q', u'q')); });
  writer.flush();
  EXPECT_EQ(reported, std::vector<Failure>{Failure::Locked});
  EXPECT_EQ(query("SELECT count(*) FROM answers"), QStringList{QStringLiteral("20")}); // later writes dropped
}

TEST(RecordFailures, SQLiteCodesAndMessages) {
  const struct {
    int code;
    Failure failure;
  } codes[] = {{SQLITE_BUSY, Failure::Locked},       {SQLITE_BUSY_SNAPSHOT, Failure::Locked},
               {SQLITE_READONLY, Failure::ReadOnly}, {SQLITE_READONLY_DBMOVED, Failure::ReadOnly},
               {SQLITE_CANTOPEN, Failure::ReadOnly}, {SQLITE_FULL, Failure::Full},
               {SQLITE_CORRUPT, Failure::Corrupt},   {SQLITE_NOTADB, Failure::Corrupt},
               {SQLITE_IOERR_WRITE, Failure::Other}, {SQLITE_DONE, Failure::None}};
  for (const auto& c : codes)
    EXPECT_EQ(failureOfCode(c.code), c.failure) << c.code;
  EXPECT_EQ(
      failureMessage(Failure::Full, QStringLiteral("r.sqlite"), {}, false, {}),
      QStringLiteral("The learning record \"r.sqlite\" cannot be written: the disk is full. The drill goes "
                     "on without recording answers until Lerno Morse is started again; what was "
                     "recorded before is kept."));
  // Starting again does not make a file writable or a newer record older.
  for (const Failure failure : {Failure::ReadOnly, Failure::TooNew})
    EXPECT_FALSE(failureMessage(failure, QStringLiteral("r.sqlite"), {}, false, {}).contains(QLatin1String("again")));
}

TEST_F(Store, StatisticsAndWeakCharactersComeFromTheRecord) {
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  EXPECT_FALSE(weakCharacterText(store, [] { return 0.5; })); // nothing recorded yet
  const auto id = store.beginSession(session(QStringLiteral("q7")));
  std::vector<AnswerRecord> rows;
  for (int i = 0; i < 10; ++i) {
    rows.push_back(answer(*id, u'q', u'q', Now - 2 * DayMs + i));
    rows.push_back(answer(*id, u'7', i < 3 ? u'7' : u'8', Now - 2 * DayMs + i));
  }
  ASSERT_TRUE(store.addAnswers(rows));

  const StatisticsData data = loadStatistics(store, QStringLiteral("q7z"), Now);
  ASSERT_EQ(data.characters.size(), 3u);
  EXPECT_DOUBLE_EQ(*data.characters[1].recentAccuracy, 0.3);
  EXPECT_EQ(data.characters[2].answers, 0);
  ASSERT_EQ(data.confusions.size(), 1u);
  EXPECT_EQ(data.confusions[0].count, 7);
  ASSERT_EQ(data.days.size(), static_cast<std::size_t>(ProgressDays));
  EXPECT_DOUBLE_EQ(*data.days[ProgressDays - 3].accuracy, 0.65);

  // '7' is weak, 'q' is known: with evenly spread draws '7' fills most of the groups.
  double d = 0.0;
  const QString text = *weakCharacterText(store, [&d] { return d = std::fmod(d + 0.0137, 1.0); });
  EXPECT_EQ(text.size(), WeakGroupCount * 6 - 1);
  EXPECT_GT(text.count(u'7'), 2 * text.count(u'q'));
  EXPECT_GT(text.count(u'q'), 0);
}

} // namespace
} // namespace lerno::record
