#pragma once
// The "Generate String" groups: random characters from the learner's set.
#include "platform/Random.h"

#include <QString>

namespace lerno {

constexpr int GroupTextLength = 63; // accepted characters
constexpr int GroupSize = 5;        // draws between spaces

// 63 characters drawn from groupChars, never three alike in a row, with a space after
// every fifth draw (dropped draws included). When the drawable characters hold fewer than
// two distinct ones, no third character can ever be accepted: the text then ends at the
// first dropped draw. An empty set gives an empty text.
QString generateGroups(const QString& groupChars, const DrawSource& draw);

} // namespace lerno
