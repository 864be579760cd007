#include "sending/SendingTarget.h"

#include "copy/CopyScoring.h"

#include <algorithm>
#include <vector>

namespace lerno {

namespace {

// A learner may leave out a word or two of the target, not more, before the words keyed
// are placed further on: the alignments tried stay few.
constexpr qsizetype WordsSkipped = 2;

struct Placement {
  qsizetype word = -1, lastWord = -1; // the target words landed in
  qsizetype first = 0, end = 0;       // characters of the first and of the last
};

// Where the characters of the last word of `keyed` land in the prefix of `words` that suits
// all keyed best (the fewest errors less right characters, so a word left out is passed
// over): from the first character landing there to the last.
Placement PlaceLastWord(const QStringList& words, const QStringList& keyed) {
  const QString keyedText = keyed.join(QLatin1Char(' '));
  CopyAlignment best;
  qsizetype bestCost = 0;
  const qsizetype most = std::min(words.size(), keyed.size() + WordsSkipped);
  for (qsizetype count = 1; count <= most; ++count) {
    CopyAlignment alignment = AlignCopy(words.mid(0, count).join(QLatin1Char(' ')), keyedText);
    const qsizetype cost = alignment.distance - std::count_if(alignment.marks.begin(), alignment.marks.end(),
                                                              [](const CopyMark& m) { return m.kind == CopyMarkKind::Right; });
    if (count == 1 || cost < bestCost) {
      best = std::move(alignment);
      bestCost = cost;
    }
  }
  // Walk the marks: the target word and character each sent character is, and the keyed
  // word each typed character is in.
  const qsizetype lastKeyed = keyed.size() - 1;
  qsizetype sentWord = 0, sentChar = 0, typedWord = 0;
  Placement placement;
  for (const CopyMark& mark : best.marks) {
    const bool sentSpace = mark.sent == QLatin1Char(' '), typedSpace = mark.typed == QLatin1Char(' ');
    const bool hasSent = !mark.sent.isNull(), hasTyped = !mark.typed.isNull();
    if (hasSent && hasTyped && !sentSpace && !typedSpace && typedWord == lastKeyed) {
      if (placement.word < 0) {
        placement.word = sentWord;
        placement.first = sentChar;
      }
      placement.lastWord = sentWord;
      placement.end = sentChar + 1;
    }
    if (hasSent) {
      if (sentSpace) {
        ++sentWord;
        sentChar = 0;
      } else {
        ++sentChar;
      }
    }
    if (hasTyped && typedSpace)
      ++typedWord;
  }
  return placement;
}

} // namespace

SendingTarget::SendingTarget(const QString& text) {
  const QString normal = NormaliseCopy(text);
  if (!normal.isEmpty())
    words_ = normal.split(QLatin1Char(' '));
  done_ = words_.isEmpty();
}

QString SendingTarget::match(const QString& keyedWord) {
  if (done_)
    return QString();
  keyed_ << NormaliseCopy(keyedWord);
  const Placement placement = PlaceLastWord(words_, keyed_);
  if (keyed_.size() >= 2 * words_.size())
    done_ = true;
  if (placement.word < 0)
    return QString();
  // What the word before left of the same target word is this one's; the start of a word
  // missed before it, too.
  const qsizetype from = placement.word == lastWord_ ? std::min(usedOfLastWord_, placement.first) : 0;
  lastWord_ = placement.lastWord;
  usedOfLastWord_ = placement.end;
  if (placement.lastWord == words_.size() - 1)
    done_ = true;
  return words_.mid(placement.word, placement.lastWord - placement.word + 1).join(QLatin1Char(' ')).mid(from);
}

} // namespace lerno
