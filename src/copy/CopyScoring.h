#pragma once
// Scoring a learner's copy against what was sent: an alignment by edit distance that marks
// every character right, missed, wrong or extra, the item and run scores, and the rules of
// the callsign speed mode. Plain functions over plain data.
#include <QString>

#include <span>
#include <vector>

namespace lerno {

enum class CopyMarkKind { Right, Missed, Wrong, Extra };

struct CopyMark {
  CopyMarkKind kind = CopyMarkKind::Right;
  QChar sent;  // null for an extra character
  QChar typed; // null for a missed character
  bool operator==(const CopyMark&) const = default;
};

struct CopyAlignment {
  std::vector<CopyMark> marks; // in the order of the texts
  int distance = 0;            // missed + wrong + extra
  int sentLength = 0;          // after normalising
  int typedLength = 0;         // after normalising
};

// Case and runs of blanks do not count: letters upper-cased (ä as Ä), every run of white
// space one space, none at either end.
QString NormaliseCopy(const QString& text);

// Aligns the normalised copy with the normalised sent text. Of the alignments with the least
// edit distance it takes one with the most right characters, so a swapped pair reads as one
// missed and one extra character rather than two confusions.
CopyAlignment AlignCopy(const QString& sent, const QString& typed);

// 100 * (1 - distance / the longer length); 100 when both are empty.
double ItemScore(const CopyAlignment& alignment);

// The same measure over a whole run: the distances added up over the longer lengths added
// up, so long items weigh more than short ones; 100 for an empty run.
double RunScore(std::span<const CopyAlignment> items);

// The marks in words for a screen reader, runs of right characters together:
// "CQ right, D missed, X typed as K, extra E". A space on its own is said as "space".
QString DescribeMarks(std::span<const CopyMark> marks);
// The marks for a rich-text label, in colour and with marks that need no colour too: right
// green, missed red and underlined, wrong orange with what was typed small beside it, extra
// purple and struck through. A blank stays visible.
QString MarksHtml(std::span<const CopyMark> marks);

// The callsign speed mode: exact copies raise the speed and score, any other copy lowers
// the speed.
inline constexpr int CallsignSpeedFloor = 5; // words per minute

struct CallsignSpeedRun {
  int speed = 0;  // words per minute, the speed of the next callsign
  long score = 0; // length * speed added for each exact copy
  bool operator==(const CallsignSpeedRun&) const = default;
};

// After one callsign of `length` characters sent at run.speed.
CallsignSpeedRun AfterCallsignCopy(CallsignSpeedRun run, int length, bool exact);

} // namespace lerno
