#include "review/Planner.h"

#include "review/Confusability.h"
#include "review/DailyPractice.h"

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
  bool accurate = false;
  int answered = 0;
  double accuracyRate = 0;
  double medianDits = std::numeric_limits<double>::infinity(); // none yet: as slow as can be
};

qsizetype positionOf(const QString& order, QChar character) {
  const auto position = order.indexOf(character);
  return position < 0 ? order.size() : position;
}

Standing standingOf(const CharacterMemory& memory, const PlanRequest& request) {
  Standing s{memory.character, positionOf(request.order, memory.character),
             recallOn(memory.clean, request.today, request.parameters, request.forgetting)};
  s.known = s.recall >= TargetRecall && recognisedFastEnough(memory.clean.recent); // isKnown, its recall once
  s.accurate = isAccurate(memory.clean);
  s.answered = memory.clean.accuracy.count();
  s.accuracyRate = s.answered ? static_cast<double>(memory.clean.accuracy.right()) / s.answered : 0;
  if (const auto median = memory.clean.recent.median())
    s.medianDits = *median;
  return s;
}

// The looser gate: the characters in use right `level` of the time on average, none under
// level - 0.2 nor answered fewer than AccurateAnswers times unless known.
bool meanAccuracyReached(const std::vector<Standing>& standings, double level) {
  double sum = 0;
  for (const auto& s : standings) {
    if (!s.known && (s.answered < AccurateAnswers || s.accuracyRate < level - 0.2))
      return false;
    sum += s.accuracyRate;
  }
  return !standings.empty() && sum / static_cast<double>(standings.size()) >= level;
}

// Lowest recall first; ties in the order's order, so a plan never depends on the input's.
bool lowerRecall(const Standing& a, const Standing& b) {
  return std::tie(a.recall, a.position) < std::tie(b.recall, b.position);
}

} // namespace

int SessionPlanner::askedCount(QChar character, std::optional<double> snrDb) const {
  for (const auto& [focus, count] : focusAsks_)
    if (focus.character == character && focus.snrDb == snrDb)
      return count;
  return 0;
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
  known.resize(std::min<std::size_t>(known.size(), static_cast<std::size_t>(request.rules.contrastBlock)));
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
  return std::find(askedCharacters_.begin(), askedCharacters_.end(), character) != askedCharacters_.end();
}

int SessionPlanner::inARow(QChar character) const {
  int count = 0;
  for (auto i = asked_.size(); i-- > 0 && asked_[i].item.character == character;)
    count += !asked_[i].item.introduce;
  return count;
}

// The character met likeliest to be taken for the one just asked.
std::optional<QChar> SessionPlanner::confusable(const PlanRequest& fullRequest, QChar asked) const {
  // Only the confusions with the one asked count: gathered once, not once per character met.
  std::vector<Confusion> withAsked;
  for (const auto& c : fullRequest.confusions)
    if (c.sent == asked || c.typed == asked)
      withAsked.push_back(c);
  PlanRequest request = fullRequest;
  request.confusions = withAsked;
  std::optional<QChar> best;
  double bestScore = ConfusableSimilarity;
  const auto consider = [&](QChar c) {
    if (c == asked)
      return;
    if (const double score = confusability(request, asked, c); score >= bestScore && (!best || score > bestScore)) {
      best = c;
      bestScore = score;
    }
  };
  for (const auto& memory : request.memories)
    if (met(memory))
      consider(memory.character);
  for (const QChar c : introduced_)
    consider(c);
  return best;
}

// The next character to introduce: of the next few of the order, the least like any met.
std::optional<QChar> SessionPlanner::newCharacter(const PlanRequest& request) const {
  const auto isMet = [&](QChar c) {
    return std::find(introduced_.begin(), introduced_.end(), c) != introduced_.end() ||
           std::any_of(request.memories.begin(), request.memories.end(),
                       [&](const CharacterMemory& m) { return m.character == c && met(m); });
  };
  std::vector<QChar> candidates;
  for (const QChar c : request.order)
    if (!isMet(c) && std::find(candidates.begin(), candidates.end(), c) == candidates.end()) {
      candidates.push_back(c);
      if (!request.rules.spreadNeighbours || static_cast<int>(candidates.size()) == NewCharacterLookahead)
        break;
    }
  if (candidates.empty())
    return std::nullopt;
  const auto nearest = [&](QChar c) {
    double most = 0;
    for (const auto& memory : request.memories)
      if (met(memory))
        most = std::max(most, priorSimilarity(c, memory.character));
    for (const QChar m : introduced_)
      most = std::max(most, priorSimilarity(c, m));
    return most;
  };
  // The first of the least alike (ties keep the order's order).
  return *std::min_element(candidates.begin(), candidates.end(),
                           [&](QChar a, QChar b) { return nearest(a) < nearest(b) - 1e-9; });
}

PlanItem SessionPlanner::ask(const PlanItem& item, bool focus) {
  asked_.push_back({item, focus});
  if (std::find(askedCharacters_.begin(), askedCharacters_.end(), item.character) == askedCharacters_.end())
    askedCharacters_.push_back(item.character);
  if (focus) {
    const auto counted = std::find_if(focusAsks_.begin(), focusAsks_.end(), [&](const auto& f) {
      return f.first.character == item.character && f.first.snrDb == item.snrDb;
    });
    if (counted == focusAsks_.end())
      focusAsks_.push_back({{item.character, item.snrDb}, 1});
    else
      ++counted->second;
  }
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
          s.recall = recallOn(memory.adverse, request.today, request.parameters, request.forgetting);
          hardened.emplace_back(s, *snr);
        }
      std::sort(hardened.begin(), hardened.end(),
                [](const auto& a, const auto& b) { return lowerRecall(a.first, b.first); });
      for (const auto& [s, snr] : hardened)
        scheduled_.push_back({s.character, snr});
    }
  }

  const PlanRules& rules = request.rules;
  // What to focus on: the scheduled characters still owed asks, else those not known yet.
  std::vector<Focus> focus = pendingFocus();
  const bool learningPhase = focus.empty();
  std::optional<QChar> newOne;
  if (learningPhase) {
    // The gate: a new character once every one in use is accurate (or known, by the old
    // rule), and from the start until there are enough to tell apart.
    const bool ready =
        rules.gateOnMeanAccuracy > 0
            ? meanAccuracyReached(standings, rules.gateOnMeanAccuracy)
            : std::all_of(standings.begin(), standings.end(), [&](const Standing& s) {
                return s.known || (rules.gateOnAccuracy && s.accurate && s.recall >= TargetRecall);
              });
    if (ready || static_cast<int>(standings.size()) < rules.startCharacters)
      newOne = newCharacter(request);
    // Not known yet: the inaccurate ones first, then the nearest to known (fastest).
    std::vector<Standing> learning;
    for (const auto& s : standings)
      if (!s.known)
        learning.push_back(s);
    std::sort(learning.begin(), learning.end(), [&](const Standing& a, const Standing& b) {
      const bool aBehind = rules.gateOnAccuracy && !a.accurate, bBehind = rules.gateOnAccuracy && !b.accurate;
      return std::tie(bBehind, a.medianDits, a.recall, a.position) <
             std::tie(aBehind, b.medianDits, b.recall, b.position);
    });
    for (const auto& s : learning)
      focus.push_back({s.character, std::nullopt});
  }
  focus.resize(std::min<std::size_t>(focus.size(), static_cast<std::size_t>(rules.focusBlock)));

  const PlanItem* previous = asked_.empty() ? nullptr : &asked_.back().item;
  const bool tooMany = previous && rules.maxInARow > 0 && inARow(previous->character) >= rules.maxInARow;
  if (previous && (focusSinceContrast_ >= contrastEvery_ || (tooMany && focus.size() <= 1))) {
    // Confusable neighbours and spaced reviews of known characters not heard yet today take
    // turns: the neighbour teaches the difference, the review keeps the rest from fading.
    const auto known = contrast(request, focus);
    const bool reviewTurn = known && !heardToday(request, *known) && contrasts_ % 2 == 1;
    std::optional<QChar> other;
    if (rules.contrastConfusable && !reviewTurn)
      other = confusable(request, previous->character);
    if (!other)
      other = known;
    if (!other && tooMany) // nothing known yet: any other character met
      for (const auto& s : standings)
        if (s.character != previous->character && (!other || inARow(s.character) == 0))
          other = s.character;
    if (other) {
      focusSinceContrast_ = 0;
      ++contrasts_;
      return ask({*other, false, previous->snrDb}, false);
    }
  }
  if (newOne) {
    introduced_.push_back(*newOne);
    focusSinceContrast_ = 0;
    return ask({*newOne, true, std::nullopt}, false);
  }
  if (focus.empty()) {
    // Everything known and nothing new: every known character in turn, lowest recall first.
    // All of them, not only the slowest: a memory the model rates too high is heard anyway.
    if (standings.empty())
      return std::nullopt;
    const auto pick =
        std::min_element(standings.begin(), standings.end(), [&](const Standing& a, const Standing& b) {
          return std::make_tuple(a.character == (previous ? previous->character : QChar()),
                                 askedCount(a.character, std::nullopt), a.recall, a.position) <
                 std::make_tuple(b.character == (previous ? previous->character : QChar()),
                                 askedCount(b.character, std::nullopt), b.recall, b.position);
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
  // Due and hardened characters get another after each ask; one being learnt after every
  // few, fewer still once it is nearly known.
  const bool nearlyKnown = std::any_of(standings.begin(), standings.end(), [&](const Standing& s) {
    return s.character == pick->character && s.medianDits <= NearlyKnownDits;
  });
  contrastEvery_ = !learningPhase ? 1
                   : nearlyKnown  ? rules.learningAsksPerContrast + 1
                                  : rules.learningAsksPerContrast;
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

double confusability(const PlanRequest& request, QChar a, QChar b) {
  int recorded = 0;
  for (const auto& c : request.confusions)
    if ((c.sent == a && c.typed == b) || (c.sent == b && c.typed == a))
      recorded += c.count;
  return recorded > 0 ? 1.0 + recorded : priorSimilarity(a, b);
}

int answerWindowMs(const CharacterMemory* memory, double typingLatencyMs, double charWpm, int longestMs) {
  const auto median = memory ? memory->clean.recent.median() : std::nullopt;
  if (!median || memory->clean.recent.count() < KnownRightAnswers / 2)
    return longestMs;
  const double ms = typingLatencyMs + 4 * *median * ditMs(charWpm) + 1000;
  return std::clamp(static_cast<int>(std::lround(ms)), std::min(MinAnswerMs, longestMs), longestMs);
}

int dailyAnswerMs(const PlanItem& item, std::span<const CharacterMemory> memories, double typingLatencyMs,
                  double charWpm) {
  if (item.snrDb)
    return DailyAnswerMs;
  const auto memory = std::find_if(memories.begin(), memories.end(),
                                   [&](const CharacterMemory& m) { return m.character == item.character; });
  return answerWindowMs(memory == memories.end() ? nullptr : &*memory, typingLatencyMs, charWpm, DailyAnswerMs);
}

void addConfusion(std::vector<Confusion>& confusions, QChar sent, QChar typed) {
  typed = typed.toLower();
  for (auto& c : confusions)
    if (c.sent == sent && c.typed == typed) {
      ++c.count;
      return;
    }
  confusions.push_back({sent, typed, 1});
}

std::vector<Confusion> confusionsOf(std::span<const record::AnswerRecord> answers) {
  std::vector<Confusion> confusions;
  for (const auto& a : answers)
    if (record::counts(a) && !a.correct && !a.timedOut && !a.typed.isNull())
      addConfusion(confusions, a.sent, a.typed);
  return confusions;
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
