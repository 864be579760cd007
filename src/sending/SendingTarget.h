#pragma once
// The text to send and what the learner has keyed of it so far. Each word keyed is placed by
// aligning everything keyed with the whole target, as copy practice aligns a copy, so a word
// split by a hesitation, run into the next or left out moves no later word off its own.
#include <QString>
#include <QStringList>

namespace lerno {

class SendingTarget {
public:
  explicit SendingTarget(const QString& text = QString());
  // Normalised as copy practice normalises text: upper case, runs of blanks one gap.
  const QStringList& words() const { return words_; }

  // The part of the target that `keyedWord` stands for: from where the word keyed before it
  // ended (or the start of its target word) to the end of the target word it ends in, two
  // words for two run together. Empty for a word that matches nothing of the target, and
  // once the target is done.
  QString match(const QString& keyedWord);
  // The last target word has been keyed, or twice as many words as the target has.
  bool done() const { return done_; }

private:
  QStringList words_;
  QStringList keyed_;
  // Where the last word keyed ended: the target word and the characters of it used.
  qsizetype lastWord_ = -1;
  qsizetype usedOfLastWord_ = 0;
  bool done_ = false;
};

} // namespace lerno
