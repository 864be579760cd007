#pragma once
// Copy practice's side of the learning record: a session per run (source "copy"), a `copies`
// row per item, and an answer per character sent, so that the per-character statistics,
// confusions and reviews count what was copied. Written through the learning record every
// practice writes through, which moves the memory model with each answer.
#include "copy/CopyRun.h"
#include "record/AnswerRecord.h"

#include "practice/PracticeNotices.h"

#include <QObject>

#include <functional>
#include <optional>

namespace lerno::record {
class LearningRecord;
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
  // `record`: the learning record, asked each time; none when there is none.
  explicit CopyRecorder(std::function<record::LearningRecord*()> record, QObject* parent = nullptr);
  ~CopyRecorder() override;

  // While a run lasts, warnings (the record's among them) go to `statusLine` through `notices`
  // and their box comes after the run: a box would take the copy being typed.
  void reportTo(PracticeNotices& notices, PracticeNotices::StatusLine statusLine);

  void runStarted(const QString& material);
  void itemCopied(const CopyItemResult& result, const CopyItemSettings& settings);
  // `score`: the run's score, in per cent.
  void runEnded(int score);
  // Waits until every row handed over so far is in the file.
  void finishWrites();

  // UTC milliseconds; tests set their own.
  std::function<std::int64_t()> wallClock;

private:
  void practiceEnded();

  std::function<record::LearningRecord*()> record_;
  std::optional<std::int64_t> session_;
  PracticeNotices* notices_ = nullptr;
  PracticeNotices::StatusLine statusLine_;
  bool practising_ = false; // told to the notices
};

} // namespace lerno
