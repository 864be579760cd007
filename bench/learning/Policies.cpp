#include "learning/Policies.h"

#include "drill/DrillRules.h"
#include "review/CharacterMemory.h"
#include "review/DailyPractice.h"
#include "sound/MorseCode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>

namespace lerno::learning {

const QString& kochOrder() {
  static const QString order = QStringLiteral("kmrsuaptlowi.njef0y,vg5/q9zh38b?427c1d6x");
  return order;
}

double soundSeconds(int index) {
  static const std::array<double, Characters> seconds = [] {
    std::array<double, Characters> s{};
    for (int i = 0; i < Characters; ++i) {
      double units = 3; // the gap after the character
      for (char element : MorseCodes[kochOrder().at(i).toUpper().unicode()])
        units += (element == '-' ? 3 : 1) + 1;
      s[static_cast<std::size_t>(i)] = units * DitMs / 1000;
    }
    return s;
  }();
  return seconds[static_cast<std::size_t>(index)];
}

Answer Practice::ask(int index, double windowMs) {
  seconds_ += soundSeconds(index);
  return learner_.ask(index, now(), windowMs);
}

void Practice::answered() {
  ++answers_;
  // Looked at every KnownCheckSeconds of practice: the judgement costs more than an answer.
  if (outcome_.minutesToAllKnown || seconds_ < nextCheck_)
    return;
  nextCheck_ = seconds_ + KnownCheckSeconds;
  if (learner_.knowsAll((day_ + 1) * DaySeconds)) {
    outcome_.minutesToAllKnown = (day_ * SessionSeconds + seconds_) / 60;
    outcome_.answersToAllKnown = answers_;
  }
}

namespace {

std::size_t at(int index) {
  return static_cast<std::size_t>(index);
}

// The drill's window: a right answer ends the cycle at the next one-second tick of its answer
// timer; no key within the allowance (8 ticks at first) is a miss and shows the character. A
// wrong key is a miss and waits for the right one: the learner, not knowing it, waits out the
// allowance, a second miss.
struct Drill final : Policy {
  const char* name() const override { return "Drill (as built)"; }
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
      const auto choice = ChooseCharacter(std::span(weights.data(), at(inUse)), repeat, current, draw);
      current = choice.position;
      repeat = choice.repeatCount;
      const int index = current - 1;
      double& weight = weights[at(index)];
      const double window = std::ceil(allowance) * 1000;
      const auto answer = practice.ask(index, window);
      const double ticks = std::floor(answer.reactionMs / 1000);
      if (answer.typed == index) {
        allowance = AllowanceAfterRightAnswer(allowance, allowance - ticks);
        weight = WeightAfterRightAnswer(weight, 0.2, 0.39);
        practice.wait(ticks + 1);
      } else {
        if (answer.typed >= 0) // the wrong key counts as a miss, and so does the time-out after it
          weight = WeightAfterMiss(weight, 0.2, 1.0);
        practice.wait(std::ceil(allowance));
        allowance = AllowanceAfterTimeout(allowance);
        repeat = 2;
        weight = WeightAfterMiss(weight, 0.2, 1.0);
        practice.learner().confused(index, answer.typed, practice.now());
      }
      practice.answered();
      if (NextCharacterJoins(SummariseWeights(std::span(weights.data(), at(inUse))), 0.5, 0.6, inUse,
                             Characters)) {
        current = ++inUse;
        repeat = 2;
      }
    }
    startCount = inUse;
  }
};

// The lesson moves on at 90 % of the latest LessonAnswers first tries right, after at least
// that many in the lesson (the machine leaves it to the learner; Koch's rule).
constexpr int LessonAnswers = 50;
constexpr double BuzzSeconds = 0.3;
constexpr double SkipSeconds = 1.0; // the skipped character is shown

struct MorseMachine final : Policy {
  const char* name() const override { return "Morse Machine"; }
  std::array<int, Characters> badness = [] {
    std::array<int, Characters> b;
    b.fill(101);
    return b;
  }();
  int inUse = 2, inLesson = 0;
  std::deque<bool> latest;
  void practiseDay(Practice& practice) override {
    auto& random = practice.learner().random();
    while (practice.timeLeft()) {
      double total = 0;
      for (int i = 0; i < inUse; ++i)
        total += double(badness[at(i)]) * badness[at(i)];
      double pick = std::uniform_real_distribution<double>(0, total)(random);
      int index = inUse - 1;
      for (int i = 0; i < inUse; ++i)
        if ((pick -= double(badness[at(i)]) * badness[at(i)]) < 0) {
          index = i;
          break;
        }
      // The machine waits for a key; a learner who cannot name it skips.
      auto answer = practice.ask(index, 1e9);
      bool firstTry = true, skipped = false;
      while (answer.typed != index) {
        if (answer.typed < 0) {
          skipped = true;
          practice.wait(SkipSeconds);
          practice.learner().study(index, practice.now());
          break;
        }
        practice.wait(answer.reactionMs / 1000 + BuzzSeconds);
        practice.learner().confused(index, answer.typed, practice.now());
        firstTry = false;
        answer = practice.ask(index, 1e9); // replayed
      }
      if (!skipped)
        practice.wait(answer.reactionMs / 1000);
      int& b = badness[at(index)];
      if (skipped) {
        if (b < 95)
          b += 5;
      } else if (firstTry) {
        b = std::max(5, static_cast<int>(b * 0.9));
      }
      practice.answered();
      latest.push_back(firstTry && !skipped);
      if (latest.size() > LessonAnswers)
        latest.pop_front();
      ++inLesson;
      if (inUse < Characters && inLesson >= LessonAnswers &&
          std::count(latest.begin(), latest.end(), true) >= 0.9 * LessonAnswers) {
        ++inUse;
        inLesson = 0;
      }
    }
  }
};

// One minute of groups of five at 20 wpm characters, 15 wpm overall, copied as heard;
// then the copy is checked against the text. A character is copied when it is named right
// before the next one ends.
constexpr double KochAttemptSeconds = 60, KochCheckSeconds = 20;
constexpr double KochCharacterSeconds = 60.0 / (15 * 5); // 15 wpm: 75 characters a minute with spaces
constexpr double KochCopyMs = 2 * KochCharacterSeconds * 1000;

struct KochCourse final : Policy {
  const char* name() const override { return "Koch course"; }
  int inUse = 2;
  void practiseDay(Practice& practice) override {
    auto& random = practice.learner().random();
    while (practice.timeLeft()) {
      const double start = practice.seconds();
      int right = 0, sent = 0;
      std::vector<std::pair<int, int>> wrong;
      while (practice.seconds() - start < KochAttemptSeconds) {
        for (int i = 0; i < 5; ++i) {
          const int index = std::uniform_int_distribution<int>(0, inUse - 1)(random);
          const double before = practice.seconds();
          const auto answer = practice.ask(index, KochCopyMs);
          practice.wait(std::max(0.0, KochCharacterSeconds - (practice.seconds() - before)));
          ++sent;
          if (answer.typed == index)
            ++right;
          else
            wrong.emplace_back(index, answer.typed);
          practice.answered();
        }
        practice.wait(KochCharacterSeconds);
      }
      practice.wait(KochCheckSeconds);
      for (const auto& [index, typed] : wrong)
        practice.learner().confused(index, typed, practice.now());
      if (inUse < Characters && right >= 0.9 * sent)
        ++inUse;
    }
  }
};

using namespace lerno::review;

// Daily Practice at its window's pace (DailyPracticeWindow, DailyRun): an introduction plays
// the character three times, each followed by its spoken name; an ask waits up to its answer
// time; a right answer is shown for ShowAnswerMs; a wrong key or a time-out is taught (the key
// typed, a word space, the right one and its name) and the right one asked again, once. Every
// answer, the second ask's too, is recorded and moves the memory.
constexpr double NameSeconds = 0.7, IntroductionGapSeconds = 0.3;
constexpr double WordSpaceSeconds = 7 * DitMs / 1000;

struct DailyPractice final : Policy {
  explicit DailyPractice(const DailyOptions& o) : options(o) {}
  const char* name() const override { return "Daily Practice"; }
  DailyOptions options;
  std::vector<CharacterMemory> memories;
  std::vector<Confusion> confusions;

  CharacterMemory& memoryOf(QChar character) {
    for (auto& m : memories)
      if (m.character == character)
        return m;
    memories.push_back({});
    memories.back().character = character;
    return memories.back();
  }
  // One ask as the window runs it; true when answered right.
  bool ask(Practice& practice, int index, QDate today, const ReplaySettings& settings) {
    const QString& order = kochOrder();
    Learner& learner = practice.learner();
    const QChar character = order.at(index);
    const int window = options.shrinkWindow
                           ? dailyAnswerMs({character, false, std::nullopt}, memories, learner.calibratedLatencyMs(), Wpm)
                           : DailyAnswerMs;
    const auto answer = practice.ask(index, window);
    ReviewAnswer a;
    a.day = today;
    a.sent = character;
    a.correct = answer.typed == index;
    a.timedOut = answer.typed < 0;
    if (!a.timedOut)
      a.reactionMs = static_cast<int>(std::lround(answer.reactionMs));
    a.charWpm = Wpm;
    a.source = AnswerSource::Review;
    applyAnswer(memoryOf(character), a, settings);
    practice.wait((a.timedOut ? window : answer.reactionMs) / 1000);
    practice.answered();
    if (a.correct) {
      practice.wait(options.showAfterRightMs / 1000.0);
      return true;
    }
    if (!options.feedWrongKey)
      practice.wait(ShowAnswerMs / 1000.0);
    if (!a.timedOut) {
      addConfusion(confusions, character, order.at(answer.typed));
      if (options.feedWrongKey) {
        practice.study(answer.typed);
        practice.wait(WordSpaceSeconds);
      }
    }
    if (options.feedWrongKey) {
      practice.study(index);
      practice.wait(NameSeconds);
    }
    if (!a.timedOut)
      learner.confused(index, answer.typed, practice.now());
    return false;
  }

  void practiseDay(Practice& practice) override {
    const QDate today = QDate(2027, 1, 1).addDays(practice.day());
    const QString& order = kochOrder();
    Learner& learner = practice.learner();
    const ReplaySettings settings{learner.calibratedLatencyMs(), DefaultMemoryParameters};
    SessionPlanner planner;
    while (practice.timeLeft()) {
      PlanRequest request{memories, today, order, false};
      request.rules = options.rules;
      if (options.confusionsToPlanner)
        request.confusions = confusions;
      request.forgetting = options.forgetting;
      const auto item = planner.next(request);
      if (!item)
        break;
      const int index = static_cast<int>(order.indexOf(item->character));
      if (item->introduce) {
        for (int i = 0; i < IntroducePlays; ++i) {
          practice.study(index);
          practice.wait(NameSeconds + IntroductionGapSeconds);
        }
        continue;
      }
      if (!ask(practice, index, today, settings) && options.feedWrongKey)
        ask(practice, index, today, settings); // asked again after the lesson
    }
  }
};

} // namespace

std::unique_ptr<Policy> makeDrill() {
  return std::make_unique<Drill>();
}
std::unique_ptr<Policy> makeMorseMachine() {
  return std::make_unique<MorseMachine>();
}
std::unique_ptr<Policy> makeKochCourse() {
  return std::make_unique<KochCourse>();
}
std::unique_ptr<Policy> makeDailyPractice(const DailyOptions& options) {
  return std::make_unique<DailyPractice>(options);
}

Outcome run(Policy& policy, Learner& learner, int days) {
  Outcome outcome;
  int answers = 0;
  for (int day = 0; day < days; ++day) {
    if (day == 60) {
      outcome.recallAtDay60 = learner.meanRecall(day * DaySeconds);
      outcome.recallAfterPause = learner.meanRecall((day + 14) * DaySeconds);
      if (outcome.minutesToAllKnown)
        break;
    }
    Practice practice(learner, day, outcome, answers);
    policy.practiseDay(practice);
  }
  return outcome;
}

} // namespace lerno::learning
