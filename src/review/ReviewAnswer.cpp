/*
 * Turns a record row into the answer the review model reads. A whole AnswerRecord is first cut
 * down to the columns review uses, so both kinds of row go through the same conversion. A source
 * text that is not recognised falls back to a mode rather than dropping the row.
 */
#include "review/ReviewAnswer.h"

#include "record/RecordStats.h"

namespace lerno::review {

// Compares the text exactly with each name in turn, so "Drill" with a capital matches none and
// yields none.
std::optional<AnswerSource> answerSourceFromName(QAnyStringView name) {
  struct Named {
    QLatin1String name;
    AnswerSource source;
  };
  static constexpr Named names[] = {{QLatin1String("drill"), AnswerSource::Drill},
                                    {QLatin1String("review"), AnswerSource::Review},
                                    {QLatin1String("copy"), AnswerSource::Copy},
                                    {QLatin1String("sending"), AnswerSource::Sending}};
  for (const auto& n : names)
    if (QAnyStringView::equal(name, n.name))
      return n.source;
  return std::nullopt;
}

std::optional<ReviewAnswer> reviewAnswerOf(const RecordedAnswerView& row) {
  // Stray keys are dropped before any field is copied.
  if (row.stray)
    return std::nullopt;
  ReviewAnswer answer;
  answer.day = row.day;
  answer.sent = row.sent;
  answer.correct = row.correct;
  answer.timedOut = row.timedOut;
  answer.reactionMs = row.reactionMs;
  answer.charWpm = row.charWpm;
  // A mode this version does not know still reviews the character it asked.
  answer.source = answerSourceFromName(row.source).value_or(AnswerSource::Drill);
  // Fading and interference arrive as texts; any non-empty text counts as on, whatever it says.
  answer.conditions = {row.snrDb, !row.fading.isEmpty(), !row.interference.isEmpty(), row.filterHz};
  return answer;
}

std::optional<ReviewAnswer> reviewAnswerOf(const record::AnswerRecord& row) {
  // A row that does not count is passed as stray, so it yields none; the day number becomes a date
  // through dateOfDay.
  return reviewAnswerOf(RecordedAnswerView{!record::counts(row), record::dateOfDay(row.day), row.sent,
                                           row.correct, row.timedOut, row.reactionMs, row.charWpm,
                                           row.source, row.conditions.snrDb, row.conditions.fading,
                                           row.conditions.interference, row.conditions.filterHz});
}

} // namespace lerno::review
