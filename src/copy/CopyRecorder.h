#pragma once
// Copy practice's side of the learning record: a session per run (source "copy"), a `copies`
// row per item, and an answer per character sent, so that the per-character statistics,
// confusions and reviews count what was copied. Written on the record's own thread.
#include "copy/CopyRun.h"
#include "record/AnswerRecord.h"

#include <QObject>

#include <functional>
#include <memory>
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
  explicit CopyRecorder(QObject* parent = nullptr);
  ~CopyRecorder() override;

  void runStarted(const QString& material);
  void itemCopied(const CopyItemResult& result, const CopyItemSettings& settings);
  // `score`: the run's score, in per cent.
  void runEnded(int score);
  // Waits until every row handed over so far is in the file.
  void finishWrites();

  // UTC milliseconds; tests set their own.
  std::function<std::int64_t()> wallClock;

private:
  bool startWriting();
  void report(const QString& message);

  std::unique_ptr<record::RecordWriter> writer_;
  bool unusable_ = false; // said once; nothing more is written this run of the program
  std::optional<std::int64_t> session_;
};

} // namespace lerno
