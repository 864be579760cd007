#pragma once
// Answers as the memory model reads them, made short for tables of histories.
#include "review/ReviewAnswer.h"

namespace lerno::test {

// At 20 wpm a dit is 60 ms and the default key press takes 250 ms.
inline constexpr int EasyMs = 280, GoodMs = 350, HardMs = 600;

inline review::ReviewAnswer answer(char sent, QDate day, bool correct = true, int reactionMs = GoodMs) {
  review::ReviewAnswer a;
  a.day = day;
  a.sent = QLatin1Char(sent);
  a.correct = correct;
  a.reactionMs = reactionMs;
  return a;
}
inline review::ReviewAnswer inNoise(review::ReviewAnswer a, double snrDb) {
  a.conditions.snrDb = snrDb;
  return a;
}

} // namespace lerno::test
