#pragma once
// How alike two characters sound before any practice, from 0 (never taken for each other)
// to 1 (the same character): the prior the planner uses to pick confusable pairs until the
// learner's own confusions say more.
#include <QChar>
#include <string_view>

namespace lerno::review {

double priorSimilarity(QChar a, QChar b);
// Insertions, deletions and substitutions between two strings (dot-dash patterns).
int editDistance(std::string_view a, std::string_view b);

} // namespace lerno::review
