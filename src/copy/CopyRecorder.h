#pragma once
// Copy practice's side of the learning record: a session per run (source "copy"), a `copies`
// row per item, and an answer per character sent, so that the per-character statistics,
// confusions and reviews count what was copied. Written on the record's own thread, through
// the writer the drill writes through: one connection to the file, one place that reports
// its failures.
#include "copy/CopyRun.h"
#include "record/AnswerRecord.h"

#include <QObject>

#include <functional>
#include <optional>

namespace lerno::record {
class RecordWriter;
}

namespace lerno {

// What an item was played with.
struct CopyItemSettings {
  QString material;        // as the "Material" box says it
  double charWpm = 0.0;    // words per minute
  double overallWpm = 0.0; // words per minute
  record::RecordedConditions conditions;
};

class CopyRecorder : public QObject {
  Q_OBJECT
public:
  // `writer`: the record's writer, asked each time (it may be opened anew); none when the
  // record cannot be written.
  explicit CopyRecorder(std::function<record::RecordWriter*()> writer, QObject* parent = nullptr);

  void runStarted(const QString& material);
  void itemCopied(const CopyItemResult& result, const CopyItemSettings& settings);
  // `score`: the run's score, in per cent.
  void runEnded(int score);
  // Waits until every row handed over so far is in the file.
  void finishWrites();

  // UTC milliseconds; tests set their own.
  std::function<std::int64_t()> wallClock;

private:
  std::function<record::RecordWriter*()> writer_;
  std::optional<std::int64_t> session_;
};

} // namespace lerno
