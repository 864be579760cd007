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
  ReviewAnswer answer;
  answer.day = QDate::fromString(row.day, Qt::ISODate);
  answer.sent = row.sent;
  answer.correct = row.correct;
  answer.timedOut = row.timedOut;
  answer.reactionMs = row.reactionMs;
  answer.charWpm = row.charWpm;
  // A mode this version does not know still reviews the character it asked.
  answer.source = answerSourceFromName(row.source).value_or(AnswerSource::Drill);
  answer.conditions = {row.conditions.snrDb, !row.conditions.fading.isEmpty(),
                       !row.conditions.interference.isEmpty(), row.conditions.filterHz};
  return answer;
}

} // namespace lerno::review
