#include "review/Planner.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace lerno::review {
namespace {

struct Candidate {
  QChar character;
  double recall = 0;
  qsizetype position = 0; // in the order; characters outside it come last
  std::optional<double> snrDb;
};

bool met(const CharacterMemory& memory) {
  return memory.clean.memory || memory.adverse.memory;
}

Candidate candidateOf(const CharacterMemory& memory, const MemoryTrack& track, const PlanRequest& request) {
  const auto position = request.order.indexOf(memory.character);
  return {memory.character, recallOn(track, request.today, request.parameters),
          position < 0 ? request.order.size() : position, std::nullopt};
}

// Lowest recall first; ties in the order's order, so a plan never depends on the input's.
void byRecall(std::vector<Candidate>& candidates) {
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return std::tie(a.recall, a.position, a.character) < std::tie(b.recall, b.position, b.character);
  });
}

class PlanBuilder {
public:
  PlanBuilder(int items, std::vector<QChar> fillers)
      : items_(std::max(items, 0)), fillers_(std::move(fillers)) {}

  // Each character of a block asked `repeats` times in turn, each ask followed by a known
  // character in the same band.
  void practise(const std::vector<Candidate>& focus, int repeats) {
    for (std::size_t start = 0; start < focus.size(); start += FocusBlock) {
      const auto end = std::min(focus.size(), start + FocusBlock);
      for (int round = 0; round < repeats; ++round)
        for (std::size_t i = start; i < end; ++i) {
          add({focus[i].character, false, focus[i].snrDb});
          if (const auto filler = nextFiller(focus[i].character))
            add({*filler, false, focus[i].snrDb});
        }
    }
  }

  void introduce(QChar character) {
    add({character, true, std::nullopt});
    practise({Candidate{character, 0, 0, std::nullopt}}, NewCharacterRepeats);
  }

  // The rest of the session: the characters not known yet in turn, each followed by a known
  // one; known characters alone once every character is known.
  void fill(const std::vector<Candidate>& notKnown) {
    while (!full() && !notKnown.empty())
      practise(notKnown, 1);
    while (!full() && !fillers_.empty())
      add({*nextFiller(QChar()), false, std::nullopt});
  }

  std::vector<PlanItem> take() { return std::move(plan_); }

private:
  bool full() const { return static_cast<int>(plan_.size()) >= items_; }
  void add(const PlanItem& item) {
    if (!full())
      plan_.push_back(item);
  }
  std::optional<QChar> nextFiller(QChar other) {
    for (std::size_t tries = 0; tries < fillers_.size(); ++tries) {
      const QChar filler = fillers_[nextFiller_++ % fillers_.size()];
      if (filler != other)
        return filler;
    }
    return std::nullopt;
  }

  int items_;
  std::vector<QChar> fillers_;
  std::size_t nextFiller_ = 0;
  std::vector<PlanItem> plan_;
};

} // namespace

std::vector<PlanItem> planSession(const PlanRequest& request) {
  std::vector<Candidate> due, learning, known, hardening;
  for (const auto& memory : request.memories) {
    if (!met(memory))
      continue;
    const Candidate clean = candidateOf(memory, memory.clean, request);
    if (clean.recall < TargetRecall)
      due.push_back(clean);
    else if (!isKnown(memory.clean, request.today, request.parameters))
      learning.push_back(clean);
    else
      known.push_back(clean);
    if (request.hardenInNoise)
      if (const auto snr = hardeningSnr(memory, request.today, request.parameters)) {
        hardening.push_back(candidateOf(memory, memory.adverse, request));
        hardening.back().snrDb = snr;
      }
  }
  for (auto* group : {&due, &learning, &known, &hardening})
    byRecall(*group);

  std::vector<QChar> fillers;
  for (const auto& candidate : known)
    fillers.push_back(candidate.character);
  PlanBuilder plan(request.items, std::move(fillers));
  plan.practise(due, RepeatsPerFocus);
  plan.practise(learning, RepeatsPerFocus);
  std::vector<Candidate> notKnown = due;
  notKnown.insert(notKnown.end(), learning.begin(), learning.end());
  if (notKnown.empty())
    if (const auto next = nextNewCharacter(request.order, request.memories)) {
      plan.introduce(*next);
      notKnown.push_back({*next, 0, 0, std::nullopt});
    }
  plan.practise(hardening, RepeatsPerFocus);
  plan.fill(notKnown);
  return plan.take();
}

int itemsForMinutes(double minutes, double secondsPerItem) {
  return std::max(1, static_cast<int>(std::floor(minutes * 60.0 / secondsPerItem)));
}

std::optional<QChar> nextNewCharacter(const QString& order, std::span<const CharacterMemory> memories) {
  for (const QChar character : order) {
    const auto found = std::find_if(memories.begin(), memories.end(),
                                    [&](const CharacterMemory& m) { return m.character == character; });
    if (found == memories.end() || !met(*found))
      return character;
  }
  return std::nullopt;
}

} // namespace lerno::review
