#pragma once
// What the learner sees after each word keyed: the word decoded, aligned with the word that
// was to be sent as copy practice aligns a copy; the timing figures and the fist rating; and
// the learner's marks beside the ideal marks of the same word at the learner's own speed.
#include "copy/CopyScoring.h"
#include "record/AnswerRecord.h"
#include "sending/KeyingDecoder.h"
#include "sending/KeyingTiming.h"
#include "sending/SendingTarget.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lerno {

// A mark of the tone, in samples from the first mark of its word.
struct KeyedMark {
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool operator==(const KeyedMark&) const = default;
};

// The marks of a keyed word (the word gap before it left out).
std::vector<KeyedMark> MarksOfSpans(std::span<const KeyedSpan> spans);
// The marks of `word` keyed ideally with dits of `ditLength` samples.
std::vector<KeyedMark> IdealMarks(const QString& word, double ditLength);

struct WordFeedback {
  QString target; // normalised; empty when nothing was to be sent
  QString decoded;
  CopyAlignment alignment; // decoded against target
  TimingAnalysis timing;
  std::vector<KeyedMark> learner;
  std::vector<KeyedMark> ideal; // of the target word, else of the word decoded, at the learner's dit
};

// The word judged.
WordFeedback FeedbackOf(const QString& targetWord, const DecodedWord& word);

// The dah/dit ratio when both a dit and a dah were keyed.
std::optional<double> DahDitRatio(const TimingAnalysis& timing);

// The word as the learning record keeps it (session and time left to the caller); figures
// not measured are empty.
record::SendingRecord SendingRecordOf(const WordFeedback& feedback);

// The timing figures, one line each: speed and dit, the dah/dit ratio, the element,
// character and word gaps in dits with their ideals, and the spread of each measured twice.
QString TimingText(const TimingAnalysis& timing);
// What was keyed against what was to be sent, in words: "Keyed TEXT for TEST: TE right, S
// keyed as X, T right."
QString WordDescription(const WordFeedback& feedback);
// The word as a screen reader hears it: that sentence, the rating and the figures in one
// paragraph.
QString FeedbackDescription(const WordFeedback& feedback);

} // namespace lerno
