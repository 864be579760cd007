#include "review/Planner.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>

namespace lerno::review {
namespace {

bool met(const CharacterMemory& memory) {
  return memory.clean.memory || memory.adverse.memory;
}

// Where a character stands in the clean band right now.
struct Standing {
  QChar character;
  qsizetype position = 0; // in the order; characters outside it come last
  double recall = 0;
  bool known = false;
  double medianDits = std::numeric_limits<double>::infinity(); // none yet: as slow as can be
};

qsizetype positionOf(const QString& order, QChar character) {
  const auto position = order.indexOf(character);
  return position < 0 ? order.size() : position;
}

Standing standingOf(const CharacterMemory& memory, const PlanRequest& request) {
  Standing s{memory.character, positionOf(request.order, memory.character),
             recallOn(memory.clean, request.today, request.parameters)};
  s.known = isKnown(memory.clean, request.today, request.parameters);
  if (const auto median = memory.clean.recent.median())
    s.medianDits = *median;
  return s;
}

// Lowest recall first; ties in the order's order, so a plan never depends on the input's.
bool lowerRecall(const Standing& a, const Standing& b) {
  return std::tie(a.recall, a.position) < std::tie(b.recall, b.position);
}

} // namespace

int SessionPlanner::askedCount(QChar character, std::optional<double> snrDb) const {
  return static_cast<int>(std::count_if(asked_.begin(), asked_.end(), [&](const Asked& a) {
    return a.focus && a.item.character == character && a.item.snrDb == snrDb;
  }));
}

std::vector<SessionPlanner::Focus> SessionPlanner::pendingFocus() const {
  std::vector<Focus> pending;
  for (const auto& focus : scheduled_)
    if (askedCount(focus.character, focus.snrDb) < RepeatsPerFocus)
      pending.push_back(focus);
  return pending;
}

// A known character to contrast with the focus: the slowest known take turns, since hearing
// them is still worth most; never one that is itself a focus now.
std::optional<QChar> SessionPlanner::contrast(const PlanRequest& request,
                                              std::span<const Focus> focus) const {
  std::vector<Standing> known;
  for (const auto& memory : request.memories)
    if (met(memory) && std::none_of(focus.begin(), focus.end(),
                                    [&](const Focus& f) { return f.character == memory.character; })) {
      const Standing s = standingOf(memory, request);
      if (s.known)
        known.push_back(s);
    }
  // First the known characters not heard yet today, lowest recall first: hearing one is a
  // spaced review, which steadies its memory far more than one more repeat of a heard one.
  std::vector<Standing> unheard;
  for (const auto& s : known)
    if (!heardToday(request, s.character))
      unheard.push_back(s);
  if (!unheard.empty())
    return std::min_element(unheard.begin(), unheard.end(), lowerRecall)->character;
  std::sort(known.begin(), known.end(), [](const Standing& a, const Standing& b) {
    return std::tie(b.medianDits, a.position) < std::tie(a.medianDits, b.position);
  });
  known.resize(std::min<std::size_t>(known.size(), ContrastBlock));
  // Of those, the one heard longest ago in this session.
  const auto lastAsked = [&](QChar c) {
    for (auto i = asked_.size(); i-- > 0;)
      if (asked_[i].item.character == c)
        return static_cast<std::ptrdiff_t>(i);
    return std::ptrdiff_t{-1};
  };
  const auto pick = std::min_element(known.begin(), known.end(), [&](const Standing& a, const Standing& b) {
    return lastAsked(a.character) < lastAsked(b.character);
  });
  if (pick == known.end())
    return std::nullopt;
  return pick->character;
}

bool SessionPlanner::heardToday(const PlanRequest& request, QChar character) const {
  const auto memory = std::find_if(request.memories.begin(), request.memories.end(),
                                   [&](const CharacterMemory& m) { return m.character == character; });
  if (memory != request.memories.end() && memory->clean.lastReview == request.today)
    return true;
  return std::any_of(asked_.begin(), asked_.end(),
                     [&](const Asked& a) { return a.item.character == character; });
}

PlanItem SessionPlanner::ask(const PlanItem& item, bool focus) {
  asked_.push_back({item, focus});
  return item;
}

std::optional<PlanItem> SessionPlanner::next(const PlanRequest& request) {
  std::vector<Standing> standings;
  for (const auto& memory : request.memories)
    if (met(memory))
      standings.push_back(standingOf(memory, request));
  for (const QChar character : introduced_)
    if (std::none_of(standings.begin(), standings.end(),
                     [&](const Standing& s) { return s.character == character; }))
      standings.push_back({character, positionOf(request.order, character)});

  if (!started_) {
    started_ = true;
    for (const QChar character : dueCharacters(request))
      scheduled_.push_back({character, std::nullopt});
    if (request.hardenInNoise) {
      std::vector<std::pair<Standing, double>> hardened;
      for (const auto& memory : request.memories)
        if (const auto snr = hardeningSnr(memory, request.today, request.parameters)) {
          Standing s = standingOf(memory, request);
          s.recall = recallOn(memory.adverse, request.today, request.parameters);
          hardened.emplace_back(s, *snr);
        }
      std::sort(hardened.begin(), hardened.end(),
                [](const auto& a, const auto& b) { return lowerRecall(a.first, b.first); });
      for (const auto& [s, snr] : hardened)
        scheduled_.push_back({s.character, snr});
    }
  }

  // What to focus on: the scheduled characters still owed asks, else those not known yet.
  std::vector<Focus> focus = pendingFocus();
  const bool learningPhase = focus.empty();
  std::vector<Standing> learning;
  for (const auto& s : standings)
    if (!s.known && std::none_of(focus.begin(), focus.end(),
                                 [&](const Focus& f) { return f.character == s.character && !f.snrDb; }))
      learning.push_back(s);
  if (focus.empty()) {
    // Nearest to known first: the fastest recent recognition.
    std::sort(learning.begin(), learning.end(), [](const Standing& a, const Standing& b) {
      return std::tie(a.medianDits, a.recall, a.position) < std::tie(b.medianDits, b.recall, b.position);
    });
    for (const auto& s : learning)
      focus.push_back({s.character, std::nullopt});
  }
  focus.resize(std::min<std::size_t>(focus.size(), FocusBlock));

  const PlanItem* previous = asked_.empty() ? nullptr : &asked_.back().item;
  if (focusSinceContrast_ >= contrastEvery_ && previous) {
    if (const auto known = contrast(request, focus)) {
      focusSinceContrast_ = 0;
      return ask({*known, false, previous->snrDb}, false);
    }
  }
  if (focus.empty()) {
    if (const auto next = nextNewCharacter(request.order, request.memories);
        next && std::find(introduced_.begin(), introduced_.end(), *next) == introduced_.end()) {
      introduced_.push_back(*next);
      focusSinceContrast_ = 0;
      return ask({*next, true, std::nullopt}, false);
    }
    // Everything known and nothing new: every known character in turn, lowest recall first.
    // All of them, not only the slowest: a memory the model rates too high is heard anyway.
    if (standings.empty())
      return std::nullopt;
    const auto pick =
        std::min_element(standings.begin(), standings.end(), [&](const Standing& a, const Standing& b) {
          return std::make_tuple(askedCount(a.character, std::nullopt), a.recall, a.position) <
                 std::make_tuple(askedCount(b.character, std::nullopt), b.recall, b.position);
        });
    return ask({pick->character, false, std::nullopt}, true);
  }

  // The block's characters in turn: the least asked, not the one just asked if another waits.
  const auto rank = [&](const Focus& f) {
    const bool justAsked = previous && previous->character == f.character;
    return std::make_pair(justAsked, askedCount(f.character, f.snrDb));
  };
  const auto pick = std::min_element(focus.begin(), focus.end(),
                                     [&](const Focus& a, const Focus& b) { return rank(a) < rank(b); });
  // Due and hardened characters get a known character after each ask; one being learnt
  // after every few, fewer still once it is nearly known.
  const bool nearlyKnown = std::any_of(standings.begin(), standings.end(), [&](const Standing& s) {
    return s.character == pick->character && s.medianDits <= NearlyKnownDits;
  });
  contrastEvery_ = !learningPhase ? 1
                   : nearlyKnown  ? LearningAsksPerContrastNearlyKnown
                                  : LearningAsksPerContrast;
  ++focusSinceContrast_;
  return ask({pick->character, false, pick->snrDb}, true);
}

std::vector<QChar> dueCharacters(const PlanRequest& request) {
  std::vector<Standing> due;
  for (const auto& memory : request.memories)
    if (met(memory))
      if (const Standing s = standingOf(memory, request); s.recall < TargetRecall)
        due.push_back(s);
  std::sort(due.begin(), due.end(), lowerRecall);
  std::vector<QChar> characters;
  for (const auto& s : due)
    characters.push_back(s.character);
  return characters;
}

std::vector<PlanItem> planSession(const PlanRequest& request, int items) {
  SessionPlanner planner;
  std::vector<PlanItem> plan;
  for (int i = 0; i < items; ++i) {
    const auto item = planner.next(request);
    if (!item)
      break;
    plan.push_back(*item);
  }
  return plan;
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
