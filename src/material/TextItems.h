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
// The items of a list: its lines, trimmed, without the characters that have no code (they
// would be scored but never heard); lines left blank are skipped.
QStringList ListItems(const QString& text);
// The items of the list file at `path`. Throws with a message for the learner when it cannot
// be read, is too large or has no items.
QStringList ReadListFile(const QString& path);

} // namespace lerno
