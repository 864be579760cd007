#include "record/RecordRows.h"

// Mending a damaged record: its indexes rebuilt in place, or every readable row carried into
// a new file with the damaged one kept beside it.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <limits>
#include <set>

namespace lerno::record {

using namespace rows;

QString recoveryMessage(const QString& fileName, const Recovery& recovery) {
  const QString record = QStringLiteral("The learning record \"%1\" was damaged.").arg(fileName);
  if (recovery.kind == Recovery::Kind::Reindexed)
    return record + QStringLiteral(" Its indexes have been rebuilt; nothing was lost.");
  const QString kept = QStringLiteral(" It has been kept as \"%1\"").arg(recovery.setAsideAs);
  if (recovery.answers == 0 && recovery.sessionCount() == 0 && recovery.copies == 0 && recovery.sendings == 0)
    return record + kept + QStringLiteral(" and a new record has been started: nothing in it could be read.");
  const auto counted = [](std::int64_t n, const char* one, const char* many) -> QString {
    return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? one : many));
  };
  // "a", "a and b", "a, b and c"
  const auto listed = [](const QStringList& items) -> QString {
    return items.size() < 2 ? items.value(0) : items.mid(0, items.size() - 1).join(QStringLiteral(", ")) +
                                                   QStringLiteral(" and ") + items.back();
  };
  struct Kind {
    const char* source;
    const char* one;
    const char* many;
  };
  static constexpr Kind kinds[] = {{"drill", "drill", "drills"},
                                   {"review", "Daily Practice session", "Daily Practice sessions"},
                                   {"copy", "copy session", "copy sessions"},
                                   {"sending", "sending session", "sending sessions"}};
  QStringList sessions;
  std::int64_t others = recovery.sessionCount();
  for (const Kind& kind : kinds)
    for (const auto& [source, n] : recovery.sessions)
      if (source == QLatin1String(kind.source)) {
        sessions << counted(n, kind.one, kind.many);
        others -= n;
      }
  if (others > 0)
    sessions << counted(others, "other session", "other sessions");
  QStringList parts{counted(recovery.answers, "answer", "answers"),
                    sessions.isEmpty() ? QStringLiteral("no session") : listed(sessions)};
  QStringList practice;
  const auto withLost = [&counted](std::int64_t n, std::int64_t lost, const char* one, const char* many) -> QString {
    return counted(n, one, many) + (lost > 0 ? QStringLiteral(" (%1 lost)").arg(lost) : QString());
  };
  if (recovery.copies > 0 || recovery.copiesLost > 0)
    practice << withLost(recovery.copies, recovery.copiesLost, "copied item", "copied items");
  if (recovery.sendings > 0 || recovery.sendingsLost > 0)
    practice << withLost(recovery.sendings, recovery.sendingsLost, "sent word", "sent words");
  if (!practice.isEmpty())
    parts << listed(practice);
  return record + kept +
         QStringLiteral(" and a new record has been started with what could be read: %1.")
             .arg(parts.join(QStringLiteral("; ")));
}

std::int64_t Recovery::sessionCount() const {
  std::int64_t n = 0;
  for (const auto& [source, count] : sessions)
    n += count;
  return n;
}

namespace {

// Where a damaged file is kept: beside the record, named by the moment it was found.
QString asideName(const QString& path, const QString& kind) {
  const QFileInfo info(path);
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (int n = 1;; ++n) {
    const QString target =
        info.dir().filePath(QStringLiteral("%1.%2-%3%4.%5")
                                .arg(info.completeBaseName(), kind, stamp,
                                     n == 1 ? QString() : QStringLiteral("-%1").arg(n), info.suffix()));
    if (!QFile::exists(target) && !QFile::exists(target + QStringLiteral("-wal")))
      return target;
  }
}

// Renames a database with its journal; false when the file itself could not be moved.
bool moveDatabase(const QString& from, const QString& to) {
  if (!QFile::rename(from, to))
    return false;
  for (const QString& side : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
    if (QFile::exists(from + side))
      QFile::rename(from + side, to + side);
  }
  return true;
}

bool integrityOk(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    return false;
  }
  const bool ok = sqlite3_step(s) == SQLITE_ROW && columnText(s, 0) == QLatin1String("ok") &&
                  sqlite3_step(s) == SQLITE_DONE;
  sqlite3_finalize(s);
  return ok;
}

bool hasColumn(sqlite3* db, const char* table, const char* column) {
  sqlite3_stmt* s = nullptr;
  const bool found = sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2", -1, &s,
                                        nullptr) == SQLITE_OK &&
                     sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC) == SQLITE_OK &&
                     sqlite3_bind_text(s, 2, column, -1, SQLITE_STATIC) == SQLITE_OK &&
                     sqlite3_step(s) == SQLITE_ROW;
  sqlite3_finalize(s);
  return found;
}

// Whether a read of the table from rowid `from` on gets past its first row.
bool readableFrom(sqlite3_stmt* probe, std::int64_t from) {
  sqlite3_bind_int64(probe, 1, from);
  const int rc = sqlite3_step(probe);
  sqlite3_reset(probe);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Reads every row of a table that can be read, in rowid order: `sql` selects the rowid
// first, from ?1 on. A damaged page stops a read; the next readable rowid is then sought by
// doubling steps and halving back, so only the rows on damaged pages are lost.
void salvage(sqlite3* db, const char* sql, const char* probeSql,
             const std::function<void(sqlite3_stmt*)>& visit) {
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* probe = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &read, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, probeSql, -1, &probe, nullptr) == SQLITE_OK) {
    std::int64_t next = std::numeric_limits<std::int64_t>::min();
    for (;;) {
      sqlite3_bind_int64(read, 1, next);
      int rc = 0;
      bool last = false;
      while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        visit(read);
        const std::int64_t id = sqlite3_column_int64(read, 0);
        last = id == std::numeric_limits<std::int64_t>::max();
        if (!last)
          next = id + 1;
      }
      sqlite3_reset(read);
      if (rc == SQLITE_DONE || last)
        break;
      std::int64_t bad = next; // the rows from here on could not be read
      std::optional<std::int64_t> good;
      for (std::int64_t step = 1; step > 0 && bad <= std::numeric_limits<std::int64_t>::max() - step;
           step *= 2) {
        if (readableFrom(probe, bad + step)) {
          good = bad + step;
          break;
        }
        if (step > std::numeric_limits<std::int64_t>::max() / 2)
          break;
      }
      if (!good)
        break;
      while (*good - bad > 1) {
        const std::int64_t middle = bad + (*good - bad) / 2;
        (readableFrom(probe, middle) ? *good : bad) = middle;
      }
      next = *good;
    }
  }
  sqlite3_finalize(read);
  sqlite3_finalize(probe);
}

// The highest rowid of a table, read from the end of its tree; 0 when even that is damaged.
std::int64_t highestId(sqlite3* db, const char* table) {
  const QByteArray sql = QByteArray("SELECT coalesce(max(id), 0) FROM ") + table;
  sqlite3_stmt* s = nullptr;
  std::int64_t last = 0;
  if (sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
    last = sqlite3_column_int64(s, 0);
  sqlite3_finalize(s);
  return last;
}

void countSession(Recovery& recovery, const QString& source) {
  for (auto& [known, n] : recovery.sessions)
    if (known == source) {
      ++n;
      return;
    }
  recovery.sessions.emplace_back(source, 1);
}

} // namespace

void RecordStore::recover() {
  if (!db_)
    return;
  recovering_ = true;
  for (auto& [sql, statement] : statements_)
    sqlite3_reset(statement);
  if (sqlite3_get_autocommit(db_) == 0)
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  if (reindexed() || rebuilt()) {
    failure_ = Failure::None;
    detail_.clear();
    ++recoveries_;
    if (onRecovery_)
      onRecovery_(*std::exchange(recovery_, std::nullopt));
  }
  close();
  recovering_ = false;
}

bool RecordStore::reindexed() {
  if (sqlite3_exec(db_, "REINDEX", nullptr, nullptr, nullptr) != SQLITE_OK || !integrityOk(db_))
    return false;
  recovery_ = Recovery{};
  return true;
}

bool RecordStore::rebuilt() {
  // Rows go straight from the damaged file into the new one, one transaction in all.
  const QString fresh = asideName(path_, QStringLiteral("rebuilt"));
  Recovery recovery;
  recovery.kind = Recovery::Kind::Rebuilt;
  bool written = false;
  {
    RecordStore store(fresh);
    // Nothing is lost if the new file is cut short: it takes the record's place only when
    // complete, so it need not be written through, and a large cache speeds its indexes.
    written = store.open() && store.exec("PRAGMA synchronous = OFF; PRAGMA cache_size = -65536") &&
              store.exec("BEGIN IMMEDIATE");
    std::set<std::int64_t> known;
    // Sessions damaged before the upgrade that added their source were drills.
    const QByteArray sessionSql =
        QByteArray("SELECT id, started_ms, ended_ms, day, method, chars_at_start, chars_at_end, rating, ") +
        (hasColumn(db_, "sessions", "source") ? "source" : "'drill'") + " FROM sessions WHERE id >= ?1 ORDER BY id";
    salvage(db_, sessionSql.constData(), "SELECT id FROM sessions WHERE id >= ?1 LIMIT 1", [&](sqlite3_stmt* row) {
              const SessionRecord session = sessionAt(row);
              written = written && store.insertSession(session, true);
              known.insert(session.id);
              countSession(recovery, session.source);
            });
    // A record damaged before its upgrade has no source or conditions: drill answers.
    const QByteArray answerSql =
        QByteArray("SELECT id, session_id, at_ms, day, sent, typed, timed_out, correct, stray, reaction_ms, "
                   "char_wpm, overall_wpm, ") +
        (hasColumn(db_, "answers", "source") ? "source, snr_db, fading, interference, filter_hz"
                                             : "'drill', NULL, NULL, NULL, NULL") +
        " FROM answers WHERE id >= ?1 ORDER BY id";
    salvage(db_, answerSql.constData(), "SELECT id FROM answers WHERE id >= ?1 LIMIT 1",
            [&](sqlite3_stmt* row) {
              const AnswerRecord a = answerAt(row, 1);
              if (a.sent.isNull())
                return;
              // An answer whose drill was lost keeps a stand-in drill, so that it still counts.
              if (known.insert(a.sessionId).second) {
                SessionRecord standIn;
                standIn.id = a.sessionId;
                standIn.startedMs = a.atMs;
                standIn.day = a.day;
                standIn.source = a.source;
                written = written && store.insertSession(standIn, true);
              }
              written = written && store.insertAnswer(a);
              ++recovery.answers;
            });
    // The memory model's cache is left behind: it is rebuilt from the answers.
    salvage(db_, "SELECT id, at_ms, day, median_ms, trials FROM calibrations WHERE id >= ?1 ORDER BY id",
            "SELECT id FROM calibrations WHERE id >= ?1 LIMIT 1",
            [&](sqlite3_stmt* row) { written = written && store.insertCalibration(calibrationAt(row, 1)); });
    // Copies and sendings whose session was lost go with it: they are not answers. What is
    // not carried counts as lost: their numbers are never reused, so the highest tells how
    // many there were.
    const auto carry = [&](const char* table, const char* columns, auto read, auto insert, std::int64_t& carried,
                           std::int64_t& lost) {
      if (!hasColumn(db_, table, "id"))
        return;
      const QByteArray sql = QByteArray("SELECT id, ") + columns + " FROM " + table + " WHERE id >= ?1 ORDER BY id";
      const QByteArray probe = QByteArray("SELECT id FROM ") + table + " WHERE id >= ?1 LIMIT 1";
      std::int64_t last = highestId(db_, table);
      salvage(db_, sql.constData(), probe.constData(), [&](sqlite3_stmt* row) {
        last = std::max<std::int64_t>(last, sqlite3_column_int64(row, 0));
        const auto item = read(row);
        if (known.count(item.sessionId)) {
          written = written && (store.*insert)(item);
          ++carried;
        }
      });
      lost = last - carried;
    };
    carry("copies", CopyColumns, [](sqlite3_stmt* row) { return copyAt(row, 1); }, &RecordStore::insertCopy,
          recovery.copies, recovery.copiesLost);
    carry("sendings", SendingColumns, [](sqlite3_stmt* row) { return sendingAt(row, 1); },
          &RecordStore::insertSending, recovery.sendings, recovery.sendingsLost);
    written = written && store.exec("COMMIT");
  }
  if (!written) {
    for (const QString& side : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
      QFile::remove(fresh + side);
    return false;
  }
  close();
  const QString aside = asideName(path_, QStringLiteral("damaged"));
  if (!moveDatabase(path_, aside) || !moveDatabase(fresh, path_)) {
    QFile::remove(fresh);
    return false;
  }
  recovery.setAsideAs = QFileInfo(aside).fileName();
  recovery_ = std::move(recovery);
  return true;
}

} // namespace lerno::record
