/*
 * Tests the SQLite-backed RecordStore: the columns it writes, copies and sent words, upgrades of
 * older record files, reading a file that cannot be written, recovery from damaged files, locking
 * between connections, the ordered background writer, and a character memory cache kept answer by
 * answer against one rebuilt from all answers. The Store fixture gives each test a temporary
 * folder with a record path in it, and helpers that build sessions, answers, sent words and noisy
 * answers dated from the fixed time Now. Checks go through queryRecord, a separate raw SQLite
 * connection, so they see what reached the file rather than the store's own state. DamagedStore
 * fills a record with thousands of rows and then overwrites chosen pages of it.
 */
#include "record/RecordStore.h"
#include "FullDisk.h"
#include "QueryRecord.h"
#include "conditions/ConditionsMixer.h"
#include "record/MemoryCache.h"
#include "record/RecordQueries.h"
#include "record/RecordRows.h"
#include "record/RecordWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace lerno::record {
namespace {

constexpr std::int64_t Now = 1'800'000'000'000; // UTC milliseconds

// Sets or clears the immutable flag of a file or folder, as chattr +i / -i does.
bool setImmutable(const QString& name, bool on) {
  // A read-only descriptor is enough for the flag ioctls, and it opens folders as well as files.
  const int fd = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_NONBLOCK);
  if (fd < 0)
    return false;
  int flags = 0;
  // The current flags are read first so only the immutable bit changes; setting it needs
  // privilege, and a refusal returns false.
  bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (done) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  ::close(fd);
  return done;
}

class Store : public ::testing::Test {
protected:
  QString path() const { return dir.filePath(QString::fromLatin1(RecordFileName)); }
  // Sessions carry no source, which the store records as drill, as the first test shows.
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
    // The comparison is exact, so 'Q' typed for 'q' is wrong.
    a.correct = sent == typed;
    // A null typed character marks a time-out; its reaction time then stays empty.
    a.timedOut = typed.isNull();
    if (!typed.isNull())
      a.reactionMs = 640;
    a.charWpm = 18;
    a.overallWpm = 12.5;
    a.method = QStringLiteral("Varden");
    return a;
  }
  QStringList query(const char* sql) const { return test::queryRecord(path(), sql); }
  // "CQ" sent at 18 wpm and decoded as `decoded`, its timing not measured.
  static SendingRecord sentWord(std::int64_t sessionId, std::int64_t atMs, const QString& decoded) {
    SendingRecord word;
    word.sessionId = sessionId;
    word.atMs = atMs;
    word.day = dayOf(atMs);
    word.target = QStringLiteral("CQ");
    word.decoded = decoded;
    word.wpm = 18;
    return word;
  }
  // The answer given in Daily Practice, in noise and fading behind a narrow filter.
  static AnswerRecord inNoise(AnswerRecord a) {
    a.source = QStringLiteral("review");
    // In field order snr, fading, interference, filter: noise at -3.5 dB, fading, no interference,
    // a 400 Hz filter.
    a.conditions = {-3.5, QStringLiteral("15 dB, 8 s"), {}, 400.0};
    return a;
  }

  QTemporaryDir tempDir;
  // Built from tempDir, so it must be declared after it: members are initialised in declaration
  // order.
  QDir dir{tempDir.path()};
};

TEST_F(Store, KeepsSessionsAndAnswersInTheDocumentedTables) {
  {
    RecordStore store(path());
    ASSERT_TRUE(store.open());
    const auto id = store.beginSession(session());
    ASSERT_TRUE(id);
    // A wrong key, a key in the other case and a time-out in noise, so each kind of answer lands
    // in the tables.
    ASSERT_TRUE(store.addAnswer(answer(*id, u'q', u'x')));
    ASSERT_TRUE(store.addAnswer(answer(*id, u'q', u'Q', Now + 1000)));
    ASSERT_TRUE(store.addAnswer(inNoise(answer(*id, u'7', QChar(), Now + 2000))));
    ASSERT_TRUE(store.endSession(*id, Now + 60000, QStringLiteral("q7z"), 3));
  }
  // Schema version 3 and write-ahead logging are what a fresh store sets up.
  EXPECT_EQ(query("PRAGMA user_version"), QStringList{QStringLiteral("3")});
  EXPECT_EQ(query("PRAGMA journal_mode"), QStringList{QStringLiteral("wal")});
  // The unset source is stored as drill; the characters at the end and the rating come from
  // endSession.
  EXPECT_EQ(query("SELECT started_ms, ended_ms, method, chars_at_start, chars_at_end, rating, source FROM sessions"),
            QStringList{QStringLiteral("1800000000000|1800000060000|Varden|q7|q7z|3|drill")});
  // In time order: the time-out has no typed key and no reaction, and only the noisy answer
  // carries conditions.
  EXPECT_EQ(query("SELECT sent, typed, timed_out, correct, stray, reaction_ms, char_wpm, overall_wpm, "
                  "source, snr_db, fading, interference, filter_hz FROM answers ORDER BY at_ms"),
            (QStringList{QStringLiteral("q|x|0|0|0|640|18.0|12.5|drill|NULL|NULL|NULL|NULL"),
                         QStringLiteral("q|Q|0|0|0|640|18.0|12.5|drill|NULL|NULL|NULL|NULL"),
                         QStringLiteral("7|NULL|1|0|0|NULL|18.0|12.5|review|-3.5|15 dB, 8 s|NULL|400.0")}));

  // Read back through a fresh store, as the statistics window does.
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  const auto latest = store.latestAnswers(u'q', 10);
  ASSERT_EQ(latest.size(), 2u);
  EXPECT_EQ(latest[0].typed, u'Q'); // newest first
  EXPECT_EQ(latest[0].reactionMs, 640);
  EXPECT_EQ(latest[0].day, dayOf(Now));
  EXPECT_EQ(store.lastSession()->charsAtEnd, QStringLiteral("q7z"));
  // Totals are kept per sent character: one row each for q and 7.
  EXPECT_EQ(store.characterTotals().size(), 2u);
  EXPECT_EQ(store.mistakes().size(), 2u); // 'Q' for 'q' is a different key, so a mistake
  const auto noisy = store.latestAnswers(u'7', 1);
  ASSERT_EQ(noisy.size(), 1u);
  EXPECT_EQ(noisy[0].source, QStringLiteral("review"));
  // Conditions read back as written, and an answer without conditions reads back with all of them
  // empty.
  EXPECT_EQ(noisy[0].conditions, inNoise({}).conditions);
  EXPECT_EQ(latest[0].conditions, RecordedConditions{});
}

TEST_F(Store, KeepsCopiedItemsAndSentWordsWithTheirSessions) {
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  // Two sessions of different sources begun in this order, so the most recent session overall is
  // the sending one.
  SessionRecord copying = session();
  copying.source = QStringLiteral("copy");
  const auto copyId = store.beginSession(copying);
  SessionRecord sending = session();
  sending.source = QStringLiteral("sending");
  const auto sendId = store.beginSession(sending);
  ASSERT_TRUE(copyId && sendId);
  EXPECT_EQ(store.lastSessionOf(QStringLiteral("copy"))->id, *copyId);
  EXPECT_EQ(store.lastSessionOf(QStringLiteral("sending"))->id, *sendId);
  // No Daily Practice session exists, so lastSessionOf finds none.
  EXPECT_FALSE(store.lastSessionOf(QStringLiteral("review")));
  EXPECT_EQ(store.lastSession()->id, *sendId);

  // The first copy leaves its typed text a null QString; the second is copied exactly.
  const CopyRecord copy{*copyId, Now, dayOf(Now), QStringLiteral("Callsigns"), QStringLiteral("F/G4XYZ/P"),
                        QString(), 9, 0.0, 25, 18, {10.0, {}, {}, 500.0}, 2};
  const CopyRecord exact{*copyId, Now + 9000, dayOf(Now + 9000), QStringLiteral("Words"),
                         QStringLiteral("the"), QStringLiteral("the"), 0, 100, 25, 18, {}, 0};
  ASSERT_TRUE(store.addCopy(copy));
  ASSERT_TRUE(store.addCopy(exact));
  SendingRecord word = sentWord(*sendId, Now + 20000, QStringLiteral("C*"));
  word.wpm = 17.5;
  word.dahDitRatio = 3.2;
  word.elementGap = 0.9;
  word.characterGap = 3.4;
  word.ditSpread = 0.08;
  word.rating = 71;
  ASSERT_TRUE(store.addSending(word));

  // An empty copy is kept as an empty text, not as nothing.
  EXPECT_EQ(query("SELECT typed IS NULL, typed FROM copies ORDER BY id"), (QStringList{"0|", "0|the"}));
  CopyRecord emptyCopy = copy;
  emptyCopy.typed = QStringLiteral("");
  // So the first copy reads back with an empty, not a null, typed text, and copies come back in
  // the order written.
  EXPECT_EQ(store.copiesFrom(dayOf(Now)), (std::vector<CopyRecord>{emptyCopy, exact}));
  EXPECT_EQ(store.sendingsFrom(dayOf(Now)), std::vector<SendingRecord>{word});
  // A day after every row gives nothing, as a day before every row gives all of them elsewhere.
  EXPECT_TRUE(store.sendingsFrom(dayOf(Now + 2 * DayMs)).empty());
  // Sending practice leaves the receiving statistics alone.
  EXPECT_TRUE(store.characterTotals().empty());
}

TEST(RecordedConditions, OnlyTheConditionsSwitchedOnAreKept) {
  ConditionSettings off;
  off.snrDb = 3; // values of conditions that are off are not kept
  off.filterWidthHz = 250;
  ConditionSettings noise = off;
  noise.noise = true;
  ConditionSettings fading = off;
  fading.fading = true;
  fading.fadingDepthDb = 22.5;
  ConditionSettings above = off;
  above.interference = true;
  ConditionSettings below = above;
  // Interference below the carrier with its own level; its other settings keep their defaults.
  below.interferenceOffsetHz = -120;
  below.interferenceLevelDb = 3;
  ConditionSettings filter = off;
  filter.filter = true;
  const struct {
    const char* name;
    ConditionSettings settings;
    RecordedConditions recorded;
  } cases[] = {
      {"all off", off, {}},
      {"noise", noise, {3.0, {}, {}, {}}},
      {"fading", fading, {{}, QStringLiteral("22.5 dB, 8 s"), {}, {}}},
      {"interference above", above, {{}, {}, QStringLiteral("+250 Hz, 18 wpm, -6 dB"), {}}},
      {"interference below", below, {{}, {}, QStringLiteral("-120 Hz, 18 wpm, 3 dB"), {}}},
      {"filter", filter, {{}, {}, {}, 250.0}},
  };
  // Each field is compared on its own, so a failure names the field and the case.
  for (const auto& c : cases) {
    const RecordedConditions recorded = recordedConditions(c.settings);
    EXPECT_EQ(recorded.snrDb, c.recorded.snrDb) << c.name;
    EXPECT_EQ(recorded.fading, c.recorded.fading) << c.name;
    EXPECT_EQ(recorded.interference, c.recorded.interference) << c.name;
    EXPECT_EQ(recorded.filterHz, c.recorded.filterHz) << c.name;
  }
}

TEST_F(Store, AnOlderRecordIsUpgradedInPlaceWithNothingLost) {
  // Written by the releases before: two drills (one never stopped), eight answers among them
  // a wrong key, a stray one and a time-out; version 2 adds an answer of Daily Practice in
  // noise and a typing calibration.
  const struct {
    const char* file;
    const char* version;
    int answers;
    const char* sources; // what the answers came from, and in which band
    const char* memory;  // the memory cache rebuilt after one more answer
  } cases[] = {
      {"/record-v1.sqlite", "1", 8, "drill|NULL|NULL|NULL|NULL", "7clean kadverse kclean mclean qclean zclean"},
      {"/record-v2.sqlite", "2", 9, "drill|NULL|NULL|NULL|NULL review|10.0|NULL|NULL|500.0",
       "7clean kadverse kclean mclean qclean zclean"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Each case starts from a copy of a stored sample file, made writable so the store can upgrade
    // it.
    QFile::remove(path());
    ASSERT_TRUE(QFile::copy(QStringLiteral(LERNO_TEST_DATA) + QLatin1String(c.file), path()));
    QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    // The sample's own version, checked before the store touches it.
    ASSERT_EQ(query("PRAGMA user_version"), QStringList{QLatin1String(c.version)});
    const char* const tables[] = {"SELECT id, started_ms, ended_ms, day, method, chars_at_start, chars_at_end, "
                                  "rating FROM sessions ORDER BY id",
                                  "SELECT id, session_id, at_ms, day, sent, typed, timed_out, correct, stray, "
                                  "reaction_ms, char_wpm, overall_wpm FROM answers ORDER BY id",
                                  "SELECT * FROM character_totals ORDER BY sent"};
    // Rows of the three old tables taken before the upgrade, to compare after it.
    std::vector<QStringList> before;
    for (const char* sql : tables)
      before.push_back(query(sql));
    ASSERT_EQ(before[1].size(), static_cast<std::size_t>(c.answers));

    RecordStore store(path());
    ASSERT_TRUE(store.open());
    EXPECT_EQ(query("PRAGMA user_version"), QStringList{QStringLiteral("3")});
    for (std::size_t i = 0; i < std::size(tables); ++i)
      EXPECT_EQ(query(tables[i]), before[i]) << tables[i];
    // The new answer columns are filled for old rows: version 1 answers all read as drill without
    // conditions; the version 2 sample adds a noisy Daily Practice answer.
    EXPECT_EQ(query("SELECT group_concat(s, ' ') FROM (SELECT DISTINCT source || '|' || ifnull(snr_db, 'NULL') || "
                    "'|' || ifnull(fading, 'NULL') || '|' || ifnull(interference, 'NULL') || '|' || "
                    "ifnull(filter_hz, 'NULL') AS s FROM answers ORDER BY 1)"),
              QStringList{QLatin1String(c.sources)});
    EXPECT_EQ(query("SELECT DISTINCT source FROM sessions"), QStringList{QStringLiteral("drill")});
    // Old sessions read as drill, and the new copy and sending tables start empty.
    EXPECT_EQ(query("SELECT count(*) FROM copies UNION ALL SELECT count(*) FROM sendings"), (QStringList{"0", "0"}));
    EXPECT_EQ(query("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});

    // The upgraded record is read and written like a new one.
    int read = 0;
    EXPECT_TRUE(store.forEachAnswer([&read](const AnswerRecord&) { ++read; }));
    EXPECT_EQ(read, c.answers);
    // Both samples hold two drills, so a new answer can refer to session 2.
    EXPECT_TRUE(store.addAnswer(inNoise(answer(2, u'k', u'k'))));
    EXPECT_TRUE(store.addCalibration({Now, dayOf(Now), 212, 15}));
    EXPECT_TRUE(store.addCopy({2, Now, dayOf(Now), QStringLiteral("Words"), QStringLiteral("a"),
                               QStringLiteral("a"), 0, 100, 20, 20, {}, 0}));
    // The cache is rebuilt from all answers, the new noisy k included, which is why k has rows in
    // both bands.
    EXPECT_TRUE(rebuildCharacterMemory(store));
    EXPECT_EQ(query("SELECT group_concat(c, ' ') FROM (SELECT character || band AS c FROM character_memory "
                    "ORDER BY 1)"),
              QStringList{QLatin1String(c.memory)});
  }
}

TEST_F(Store, AnOlderRecordThatCannotBeUpgradedOnAFullDiskIsReadAsItStands) {
  ASSERT_TRUE(QFile::copy(QStringLiteral(LERNO_TEST_DATA "/record-v1.sqlite"), path()));
  QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
  // The file's bytes before anything touches it, to show afterwards that they are unchanged.
  const QByteArray before = [this] {
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  const test::FullDisk full;
  RecordStore writer(path());
  // The upgrade must write, so the writing store fails to open and reports Full.
  EXPECT_FALSE(writer.open());
  EXPECT_EQ(writer.failure(), Failure::Full);
  // The reader opens the old file as it stands, at version 1, and reads its eight answers.
  const auto reader = openForReading(path());
  ASSERT_TRUE(reader->isOpen()) << static_cast<int>(reader->failure());
  EXPECT_EQ(reader->schemaVersion(), 1) << "left as it was";
  int answers = 0;
  EXPECT_TRUE(reader->forEachAnswer([&answers](const AnswerRecord&) { ++answers; }));
  EXPECT_EQ(answers, 8);
  // The reader refuses writes, and the file's bytes stay as they were.
  EXPECT_FALSE(reader->addAnswer(answer(1, u'k', u'k')));
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
}

TEST_F(Store, BuildsTheTablesInAnEmptyFile) {
  // A zero-byte file is taken for a new record, not for damage: open builds the tables and reports
  // no failure.
  QFile empty(path());
  ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
  empty.close();
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  EXPECT_EQ(store.schemaVersion(), SchemaVersion);
  EXPECT_EQ(store.failure(), Failure::None);
  EXPECT_TRUE(store.beginSession(session()));
}

// A real record of 3,000 answers in a drill, a Daily Practice session and a copy run of 300
// items, with one page of the file damaged.
class DamagedStore : public Store {
protected:
  // 3000 answers in three sessions of 1000 each, so the tables span many pages.
  static constexpr int Answers = 3000;
  static constexpr int Copies = 300;
  void SetUp() override {
    RecordStore store(path());
    ASSERT_TRUE(store.open());
    std::vector<AnswerRecord> rows;
    for (const char* source : {"drill", "review", "copy"}) {
      SessionRecord s = session();
      s.source = QLatin1String(source);
      const auto id = store.beginSession(s);
      ASSERT_TRUE(id);
      for (int i = 0; i < Answers / 3; ++i)
        rows.push_back(inNoise(answer(*id, u'q', i % 4 ? u'q' : u'x', Now + static_cast<int>(rows.size()))));
    }
    ASSERT_TRUE(store.addAnswers(rows));
    ASSERT_TRUE(store.addCalibration({Now, dayOf(Now), 205.5, 15}));
    for (int i = 0; i < Copies; ++i)
      ASSERT_TRUE(store.addCopy({3, Now, dayOf(Now), QStringLiteral("Words"), QStringLiteral("the"),
                                 QStringLiteral("teh"), 2, 33.3, 20, 15, {}, 1}));
    ASSERT_TRUE(store.addSending(sentWord(3, Now, QStringLiteral("CQ"))));
  } // closing the store writes the journal into the file
  // A leaf page of a table or index (the third, when there are so many), and the rows on it.
  std::pair<int, int> leafOf(const char* name) const {
    // dbstat lists each page of a table or index; this takes the third leaf page by page number,
    // or an earlier one when the object has fewer pages, with its count of rows.
    const QString sql = QStringLiteral("SELECT pageno, ncell FROM dbstat WHERE name = '%1' AND "
                                       "pagetype = 'leaf' ORDER BY pageno LIMIT 1 OFFSET "
                                       "min(2, (SELECT count(*) - 1 FROM dbstat WHERE name = '%1'))")
                            .arg(QLatin1String(name));
    // The query gives one line "page|cells"; with no row, value(0) is empty and the page reads as
    // 0.
    const QStringList row = query(sql.toUtf8().constData()).value(0).split(QLatin1Char('|'));
    return {row.value(0).toInt(), row.value(1).toInt()};
  }
  QByteArray contents() const {
    QFile file(path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Writes raw bytes into the file, past SQLite, to damage it.
  void overwrite(qint64 at, const QByteArray& bytes) const {
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(at);
    file.write(bytes);
  }
  // A page numbered n starts at byte (n - 1) * PageSize, since SQLite numbers pages from 1.
  static constexpr int PageSize = 4096;
};

TEST_F(DamagedStore, AnIndexWithWrongEntriesIsRebuiltInPlace) {
  // The first entry of an index page points at an answer that does not exist: the page is
  // whole, its contents wrong. An entry is its length, its fields, and the answer's rowid
  // last, here in two bytes.
  const qint64 page = static_cast<qint64>(leafOf("answers_by_character").first - 1) * PageSize;
  const QByteArray bytes = contents();
  const auto byteAt = [&bytes](qint64 at) { return static_cast<unsigned char>(bytes.at(at)); };
  // A leaf page's eight-byte header is followed by its cell pointers; the first, big-endian in
  // bytes 8 and 9, is the first entry's offset within the page.
  const qint64 entry = page + (byteAt(page + 8) << 8 | byteAt(page + 9));
  ASSERT_LT(byteAt(entry), 0x80); // a length of one byte
  // The rowid's last two bytes end the entry, at its length byte plus payload length less two;
  // they are replaced with bytes naming no existing answer.
  overwrite(entry + 1 + byteAt(entry) - 2, QByteArray("\x7f\xff", 2));
  // The damage is real: integrity_check no longer reports ok.
  ASSERT_NE(query("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});

  RecordStore store(path());
  ASSERT_TRUE(store.open());
  // Reading by character still finds every one of the 3000 answers.
  EXPECT_EQ(store.latestAnswers(u'q', 5000).size(), static_cast<std::size_t>(Answers));
  const auto recovery = store.takeRecovery();
  ASSERT_TRUE(recovery);
  EXPECT_EQ(recoveryMessage(QStringLiteral("r.sqlite"), *recovery),
            QStringLiteral("The learning record \"r.sqlite\" was damaged. Its indexes have been rebuilt; "
                           "nothing was lost."));
  EXPECT_FALSE(store.takeRecovery()); // said once
  EXPECT_EQ(query("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
  // Index damage is mended in place: no copy of the file is set aside.
  EXPECT_EQ(dir.entryList({QStringLiteral("*damaged*")}), QStringList());
}

TEST_F(DamagedStore, EveryReadableRowIsCarriedIntoANewRecord) {
  const struct {
    const char* damaged; // a leaf page of it is overwritten
    const char* lost;    // whose rows are lost with the page
    const char* sessionsRead; // the others stand in for the lost ones
  } cases[] = {{"answers_by_character", "", "1 drill, 1 Daily Practice session and 1 copy session"},
               {"answers", "answers", "1 drill, 1 Daily Practice session and 1 copy session"},
               {"sessions", "", "no session"},
               {"copies", "copies", "1 drill, 1 Daily Practice session and 1 copy session"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damaged);
    // SetUp and TearDown are called by hand, with the folder emptied between them, so each case
    // starts from a fresh record.
    TearDown();
    for (const QString& name : dir.entryList(QDir::Files))
      dir.remove(name);
    SetUp();
    const auto [page, rowsOnPage] = leafOf(c.damaged);
    // The whole page is filled with one repeated byte, so none of its rows can be read.
    overwrite(static_cast<qint64>(page - 1) * PageSize, QByteArray(PageSize, '\xff'));
    const QByteArray damaged = contents();

    RecordStore store(path());
    ASSERT_TRUE(store.open());
    // The statistics' first read finds the damage, and is answered from the new record.
    const QLatin1String lost(c.lost);
    // Only damage to the answers table loses answers, as many as the page held; damage to an
    // index, sessions or copies loses none.
    const int expected = Answers - (lost == QLatin1String("answers") ? rowsOnPage : 0);
    const int copiesLost = lost == QLatin1String("copies") ? rowsOnPage : 0;
    EXPECT_EQ(store.latestAnswers(u'q', 5000).size(), static_cast<std::size_t>(expected));
    // Copies are read from a day before any row, so every copy left is counted.
    EXPECT_EQ(store.copiesFrom(QStringLiteral("2000-01-01")).size(), static_cast<std::size_t>(Copies - copiesLost));
    const auto recovery = store.takeRecovery();
    ASSERT_TRUE(recovery);
    // Damage to a table page is not mended in place: the file is set aside and a new one built.
    EXPECT_EQ(recovery->kind, Recovery::Kind::Rebuilt);
    EXPECT_EQ(recoveryMessage(QStringLiteral("r.sqlite"), *recovery),
              QStringLiteral("The learning record \"r.sqlite\" was damaged. It has been kept as \"%1\" and a "
                             "new record has been started with what could be read: %2 answers; %3; %4 copied "
                             "items%5 and 1 sent word.")
                  .arg(recovery->setAsideAs)
                  .arg(expected)
                  .arg(QLatin1String(c.sessionsRead))
                  .arg(Copies - copiesLost)
                  .arg(copiesLost ? QStringLiteral(" (%1 lost)").arg(copiesLost) : QString()));
    QFile kept(dir.filePath(recovery->setAsideAs));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The set-aside file holds the damaged bytes unchanged.
    EXPECT_EQ(kept.readAll(), damaged);
    EXPECT_EQ(query("PRAGMA integrity_check"), QStringList{QStringLiteral("ok")});
    // Totals in the new record are recounted from the answers carried over: one character, as many
    // answers as survived.
    EXPECT_EQ(query("SELECT count(*), sum(answers) FROM character_totals"),
              QStringList{QStringLiteral("1|%1").arg(expected)});
    // Sessions 1 to 3 exist in every case, so the carried answers keep their session ids.
    EXPECT_EQ(query("SELECT id FROM sessions"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(query("SELECT DISTINCT source, snr_db, fading, interference, filter_hz FROM answers"),
              QStringList{QStringLiteral("review|-3.5|15 dB, 8 s|NULL|400.0")});
    EXPECT_EQ(query("SELECT at_ms, median_ms, trials FROM calibrations"),
              QStringList{QStringLiteral("%1|205.5|15").arg(Now)});
    // All copies share one typed text and repeat count, so DISTINCT leaves one copy line beside
    // the one sending line.
    EXPECT_EQ(query("SELECT DISTINCT session_id, typed, repeats FROM copies UNION ALL SELECT session_id, decoded, "
                    "rating FROM sendings"),
              (QStringList{"3|teh|1", "3|CQ|0"}));
    // The drill writes on into the new record with its session's number.
    EXPECT_TRUE(store.addAnswer(answer(3, u'q', u'q')));
  }
}

TEST_F(Store, TheMemoryCacheRebuiltFromTheAnswersEqualsTheOneKeptAnswerByAnswer) {
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  EXPECT_FALSE(store.latestCalibration());
  // Two calibrations, the later at 110 ms; replaySettings takes the latest as the typing latency.
  ASSERT_TRUE(store.addCalibration({Now - 3 * DayMs, dayOf(Now - 3 * DayMs), 240, 15}));
  ASSERT_TRUE(store.addCalibration({Now - 2 * DayMs, dayOf(Now - 2 * DayMs), 110, 15}));
  EXPECT_EQ(store.latestCalibration()->medianMs, 110);
  const review::ReplaySettings settings = replaySettings(store);
  EXPECT_EQ(settings.typingLatencyMs, 110);

  // Four days of two characters: right at 330 ms (Hard with this latency, Good with the
  // default), wrong, timed out, stray, and in noise; more answers a day than review it.
  const auto id = store.beginSession(session());
  ASSERT_TRUE(id);
  std::vector<AnswerRecord> history;
  for (int day = 0; day < 4; ++day) {
    for (int i = 0; i < 5; ++i) {
      // Answers are two days apart, five a day and 4 s apart; each 7 follows its q by 2 s.
      const std::int64_t at = Now + day * 2 * DayMs + i * 4000;
      // q is wrong when day + i is a multiple of 3, right otherwise.
      AnswerRecord q = answer(*id, u'q', (day + i) % 3 ? u'q' : u'x', at);
      q.reactionMs = 330;
      // 7 times out on each day's second answer, is a stray key once on day 1, and is heard in
      // noise from day 2.
      AnswerRecord seven = answer(*id, u'7', i == 1 ? QChar() : u'7', at + 2000);
      seven.stray = i == 2 && day == 1;
      history.push_back(q);
      history.push_back(day >= 2 ? inNoise(seven) : seven);
    }
  }
  std::map<QChar, review::CharacterMemory> memories;
  for (const AnswerRecord& row : history) {
    ASSERT_TRUE(store.addAnswer(row));
    // reviewAnswerOf gives nothing for rows that review nothing; those leave the memory unchanged.
    const auto reviewed = review::reviewAnswerOf(row);
    if (!reviewed)
      continue;
    review::CharacterMemory& memory = memories[row.sent];
    memory.character = row.sent;
    review::applyAnswer(memory, *reviewed, settings);
    ASSERT_TRUE(store.writeCharacterMemory(memoryRecordsOf(memory)));
  }
  const auto kept = store.characterMemory();
  // Three rows, q clean, 7 clean and 7 in noise; the first one returned is 7's adverse band.
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].band, QLatin1String(AdverseBand)); // '7' in noise
  EXPECT_EQ(kept[0].modelVersion, review::MemoryModelVersion);

  // A row left from another model or another history is dropped by the rebuild.
  CharacterMemoryRecord stale = kept[2];
  stale.character = u'z';
  stale.modelVersion = 0;
  ASSERT_TRUE(store.writeCharacterMemory({&stale, 1}));
  const auto rebuilt = rebuildCharacterMemory(store);
  ASSERT_TRUE(rebuilt);
  // The rebuild covers the two characters answered, drops z, and leaves the cache exactly as kept.
  EXPECT_EQ(rebuilt->size(), 2u);
  EXPECT_EQ(store.characterMemory(), kept);
}

// The replay reads only some columns and parses a day only when it changes: it must still
// give what the whole rows give.
TEST_F(Store, TheReplayReadGivesWhatTheWholeRowsGive) {
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  const auto id = store.beginSession(session());
  ASSERT_TRUE(id);
  // A non-ASCII character, a source outside the known ones, a stray and a clock set back: each
  // tests a column the replay reads on its own.
  AnswerRecord umlaut = answer(*id, u'\u00e4', u'\u00e4', Now + DayMs);
  umlaut.source = QStringLiteral("copy");
  umlaut.conditions.interference = QStringLiteral("+250 Hz, 18 wpm, -6 dB");
  AnswerRecord unknownMode = answer(*id, u'k', u'x', Now + DayMs);
  unknownMode.source = QStringLiteral("contest");
  unknownMode.conditions.filterHz = 250;
  AnswerRecord stray = answer(*id, u'k', u'k', Now + DayMs);
  stray.stray = true;
  const std::vector<AnswerRecord> rows = {
      answer(*id, u'q', u'q'), inNoise(answer(*id, u'7', QChar())), umlaut, unknownMode, stray,
      // The clock set back a day, then forward again.
      answer(*id, u'q', u'x', Now), answer(*id, u'q', u'q', Now + 2 * DayMs)};
  ASSERT_TRUE(store.addAnswers(rows));

  std::vector<review::ReviewAnswer> whole;
  ASSERT_TRUE(store.forEachAnswer([&whole](const AnswerRecord& row) {
    if (const auto answer = review::reviewAnswerOf(row))
      whole.push_back(*answer);
  }));
  std::vector<review::ReviewAnswer> replayed;
  ASSERT_TRUE(
      store.forEachReviewAnswer([&replayed](const review::ReviewAnswer& a) { replayed.push_back(a); }));
  // All rows but one give a review answer.
  ASSERT_EQ(whole.size(), rows.size() - 1);
  EXPECT_EQ(replayed, whole);
  EXPECT_EQ(replayed[2].sent, QChar(u'\u00e4'));
  // The answer set back to Now gets the first answer's day, so the day is parsed again when it
  // changes back.
  EXPECT_EQ(replayed[4].day, replayed[0].day);
}

TEST_F(Store, AFileThatIsNoDatabaseIsKeptAsideAndAFreshOneStarted) {
  // 8192 bytes of one repeated character, which SQLite does not open as a database.
  const QByteArray garbage(8192, 'x');
  QFile damaged(path());
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write(garbage);
  damaged.close();

  RecordStore store(path());
  ASSERT_TRUE(store.open());
  const auto recovery = store.takeRecovery();
  ASSERT_TRUE(recovery);
  QFile kept(dir.filePath(recovery->setAsideAs));
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // The unreadable file is kept byte for byte, and a new record is started in its place.
  EXPECT_EQ(kept.readAll(), garbage);
  EXPECT_TRUE(store.beginSession(session()));
  EXPECT_EQ(
      recoveryMessage(QStringLiteral("lerno-record.sqlite"), *recovery),
      QStringLiteral("The learning record \"lerno-record.sqlite\" was damaged. It has been kept as \"%1\" "
                     "and a new record has been started: nothing in it could be read.")
          .arg(recovery->setAsideAs));
}

TEST_F(Store, AReadOnlyRecordRefusesWritesAndKeepsItsRows) {
  {
    RecordStore store(path());
    ASSERT_TRUE(store.open());
    ASSERT_TRUE(store.beginSession(session()));
  }
  // Opened read-only: reading works, and a write fails with ReadOnly, leaving the row count at
  // one.
  RecordStore readOnly(path(), RecordStore::Access::ReadOnly);
  ASSERT_TRUE(readOnly.open());
  EXPECT_FALSE(readOnly.beginSession(session()));
  EXPECT_EQ(readOnly.failure(), Failure::ReadOnly);
  EXPECT_EQ(query("SELECT count(*) FROM sessions"), QStringList{QStringLiteral("1")});
}

TEST_F(Store, AFileFromANewerVersionIsLeftByteForByte) {
  // Written by a newer release in the rollback journal: opening it must not switch the
  // journal (a change to the file's header).
  const QByteArray newer =
      "CREATE TABLE later (x); PRAGMA user_version = " + QByteArray::number(SchemaVersion + 1);
  query(newer.constData());
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray before = file.readAll();
  file.close();
  RecordStore store(path());
  // The store refuses a newer schema with TooNew, changing no byte and leaving no journal or other
  // file beside it.
  EXPECT_FALSE(store.open());
  EXPECT_EQ(store.failure(), Failure::TooNew);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), before);
  EXPECT_EQ(dir.entryList(QDir::Files), QStringList{QString::fromLatin1(RecordFileName)});
}

// Where nothing can be written (an immutable file in an immutable folder, as on a read-only
// mount), the record is still read, and one of the version before as it stands.
TEST_F(Store, ARecordThatCannotBeWrittenIsStillRead) {
  // The file and its folder made immutable (or not) in place: starting chattr would fork a
  // process, which the thread sanitizer's build cannot follow.
  const auto lock = [this](const char* flag) {
    // "+i" sets the flag, "-i" clears it.
    const bool on = flag[0] == '+';
    const bool file = setImmutable(path(), on);
    const bool folder = setImmutable(dir.path(), on);
    if (on && !(file && folder)) { // half locked: leave nothing locked behind
      setImmutable(path(), false);
      setImmutable(dir.path(), false);
    }
    return file && folder;
  };
  // The current format and both older samples; an empty name means a record written by this build.
  for (const char* older : {"", "/record-v1.sqlite", "/record-v2.sqlite"}) {
    SCOPED_TRACE(*older ? older : "this version");
    QFile::remove(path());
    if (*older) {
      ASSERT_TRUE(QFile::copy(QStringLiteral(LERNO_TEST_DATA) + QLatin1String(older), path()));
      QFile::setPermissions(path(), QFile::ReadOwner | QFile::WriteOwner);
    } else {
      RecordStore store(path());
      ASSERT_TRUE(store.open());
      const auto id = store.beginSession(session());
      ASSERT_TRUE(store.addAnswer(answer(*id, u'q', u'q')));
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray contents = file.readAll();
    file.close();
    // root ignores permission bits, so only the immutable flag stops its writes; other users are
    // stopped by taking write permission from the file and the folder.
    if (geteuid() == 0) {
      if (!lock("+i"))
        GTEST_SKIP() << "chattr +i is refused here: the read-only record cannot be tried";
    } else {
      QFile::setPermissions(path(), QFile::ReadOwner);
      QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    }
    const auto reader = openForReading(path());
    const auto rows = reader->latestAnswers(u'q', 10);
    // Every table reads, those the file does not have yet as empty.
    const bool nothingCached = reader->characterMemory().empty() && reader->copiesFrom(QString()).empty() &&
                               reader->sendingsFrom(QString()).empty() &&
                               reader->lastSessionOf(QStringLiteral("drill")).has_value();
    const bool calibrated = reader->latestCalibration().has_value();
    const Failure failure = reader->failure();
    // Every read and write attempt is made before the lock is lifted and checked only after, so a
    // failing ASSERT cannot leave the folder locked.
    const bool cacheWritten = reader->replaceCharacterMemory({});
    RecordStore writer(path());
    const bool written = writer.open() && writer.beginSession(session());
    if (geteuid() == 0)
      lock("-i");
    else
      QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].source, QStringLiteral("drill"));
    EXPECT_EQ(failure, Failure::None);
    EXPECT_TRUE(nothingCached);
    // Only the version 2 sample holds a calibration.
    EXPECT_EQ(calibrated, QLatin1String(older) == QLatin1String("/record-v2.sqlite"));
    EXPECT_FALSE(cacheWritten);
    EXPECT_FALSE(written);
    EXPECT_EQ(writer.failure(), Failure::ReadOnly);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Nothing, not even an upgrade or a journal switch, changed the file.
    EXPECT_EQ(file.readAll(), contents);
    file.close();
  }
}

TEST_F(Store, TwoCopiesWriteToOneFileAndAHeldLockIsReported) {
  // Two stores on one file writing in turn: both succeed, and each session gets its 50 answers.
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
  // The held lock outlasts the store's wait, so the write fails with Locked and adds no row.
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
  // The writer owns the store and reports failures to the callback; call waits for its job's
  // result, post does not.
  RecordWriter writer(std::move(store), [&reported](Failure f, QString) { reported.push_back(f); });
  const auto id = writer.call([this](RecordStore& s) { return s.beginSession(session()); });
  ASSERT_TRUE(id);
  for (int i = 0; i < 20; ++i)
    writer.post([this, id, i](RecordStore& s) { return s.addAnswer(answer(*id, u'q', u'q', Now + i)); });
  // flush waits for every posted write, so the query sees all twenty.
  writer.flush();
  QStringList inOrder;
  for (int i = 0; i < 20; ++i)
    inOrder << QString::number(i);
  // Times less Now read back 0 to 19 in id order: posted writes run in the order posted.
  EXPECT_EQ(
      query(
          "SELECT group_concat(at, ',') FROM (SELECT at_ms - 1800000000000 AS at FROM answers ORDER BY id)"),
      QStringList{inOrder.join(QLatin1Char(','))});

  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &holder), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  writer.post([this, id](RecordStore& s) { return s.addAnswer(answer(*id, u'q', u'q')); });
  // This write fails on the held lock and is reported.
  writer.flush();
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  // After the lock is released this write still adds nothing and no second failure is reported:
  // the writer stops after its first failure.
  writer.post([this, id](RecordStore& s) { return s.addAnswer(answer(*id, u'q', u'q')); });
  writer.flush();
  EXPECT_EQ(reported, std::vector<Failure>{Failure::Locked});
  EXPECT_EQ(query("SELECT count(*) FROM answers"), QStringList{QStringLiteral("20")}); // later writes dropped
}

// A COMMIT can fail with the transaction still open (a full disk; here a deferred foreign key,
// which SQLite documents to leave it open); its write lock must not outlive the failure.
TEST(RecordTransaction, AFailedCommitLeavesNoLockForAnotherConnection) {
  QTemporaryDir dir;
  const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("t.sqlite")));
  sqlite3* first = nullptr;
  sqlite3* second = nullptr;
  ASSERT_EQ(sqlite3_open(file.constData(), &first), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(first,
                         "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;"
                         "CREATE TABLE parent (id INTEGER PRIMARY KEY);"
                         "CREATE TABLE child (parent_id INTEGER REFERENCES parent (id));",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  int failedWith = SQLITE_OK;
  const bool written = rows::inTransaction(
      first,
      [first] {
        // The deferred foreign key is checked only at COMMIT, so the insert succeeds and the
        // COMMIT fails.
        return sqlite3_exec(first, "PRAGMA defer_foreign_keys = ON; INSERT INTO child VALUES (7)", nullptr,
                            nullptr, nullptr) == SQLITE_OK;
      },
      [&failedWith](int rc) {
        failedWith = rc;
        return false;
      });
  EXPECT_FALSE(written);
  // Extended result codes keep the primary code in the low byte.
  EXPECT_EQ(failedWith & 0xff, SQLITE_CONSTRAINT) << "the COMMIT failed";
  // Autocommit is back on, so no transaction is left open on the first connection.
  EXPECT_NE(sqlite3_get_autocommit(first), 0) << "no transaction left open";

  ASSERT_EQ(sqlite3_open(file.constData(), &second), SQLITE_OK);
  // A second connection can write, so no lock outlived the failure.
  EXPECT_EQ(sqlite3_exec(second, "INSERT INTO parent VALUES (1)", nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(second);
  sqlite3_close(second);
  sqlite3_close(first);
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
  // The full-disk message says practice goes on unrecorded until a restart and that earlier
  // answers are kept.
  EXPECT_EQ(
      failureMessage(Failure::Full, QStringLiteral("r.sqlite"), {}),
      QStringLiteral("The learning record \"r.sqlite\" cannot be written: the disk is full. The drill goes "
                     "on without recording answers until Lerno Morse is started again; what was "
                     "recorded before is kept."));
  // Starting again does not make a file writable or a newer record older.
  for (const Failure failure : {Failure::ReadOnly, Failure::TooNew})
    EXPECT_FALSE(failureMessage(failure, QStringLiteral("r.sqlite"), {}).contains(QLatin1String("again")));
}

TEST_F(Store, StatisticsAndWeakCharactersComeFromTheRecord) {
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  EXPECT_FALSE(weakCharacterText(store, [] { return 0.5; })); // nothing recorded yet
  const auto id = store.beginSession(session(QStringLiteral("q7")));
  std::vector<AnswerRecord> rows;
  for (int i = 0; i < 10; ++i) {
    // Ten answers each, two days before Now: q always right, 7 right three times and typed as 8
    // seven times.
    rows.push_back(answer(*id, u'q', u'q', Now - 2 * DayMs + i));
    rows.push_back(answer(*id, u'7', i < 3 ? u'7' : u'8', Now - 2 * DayMs + i));
  }
  ASSERT_TRUE(store.addAnswers(rows));

  // q7z are the characters in use: z has no answers but still gets a row.
  const StatisticsData data = loadStatistics(store, QStringLiteral("q7z"), Now);
  ASSERT_EQ(data.characters.size(), 3u);
  // 7's recent accuracy is 3 of 10.
  EXPECT_DOUBLE_EQ(*data.characters[1].recentAccuracy, 0.3);
  EXPECT_EQ(data.characters[2].answers, 0);
  ASSERT_EQ(data.confusions.size(), 1u);
  // The one confusion is 7 typed as 8, seven times.
  EXPECT_EQ(data.confusions[0].count, 7);
  ASSERT_EQ(data.days.size(), static_cast<std::size_t>(ProgressDays));
  // Two days before Now is third from the end of the range: 13 right of 20 answers is 0.65.
  EXPECT_DOUBLE_EQ(*data.days[ProgressDays - 3].accuracy, 0.65);

  // Copy practice since keeps no characters in use: the drill's still count.
  SessionRecord copy = session(QString());
  copy.source = QStringLiteral("copy");
  ASSERT_TRUE(store.beginSession(copy));

  // '7' is weak, 'q' is known: with evenly spread draws '7' fills most of the groups.
  double d = 0.0;
  const QString text = *weakCharacterText(store, [&d] { return d = std::fmod(d + 0.0137, 1.0); });
  // WeakGroupCount groups of five characters with a space between each two: 6 per group less the
  // last space.
  EXPECT_EQ(text.size(), WeakGroupCount * 6 - 1);
  EXPECT_GT(text.count(u'7'), 2 * text.count(u'q'));
  EXPECT_GT(text.count(u'q'), 0);
}

TEST_F(Store, WeakCharactersComeFromEveryReceivingPracticeWithoutADrill) {
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  // Daily Practice sessions and a copy run: no drill was ever run.
  std::vector<AnswerRecord> rows;
  for (const char* source : {"review", "copy"}) {
    SessionRecord s = session(QString());
    s.source = QLatin1String(source);
    const auto id = store.beginSession(s);
    ASSERT_TRUE(id);
    for (int i = 0; i < 10; ++i) {
      // Review answers are all k and all time out; copy answers are m, timed out for the first two
      // and right after.
      AnswerRecord a = answer(*id, source[0] == 'r' ? u'k' : u'm', i < 2 || source[0] == 'r' ? QChar() : u'm', Now + i);
      a.correct = a.sent == a.typed;
      a.timedOut = a.typed.isNull();
      a.source = QLatin1String(source);
      rows.push_back(a);
    }
  }
  ASSERT_TRUE(store.addAnswers(rows));
  double d = 0.0;
  const auto text = weakCharacterText(store, [&d] { return d = std::fmod(d + 0.0137, 1.0); });
  ASSERT_TRUE(text) << "five Daily Practice sessions are something recorded";
  // 'k' never heard right (review), 'm' mostly right (copy): both come up, 'k' most.
  EXPECT_GT(text->count(u'k'), text->count(u'm'));
  EXPECT_GT(text->count(u'm'), 0);
}

TEST_F(Store, MediansComeFromTheLast100AnswersWithoutStrayKeys) {
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  const auto id = store.beginSession(session());
  // Oldest first: 60 right answers at 400 ms, 40 at 600 ms, then 60 stray keys.
  std::vector<AnswerRecord> rows;
  for (int i = 0; i < 160; ++i) {
    AnswerRecord a = answer(*id, u'q', u'q', Now + i);
    a.reactionMs = i < 60 ? 400 : 600;
    // The newest 60 are strays; of the 100 counted, the 60 at 400 ms are the majority, so the
    // median is 400.
    a.stray = i >= 100;
    rows.push_back(a);
  }
  ASSERT_TRUE(store.addAnswers(rows));
  const StatisticsData data = loadStatistics(store, QStringLiteral("q"), Now + 1000);
  // 100 counted answers: the strays are not included.
  EXPECT_EQ(data.characters[0].answers, 100);
  EXPECT_EQ(data.characters[0].reaction.ms, 400.0);
}

// The memory kept current answer by answer, from a record whose cache was behind, matches a
// rebuild from scratch; sending practice reviews nothing.
// What copy practice hears counts for a character's memory only once the drill or Daily
// Practice has taught it; sending practice never. The live memory and a rebuild agree.
TEST_F(Store, CopiedAnswersCountOnlyForCharactersTaughtBefore) {
  // Each answer is its source's letter (upper case when it counts) and its character, in time
  // order, a day apart.
  const char* const cases[] = {
      "ck ck",             // never taught: no memory, so never due
      "ck Rk Ck",          // heard in a copy before its introduction: not counted
      "Rk Ck cm",          // another character stays untaught
      "Dk Ck",             // the drill teaches too
      "Rk sk",             // sending reviews nothing
      "cq Rk Ck cq Rq Cq",
  };
  // Turns a spec into answers: the letter gives the source, the character is sent and typed right,
  // each word a day after the last; countedOnly keeps the upper-case words, those expected to
  // count.
  const auto answersOf = [this](QLatin1String spec, bool countedOnly) {
    std::vector<AnswerRecord> list;
    static const std::map<char, const char*> sources = {
        {'c', "copy"}, {'r', "review"}, {'d', "drill"}, {'s', "sending"}};
    const QStringList words = QString(spec).split(u' ', Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < words.size(); ++i) {
      const QChar kind = words[i].at(0);
      if (countedOnly && !kind.isUpper())
        continue;
      // Session id 1 is the one session begun in each case's fresh file.
      AnswerRecord a = answer(1, words[i].at(1), words[i].at(1), Now + i * DayMs);
      a.source = QLatin1String(sources.at(kind.toLower().toLatin1()));
      list.push_back(a);
    }
    return list;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c);
    // Each case uses a fresh file, so earlier cases leave no answers.
    QFile::remove(path());
    RecordStore store(path());
    ASSERT_TRUE(store.open());
    ASSERT_TRUE(store.beginSession(session()));
    LiveMemory live;
    // The live memory loads before any answer; each answer then goes both to the file and to the
    // live memory.
    ASSERT_TRUE(live.load(store));
    for (const AnswerRecord& a : answersOf(QLatin1String(c), false)) {
      ASSERT_TRUE(store.addAnswer(a));
      live.add(a);
    }
    std::vector<review::ReviewAnswer> counted;
    for (const AnswerRecord& a : answersOf(QLatin1String(c), true))
      counted.push_back(*review::reviewAnswerOf(a));
    // The expectation replays only the counted answers, as if the others were never given.
    const auto expected = review::replayAnswers(counted);
    EXPECT_EQ(live.memories(), expected) << "live";
    // A replay from the file must give the same memories as the live one.
    EXPECT_EQ(replayCharacterMemory(store), expected) << "rebuilt";
  }
}

TEST_F(Store, TheLiveMemoryKeepsTheCacheAsARebuildWouldLeaveIt) {
  RecordStore store(path());
  ASSERT_TRUE(store.open());
  const auto id = store.beginSession(session());
  ASSERT_TRUE(id);
  ASSERT_TRUE(store.addAnswer(answer(*id, u'q', u'q', Now - 2 * DayMs))); // cache never written

  LiveMemory live;
  EXPECT_TRUE(live.add(answer(*id, u'q', u'q')).empty()) << "nothing before it is loaded";
  ASSERT_TRUE(live.load(store));
  // The file holds an answer the cache lacks, so the loaded cache is stale and is replaced with
  // the live rows.
  EXPECT_TRUE(live.cacheStale());
  ASSERT_TRUE(store.replaceCharacterMemory(live.cacheRows()));

  for (int i = 0; i < 6; ++i) {
    // q and 7 in turn: the fourth answer, a 7, is wrong, the fifth is in noise, the sixth is
    // sending practice.
    AnswerRecord a = answer(*id, i % 2 ? u'7' : u'q', i == 3 ? u'x' : (i % 2 ? u'7' : u'q'), Now + i * 4000);
    if (i == 4)
      a = inNoise(a);
    if (i == 5)
      a.source = QStringLiteral("sending");
    ASSERT_TRUE(store.addAnswer(a));
    const auto rows = live.add(a);
    // Each add returns the cache rows to write; the sending answer changes no memory and gives
    // none.
    EXPECT_EQ(rows.empty(), i == 5) << i;
    ASSERT_TRUE(store.writeCharacterMemory(rows));
  }
  const auto kept = store.characterMemory();
  EXPECT_EQ(kept.size(), 3u) << "q clean and in noise, 7 clean";
  EXPECT_EQ(kept, live.cacheRows());
  ASSERT_TRUE(rebuildCharacterMemory(store));
  // A rebuild leaves the cache as the answer-by-answer writes did.
  EXPECT_EQ(store.characterMemory(), kept);

  LiveMemory again;
  ASSERT_TRUE(again.load(store));
  // A second live memory loaded from the now current cache finds it fresh and gives the same
  // memories.
  EXPECT_FALSE(again.cacheStale());
  EXPECT_EQ(again.memories(), live.memories());

  // A row of another model version is rebuilt.
  CharacterMemoryRecord older = kept.front();
  // A row of the previous model version makes the cache stale on the next load.
  older.modelVersion = review::MemoryModelVersion - 1;
  ASSERT_TRUE(store.writeCharacterMemory({&older, 1}));
  ASSERT_TRUE(again.load(store));
  EXPECT_TRUE(again.cacheStale());
}

} // namespace
} // namespace lerno::record
