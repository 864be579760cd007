#pragma once
// What a learner querying the record file sees: each row's columns joined by '|', NULL for
// an empty value.
#include <QFile>
#include <QStringList>
#include <sqlite3.h>

namespace lerno::test {

inline QStringList queryRecord(const QString& path, const char* sql) {
  sqlite3* db = nullptr;
  QStringList rows;
  if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
    sqlite3_close(db);
    return {QStringLiteral("cannot open %1").arg(path)};
  }
  sqlite3_exec(
      db, sql,
      [](void* out, int columns, char** values, char**) {
        QStringList row;
        for (int i = 0; i < columns; ++i)
          row << (values[i] ? QString::fromUtf8(values[i]) : QStringLiteral("NULL"));
        static_cast<QStringList*>(out)->append(row.join(QLatin1Char('|')));
        return 0;
      },
      &rows, nullptr);
  sqlite3_close(db);
  return rows;
}

} // namespace lerno::test
