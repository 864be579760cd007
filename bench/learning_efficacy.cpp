// How fast simulated learners come to know all 40 characters, and how much they still
// recall at day 60, under three ways of choosing what to practise: the character drill as
// built, a badness-squared single-character machine, and Daily Practice's planner.
//
//   bench_learning_efficacy [LEARNERS] [DAYS] [POLICIES] [now]   (defaults 200, 150 and
//   0123; fixed seeds; POLICIES: 0 drill, 1 badness squared, 2 Daily Practice, 3 drill at its
//   own one-second tick; "now" judges "known" at the moment instead of the next morning)
//
// The simulated learner, and where it may flatter or handicap a policy:
// - Each character has a true memory that follows FSRS-6 with the default weights, each
//   of the stability weights perturbed per character (x exp(N(0, 0.25))), the initial
//   difficulty by N(0, 1). The planner schedules with the same model family and the
//   unperturbed defaults: a real learner's memory is not known to follow FSRS at all,
//   and this is the assumption that flatters the planner most.
// - A character never heard is not recalled; hearing it once (a time-out that shows it,
//   or an introduction) starts its memory as a first answer graded Again. Within a day a
//   character heard once is always recalled (whole-day model); the first hearing of a day
//   is recalled with the true recall probability, and only that one updates the true
//   memory as a spaced review. Later hearings that day are same-day reviews (Good when
//   recalled), which cannot raise stability much past two days: massed repeats count for
//   little, spacing for much, which is the model's own view.
// - Recognition time (dits) = (floor + span exp(-hearings / tau)) x (1 + 2 (1 - recall)),
//   per character floor 0.6-1.0, span 6-10, tau 25-55 hearings; each answer varies by
//   x exp(N(0, 0.3)). Typing latency is a true 250 ms, the default, so no calibration
//   error. Speed grows with every hearing whatever the policy, which favours policies
//   that hear many characters often (the drill).
// - Truly known (for "minutes until all 40 known"): recall at least 90 % and expected
//   recognition within 2 dits for all 40 characters on the next morning, were practice to
//   stop there. It is looked at after every answer, so the minutes are those of the answer
//   that got there, not whole days. The next morning is stricter for a policy that lets a
//   character's recall fall to 90 % before reviewing it (Daily Practice) than for one that
//   hears every character each day (the drill): "now" shows the other reading.
// - Pace, the same for all: 0.1 s + one dit + the character's sound (20 wpm), then the next
//   character 0.3 s after a right answer, or a 3 s answer time and 1 s showing the
//   character after a miss; an introduction (Daily Practice) takes 6 s and counts as
//   three hearings. The drill as built waits for its one-second answer tick (a right answer
//   ends the cycle at the next tick) and allows 8 s at first; that pace is the window's,
//   not the choice of characters, so it is shown apart ("own 1 s tick") and the goal is
//   judged at the common pace.
// - A learner never types a wrong key, never confuses two characters, never pauses, never
//   skips a day, and practises exactly 10 minutes a day. Without confusions, hearing a
//   known character between the ones being learnt (which Daily Practice does so that they
//   must be told apart) buys nothing here but speed for that known character: this
//   assumption is against Daily Practice.
// - Within a day a character heard once is never forgotten, which lets practice of one
//   character in a block count fully: this is for Daily Practice, which learns characters
//   one after another, and for the drill's forced repeats.
#include "drill/DrillRules.h"
#include "review/Planner.h"
#include "sound/MorseCode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace lerno;
using namespace lerno::review;

namespace {

const QString Order = QStringLiteral("kmrsuaptlowi.njef0y,vg5/q9zh38b?427c1d6x"); // Koch
constexpr int Characters = 40;
constexpr double Wpm = 20;
constexpr double DitSeconds = 1.2 / Wpm;
constexpr double LatencyMs = 250;
constexpr double SessionSeconds = 600;
const QDate FirstDay(2027, 1, 1);
int knownJudgedDaysAhead = 1; // the next morning; 0 with "now"

double soundSeconds(QChar character) {
  const auto pattern = MorseCodes[character.toUpper().unicode()];
  double units = 3; // the gap after the character
  for (char element : pattern)
    units += (element == '-' ? 3 : 1) + 1;
  return units * DitSeconds;
}

class Learner {
public:
  explicit Learner(unsigned seed) : random_(seed) {
    std::normal_distribution<double> normal(0, 1);
    std::uniform_real_distribution<double> unit(0, 1);
    for (auto& c : chars_) {
      c.w = DefaultMemoryParameters;
      for (std::size_t i : {0, 1, 2, 3, 8, 10, 11, 14})
        c.w[i] *= std::exp(0.25 * normal(random_));
      c.w[4] = std::clamp(c.w[4] + normal(random_), 1.0, 10.0);
      c.floor = 0.6 + 0.4 * unit(random_);
      c.span = 6 + 4 * unit(random_);
      c.tau = 25 + 30 * unit(random_);
    }
  }

  struct Response {
    bool recalled = false;
    double reactionMs = 0;
  };

  Response hear(int index, int day) {
    auto& c = chars_[static_cast<std::size_t>(index)];
    std::uniform_real_distribution<double> unit(0, 1);
    if (!c.memory) {
      meet(c, day);
      return {};
    }
    const int elapsed = day - c.lastDay;
    const double recall = recallProbability(elapsed, c.memory->stability, c.w);
    const bool recalled = unit(random_) < recall;
    c.memory = memoryAfterReview(*c.memory, elapsed, recalled ? Grade::Good : Grade::Again, c.w);
    c.lastDay = day;
    ++c.hearings;
    if (!recalled)
      return {};
    std::normal_distribution<double> normal(0, 0.3);
    const double dits = expectedDits(c, recall) * std::exp(normal(random_));
    return {true, LatencyMs + dits * DitSeconds * 1000};
  }

  void introduce(int index, int day) {
    auto& c = chars_[static_cast<std::size_t>(index)];
    if (!c.memory)
      meet(c, day);
    c.hearings += 2;
  }

  double recallOnDay(int index, int day) const {
    const auto& c = chars_[static_cast<std::size_t>(index)];
    return c.memory ? recallProbability(day - c.lastDay, c.memory->stability, c.w) : 0.0;
  }
  // Known on `day` if practice stopped now: recall at least 90 % and expected
  // recognition within 2 dits for every character. The last characters to join are the
  // likeliest to fall short, so they are looked at first.
  bool knowsAll(int day) const {
    for (int i = Characters; i-- > 0;) {
      const double recall = recallOnDay(i, day);
      if (recall < TargetRecall || expectedDits(chars_[static_cast<std::size_t>(i)], recall) > GoodWithinDits)
        return false;
    }
    return true;
  }
  double meanRecall(int day) const {
    double sum = 0;
    for (int i = 0; i < Characters; ++i)
      sum += recallOnDay(i, day);
    return sum / Characters;
  }
  std::mt19937& random() { return random_; }

private:
  struct Character {
    MemoryParameters w{};
    std::optional<MemoryState> memory;
    int lastDay = 0;
    int hearings = 0;
    double floor = 0, span = 0, tau = 0;
  };
  void meet(Character& c, int day) {
    c.memory = initialMemory(Grade::Again, c.w);
    c.lastDay = day;
    ++c.hearings;
  }
  static double expectedDits(const Character& c, double recall) {
    return (c.floor + c.span * std::exp(-c.hearings / c.tau)) * (1 + 2 * (1 - recall));
  }
  std::mt19937 random_;
  std::array<Character, Characters> chars_{};
};

double askSeconds(int index) {
  return 0.1 + DitSeconds + soundSeconds(Order.at(index));
}
// The one pace every policy is measured at: the next character 0.3 s after a right answer;
// a miss waits out an answer time of 3 s and shows the character for 1 s.
double answerSeconds(const Learner::Response& r) {
  return r.recalled ? r.reactionMs / 1000 + 0.3 : 4.0;
}
constexpr double IntroductionSeconds = 6;

struct Outcome {
  std::optional<double> minutesToAllKnown;
  std::optional<int> answersToAllKnown;
  double recallAtDay60 = 0;
  double recallAtDay90Unpractised = 0; // after day 60, a month without practice
};

// One day's practice: the clock of the session, and the moment all 40 become known.
class Practice {
public:
  Practice(Learner& learner, int day, Outcome& outcome, int& answers)
      : learner_(learner), day_(day), outcome_(outcome), answers_(answers) {}
  int day() const { return day_; }
  Learner& learner() { return learner_; }
  bool timeLeft() const { return seconds_ < SessionSeconds; }
  double seconds() const { return seconds_; }
  bool allKnown() const { return outcome_.minutesToAllKnown.has_value(); }
  Learner::Response ask(int index) {
    seconds_ += askSeconds(index);
    return learner_.hear(index, day_);
  }
  void introduce(int index) {
    learner_.introduce(index, day_);
    seconds_ += IntroductionSeconds;
  }
  // The answer took `seconds` after the character sounded.
  void answered(double seconds) {
    seconds_ += seconds;
    ++answers_;
    if (!outcome_.minutesToAllKnown && learner_.knowsAll(day_ + knownJudgedDaysAhead)) {
      outcome_.minutesToAllKnown = (day_ * SessionSeconds + seconds_) / 60;
      outcome_.answersToAllKnown = answers_;
    }
  }

private:
  Learner& learner_;
  int day_;
  Outcome& outcome_;
  int& answers_;
  double seconds_ = 0;
};

// Where a policy's minutes went until all 40 were known.
enum class Spent { Introduction, Due, Learning, Contrast, Review, Kinds };
constexpr std::array<const char*, static_cast<std::size_t>(Spent::Kinds)> SpentNames = {
    "introductions", "due asks", "learning (gate shut)", "contrast asks", "review (all known)"};
using Breakdown = std::array<double, static_cast<std::size_t>(Spent::Kinds)>; // minutes

struct Policy {
  virtual ~Policy() = default;
  virtual const char* name() const = 0;
  virtual void practiseDay(Practice& practice) = 0;
  std::optional<Breakdown> breakdown; // for the policies that tell their items apart
};

// The drill as built, started each day with the number of characters reached the day
// before (the drill starts afresh by design; its boxes keep the number). With realTick, at
// the drill's own pace: a right answer ends the cycle at the next one-second answer tick, a
// time-out takes the allowance (8 s at first); otherwise at the pace of the others.
struct DrillPolicy final : Policy {
  explicit DrillPolicy(bool ownTick) : realTick(ownTick) {}
  const char* name() const override { return realTick ? "Drill, own 1 s tick" : "Drill (as built)"; }
  bool realTick;
  int startCount = 1;
  void practiseDay(Practice& practice) override {
    std::uniform_int_distribution<std::uint32_t> bits;
    const DrawSource draw = [&] { return bits(practice.learner().random()) * 0x1p-32; };
    std::array<double, Characters> weights;
    weights.fill(1.0);
    int inUse = startCount;
    if (inUse > 1)
      std::fill_n(weights.begin(), inUse, 0.2);
    double repeat = 2, allowance = StartAllowance;
    int current = inUse;
    while (practice.timeLeft()) {
      const auto choice =
          ChooseCharacter(std::span(weights.data(), static_cast<std::size_t>(inUse)), repeat, current, draw);
      current = choice.position;
      repeat = choice.repeatCount;
      const int index = current - 1;
      double& weight = weights[static_cast<std::size_t>(index)];
      const auto response = practice.ask(index);
      const double ticks = std::floor(response.reactionMs / 1000);
      if (response.recalled && ticks < std::ceil(allowance)) {
        allowance = AllowanceAfterRightAnswer(allowance, allowance - ticks);
        weight = WeightAfterRightAnswer(weight, 0.2, 0.39);
        practice.answered(realTick ? ticks + 1 : answerSeconds(response));
      } else {
        practice.answered(realTick ? std::ceil(allowance) : answerSeconds({}));
        allowance = AllowanceAfterTimeout(allowance);
        repeat = 2;
        weight = WeightAfterMiss(weight, 0.2, 1.0);
      }
      if (NextCharacterJoins(SummariseWeights(std::span(weights.data(), static_cast<std::size_t>(inUse))),
                             0.5, 0.6, inUse, Characters)) {
        current = ++inUse;
        repeat = 2;
      }
    }
    startCount = inUse;
  }
};

// One reading of a badness-squared machine: each character's badness starts at 1, a miss
// adds 1, a right answer takes 0.5 off (not below 1); the next character is drawn with a
// probability in proportion to its badness squared. It starts with two characters and
// adds the next after at least 50 answers with 90 % of the last 50 right. Badness is kept
// from day to day.
struct BadnessPolicy final : Policy {
  const char* name() const override { return "Badness squared"; }
  std::array<double, Characters> badness = [] {
    std::array<double, Characters> b;
    b.fill(1.0);
    return b;
  }();
  int inUse = 2, sinceJoin = 0;
  std::vector<bool> lastAnswers;
  void practiseDay(Practice& practice) override {
    std::uniform_real_distribution<double> unit(0, 1);
    while (practice.timeLeft()) {
      double total = 0;
      for (int i = 0; i < inUse; ++i)
        total += badness[static_cast<std::size_t>(i)] * badness[static_cast<std::size_t>(i)];
      double pick = unit(practice.learner().random()) * total;
      int index = 0;
      while (index < inUse - 1 && (pick -= badness[static_cast<std::size_t>(index)] *
                                           badness[static_cast<std::size_t>(index)]) >= 0)
        ++index;
      const auto response = practice.ask(index);
      practice.answered(answerSeconds(response));
      double& b = badness[static_cast<std::size_t>(index)];
      b = response.recalled ? std::max(1.0, b - 0.5) : b + 1;
      lastAnswers.push_back(response.recalled);
      if (lastAnswers.size() > 50)
        lastAnswers.erase(lastAnswers.begin());
      ++sinceJoin;
      const auto right = std::count(lastAnswers.begin(), lastAnswers.end(), true);
      if (inUse < Characters && sinceJoin >= 50 && right >= 45) {
        ++inUse;
        sinceJoin = 0;
      }
    }
  }
};

// Daily Practice: the planner choosing each item from the memories replayed from this
// learner's answers so far, as the practice window will.
struct DailyPracticePolicy final : Policy {
  const char* name() const override { return "Daily Practice"; }
  std::vector<CharacterMemory> memories;

  CharacterMemory& memoryOf(QChar character) {
    for (auto& m : memories)
      if (m.character == character)
        return m;
    memories.push_back({});
    memories.back().character = character;
    return memories.back();
  }

  // What an ask is for, told from the memories as the planner sees them before it.
  Spent spentOn(QChar character, QDate today, const std::vector<QChar>& due, std::vector<QChar>& dueAsked) {
    if (std::find(due.begin(), due.end(), character) != due.end() &&
        std::count(dueAsked.begin(), dueAsked.end(), character) < RepeatsPerFocus) {
      dueAsked.push_back(character);
      return Spent::Due;
    }
    const auto knownToday = [&](const CharacterMemory& m) { return isKnown(m.clean, today); };
    if (!knownToday(memoryOf(character)))
      return Spent::Learning;
    const bool allKnown = std::all_of(memories.begin(), memories.end(), knownToday);
    return allKnown && !nextNewCharacter(Order, memories) ? Spent::Review : Spent::Contrast;
  }

  void practiseDay(Practice& practice) override {
    const QDate today = FirstDay.addDays(practice.day());
    SessionPlanner planner;
    if (!breakdown)
      breakdown.emplace();
    const std::vector<QChar> due = dueCharacters({memories, today, Order, false});
    std::vector<QChar> dueAsked;
    while (practice.timeLeft()) {
      const auto item = planner.next({memories, today, Order, false});
      if (!item)
        break;
      const int index = static_cast<int>(Order.indexOf(item->character));
      const double before = practice.seconds();
      const bool counting = !practice.allKnown();
      if (item->introduce) {
        practice.introduce(index);
        if (counting)
          (*breakdown)[static_cast<std::size_t>(Spent::Introduction)] += (practice.seconds() - before) / 60;
        continue;
      }
      const Spent kind = spentOn(item->character, today, due, dueAsked);
      const auto response = practice.ask(index);
      practice.answered(answerSeconds(response));
      if (counting)
        (*breakdown)[static_cast<std::size_t>(kind)] += (practice.seconds() - before) / 60;
      ReviewAnswer answer;
      answer.day = today;
      answer.sent = item->character;
      answer.correct = response.recalled;
      answer.timedOut = !response.recalled;
      if (response.recalled)
        answer.reactionMs = static_cast<int>(std::lround(response.reactionMs));
      answer.charWpm = Wpm;
      answer.source = AnswerSource::Review;
      applyAnswer(memoryOf(item->character), answer);
    }
  }
};

Outcome run(Policy& policy, Learner& learner, int days) {
  Outcome outcome;
  int answers = 0;
  for (int day = 0; day < days; ++day) {
    if (day == 60) {
      outcome.recallAtDay60 = learner.meanRecall(day);
      outcome.recallAtDay90Unpractised = learner.meanRecall(90);
    }
    if (outcome.minutesToAllKnown && day > 60)
      break;
    Practice practice(learner, day, outcome, answers);
    policy.practiseDay(practice);
  }
  return outcome;
}

double median(std::vector<double> values) {
  if (values.empty())
    return NAN;
  std::sort(values.begin(), values.end());
  const auto n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
  const int learners = argc > 1 ? std::atoi(argv[1]) : 200;
  const int days = argc > 2 ? std::atoi(argv[2]) : 150;
  const std::string policies = argc > 3 ? argv[3] : "0123";
  if (argc > 4 && std::string(argv[4]) == "now")
    knownJudgedDaysAhead = 0;
  std::printf(
      "%d simulated learners, 10 minutes a day, up to %d days; same learners and seeds for each policy; "
      "known judged %s\n\n",
      learners, days, knownJudgedDaysAhead ? "the next morning" : "at the moment");
  std::printf("%-20s %12s %12s %12s %10s %14s %14s\n", "policy", "reached 40", "minutes med", "minutes p90",
              "answers med", "recall day 60", "day 90 unpr.");
  const auto makePolicy = [](int p) -> std::unique_ptr<Policy> {
    switch (p) {
    case 0:
      return std::make_unique<DrillPolicy>(false);
    case 1:
      return std::make_unique<BadnessPolicy>();
    case 2:
      return std::make_unique<DailyPracticePolicy>();
    default:
      return std::make_unique<DrillPolicy>(true);
    }
  };
  std::array<std::optional<std::pair<double, double>>, 4> results; // median minutes, recall
  for (const char p : policies) {
    std::vector<double> minutes, answers, recalls, laterRecalls;
    std::optional<Breakdown> spent;
    int reached = 0;
    const char* name = "";
    for (int l = 0; l < learners; ++l) {
      const auto policy = makePolicy(p - '0');
      name = policy->name();
      Learner learner(1000 + static_cast<unsigned>(l));
      const auto outcome = run(*policy, learner, days);
      if (policy->breakdown) {
        if (!spent)
          spent.emplace();
        for (std::size_t k = 0; k < spent->size(); ++k)
          (*spent)[k] += (*policy->breakdown)[k] / learners;
      }
      // A learner who never got there counts as the whole run, so medians stay honest.
      minutes.push_back(outcome.minutesToAllKnown.value_or(days * SessionSeconds / 60));
      answers.push_back(outcome.answersToAllKnown.value_or(-1));
      reached += outcome.minutesToAllKnown.has_value();
      recalls.push_back(outcome.recallAtDay60);
      laterRecalls.push_back(outcome.recallAtDay90Unpractised);
    }
    std::vector<double> sorted = minutes;
    std::sort(sorted.begin(), sorted.end());
    const double p90 = sorted[static_cast<std::size_t>(0.9 * (sorted.size() - 1))];
    const auto mean = [](const std::vector<double>& values) {
      double sum = 0;
      for (double v : values)
        sum += v;
      return sum / static_cast<double>(values.size());
    };
    std::printf("%-20s %8d/%-3d %12.0f %12.0f %10.0f %13.1f%% %13.1f%%\n", name, reached, learners,
                median(minutes), p90, median(answers), 100 * mean(recalls), 100 * mean(laterRecalls));
    if (spent) {
      std::printf("  %s, mean minutes until all 40 known:", name);
      for (std::size_t k = 0; k < spent->size(); ++k)
        std::printf(" %s %.1f%s", SpentNames[k], (*spent)[k], k + 1 < spent->size() ? "," : "\n");
    }
    std::fflush(stdout);
    results.at(static_cast<std::size_t>(p - '0')) = {median(minutes), mean(recalls)};
  }
  if (results[0] && results[1] && results[2]) {
    const auto& better = results[0]->first <= results[1]->first ? *results[0] : *results[1];
    const double share = results[2]->first / better.first;
    const bool met = share <= 0.7 && results[2]->second >= better.second - 0.0005;
    std::printf(
        "\nDaily Practice needs %.0f %% of the minutes of the better of the other two at the common pace "
        "(goal: at most 70 %% at equal or higher recall): %s\n",
        100 * share, met ? "met" : "not met");
  }
  return 0;
}
