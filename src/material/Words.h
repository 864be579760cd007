#pragma once
// The most frequent English words, from a list of ours built into the program.
#include <QString>
#include <QStringList>

namespace lerno {

constexpr int CommonWordCount = 1000;

// The words in frequency order, most frequent first, lower case.
const QStringList& CommonWords();

// The words made only of `known` characters (either case); all of them when `known` is empty.
QStringList WordsOfCharacters(const QStringList& words, const QString& known);

} // namespace lerno
