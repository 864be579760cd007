#include "review/ReviewAnswer.h"

#include "record/RecordStats.h"

namespace lerno::review {

std::optional<AnswerSource> answerSourceFromName(const QString& name) {
  struct Named {
    const char* name;
    AnswerSource source;
  };
  static constexpr Named names[] = {{"drill", AnswerSource::Drill},
                                    {"review", AnswerSource::Review},
                                    {"copy", AnswerSource::Copy},
                                    {"sending", AnswerSource::Sending}};
  for (const auto& n : names)
    if (name == QLatin1String(n.name))
      return n.source;
  return std::nullopt;
}

std::optional<ReviewAnswer> reviewAnswerOf(const record::AnswerRecord& row) {
  if (!record::counts(row))
    return std::nullopt;
  // Rows without a source are drill answers: the drill was the only mode that recorded.
  ReviewAnswer answer;
  answer.day = QDate::fromString(row.day, Qt::ISODate);
  answer.sent = row.sent;
  answer.correct = row.correct;
  answer.timedOut = row.timedOut;
  answer.reactionMs = row.reactionMs;
  answer.charWpm = row.charWpm;
  return answer;
}

} // namespace lerno::review
