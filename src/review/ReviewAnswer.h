#pragma once
// One judged answer as the memory model reads it: the fields of a row of the record's
// `answers` that matter for review, with the day as a date. Plain data.
#include "record/AnswerRecord.h"

#include <QAnyStringView>
#include <QDate>
#include <optional>

namespace lerno::review {

// Where an answer came from; every mode that records answers reviews the characters.
enum class AnswerSource { Drill, Review, Copy, Sending };
// From the record's `source` text ("drill", "review", "copy", "sending"); none for others.
std::optional<AnswerSource> answerSourceFromName(QAnyStringView name);

// The band conditions in force, as the record keeps them: each empty (or false) when off.
struct AnswerConditions {
  std::optional<double> snrDb; // dB, with noise on
  bool fading = false;
  bool interference = false;
  std::optional<double> filterHz; // a receiver filter helps rather than hinders
  // Noise, fading or interference made the character harder to hear.
  bool adverse() const { return snrDb.has_value() || fading || interference; }
  bool operator==(const AnswerConditions&) const = default;
};

struct ReviewAnswer {
  QDate day; // local date of the answer
  QChar sent;
  bool correct = false;
  bool timedOut = false;
  std::optional<int> reactionMs; // from the end of the last tone to the key
  double charWpm = 20;           // words per minute
  AnswerSource source = AnswerSource::Drill;
  AnswerConditions conditions;
  bool operator==(const ReviewAnswer&) const = default;
};

// The columns of a record row that review reads, its texts as they stand in the record: the
// one way from a row to a review answer, whether the row was read whole or, for replaying a
// whole record fast, only these columns were.
struct RecordedAnswerView {
  bool stray = false;
  QDate day;
  QChar sent;
  bool correct = false;
  bool timedOut = false;
  std::optional<int> reactionMs;
  double charWpm = 0;
  QAnyStringView source;
  std::optional<double> snrDb;
  QAnyStringView fading; // empty when off
  QAnyStringView interference;
  std::optional<double> filterHz;
};

// A record row as a review answer; none for stray keys, which count as no answer.
std::optional<ReviewAnswer> reviewAnswerOf(const RecordedAnswerView& row);
std::optional<ReviewAnswer> reviewAnswerOf(const record::AnswerRecord& row);

} // namespace lerno::review
