#pragma once
// How an answer is graded for the memory model: by whether it was right and by how fast the
// character was recognised, in dit lengths at the speed it was sent.
#include "review/MemoryModel.h"
#include "review/ReviewAnswer.h"

#include <optional>

namespace lerno::review {

// Until the learner calibrates, the time a key press takes is taken to be this.
inline constexpr double DefaultTypingLatencyMs = 250;
inline constexpr double EasyWithinDits = 1;
inline constexpr double GoodWithinDits = 2;

double ditMs(double charWpm);
// The reaction less the time the key press itself takes, never below 0.
double recognitionMs(double reactionMs, double typingLatencyMs);
// Recognition of a right answer in dit lengths; none for a wrong or timed-out answer, or a
// right one without a reaction time.
std::optional<double> recognitionDits(const ReviewAnswer& answer, double typingLatencyMs);

// Again: wrong or timed out. Easy: recognised within 1 dit; Good: within 2; Hard: slower.
// A right answer without a reaction time (rows older than reaction times) is Good.
Grade gradeOf(const ReviewAnswer& answer, double typingLatencyMs);

} // namespace lerno::review
