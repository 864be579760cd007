#pragma once
// Items taken from texts: the sentences of the practice texts, and the learner's own list,
// one item a line.
#include <QString>
#include <QStringList>

namespace lerno {

// Sentences that make sensible items: from 2 to 16 words and at most this many characters.
constexpr int MinSentenceWords = 2;
constexpr int MaxSentenceWords = 16;
constexpr int MaxSentenceLength = 100; // characters

// The sentences of `texts` (each a practice text), split after ".", "?" and "!" and at " = ",
// spaces tidied, those of a sensible length in order of appearance.
QStringList SentencesOf(const QStringList& texts);

// The practice pages P0 to P9 of `folder`, one text a line; pages that are missing are skipped.
QStringList ReadPracticeTexts(const QString& folder);

// A list file larger than this is not a list.
constexpr qint64 MaxListFileBytes = 1024 * 1024;
// An item longer than this is more than a learner copies at a time.
constexpr int MaxListItemLength = 200; // characters

struct ListItems {
  QStringList items;
  // What was left out, in a sentence or two for the learner; empty when nothing was.
  QString leftOut;
};

// The items of a list: its lines, trimmed, without the characters material cannot send
// (MaterialPattern: they would be scored but never heard); lines left blank are skipped, and
// so are lines longer than MaxListItemLength. `leftOut` names those lines (from 1) and the
// characters.
ListItems ReadListItems(const QString& text);
// The items of the list file at `path`. Throws with a message for the learner when it cannot
// be read, is too large, is not text (UTF-8) or has no item that can be sent.
ListItems ReadListFile(const QString& path);

} // namespace lerno
