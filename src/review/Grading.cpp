/*
 * Turns an answer into a Grade. A dit lasts 1200 / wpm ms, which is 60 ms at 20 wpm. At that speed
 * a 370 ms reaction less 250 ms of latency leaves 120 ms, which is 2 dits and so Good.
 */
#include "review/Grading.h"

#include <algorithm>

namespace lerno::review {

double ditMs(double charWpm) {
  return 1200.0 / charWpm;
}

double recognitionMs(double reactionMs, double typingLatencyMs) {
  return std::max(0.0, reactionMs - typingLatencyMs);
}

std::optional<double> recognitionDits(const ReviewAnswer& answer, double typingLatencyMs) {
  // A speed of 0 or below is excluded, so ditMs never divides by zero.
  if (!answer.correct || answer.timedOut || !answer.reactionMs || answer.charWpm <= 0)
    return std::nullopt;
  return recognitionMs(*answer.reactionMs, typingLatencyMs) / ditMs(answer.charWpm);
}

Grade gradeOf(const ReviewAnswer& answer, double typingLatencyMs) {
  if (!answer.correct || answer.timedOut)
    return Grade::Again;
  const auto dits = recognitionDits(answer, typingLatencyMs);
  if (!dits)
    return Grade::Good;
  if (*dits <= EasyWithinDits)
    return Grade::Easy;
  return *dits <= GoodWithinDits ? Grade::Good : Grade::Hard;
}

} // namespace lerno::review
