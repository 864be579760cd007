// How fast simulated learners come to know all 40 characters, and how much they recall after
// a 14-day pause at day 60, under Daily Practice's planner and three peers, each at its own
// window's pace: the drill as built, a Morse Machine and a Koch course.
//
//   bench_learning_efficacy [LEARNERS] [DAYS] [MODE] [NAME=VALUE...] [threads=N]   (defaults
//   200, 150, table, 1 thread; NAME=VALUE sets a parameter of the perceptual learner)
//   MODE table: both learners, the four policies; rules: Daily Practice with each of its
//   rules undone in turn, on both learners; grid: the four policies on the perceptual learner
//   at the calibrated point and with each unpinned parameter low and high in turn, then on the
//   FSRS learner, and a summary table; calibrate [BETA...]: the Koch course alone on the
//   perceptual learner. threads=N simulates N learners at once; the figures stay the same.
//
// Known (for "minutes until all 40 known"): every character named right with at least 90 %
// chance and recognised (median) within 2 dits on the next morning, were practice to stop;
// looked at every 15 s of practice. Everyone practises 10 minutes a day, every day, at 20 wpm.
//
// Two learners:
// - FSRS: the learner this benchmark began with. Memory is FSRS-6 with its default weights
//   perturbed per character, the model the planner schedules with (so it flatters the
//   planner); a character heard once today is always recalled; nobody confuses two
//   characters; recognition speed comes from the number of hearings.
// - Perceptual: shares nothing with the planner's model.
//   * Memory: ACT-R activation m = beta + ln sum t_k^-d_k over its hearings, each hearing's
//     decay d_k = c e^m + a set by the activation when it was heard (Pavlik & Anderson), so
//     what is heard at once is forgotten within a day and spaced hearings last. Time between
//     sessions counts h of its length. Named right needs retrieval (chance
//     1 / (1 + e^((tau - m) / s))) and then the right choice: the answer is drawn among the
//     characters met in proportion to exp(-(1 + D_ij) d_ij), d_ij = -ln s_ij from Rothkopf's
//     table, D_ij the pair's discrimination learnt.
//   * Discrimination: each hearing of i adds to D_ij for every j met, more when j was heard
//     within the last closeSeconds; a confusion that was shown adds more.
//   * Speed: recognition dits = (floor + span (1 + right answers)^-exponent) x (1 + crowding x
//     the summed weights of the other characters met) x exp(N(0, sd)).
//   * Typing: a latency of 350-600 ms (uniform per learner), 40 ms jitter per key; Daily
//     Practice's calibration of it is off by N(0, 40 ms).
//   * A hearing is anything heard: an ask, an introduction, a replay. A character not
//     retrieved gets no key (a time-out; the Morse Machine's learner skips).
//
// Perceptual learner's parameters (PerceptualParameters):
// | parameter                | value  | source                                                  |
// |--------------------------|--------|---------------------------------------------------------|
// | a, decay intercept       | 0.177  | Pavlik & Anderson 2005 (as quoted; not checked here)    |
// | c, decay scale           | 0.217  | Pavlik & Anderson 2005 (as quoted; not checked): grid   |
// | tau, threshold           | -0.704 | Pavlik & Anderson 2005 (as quoted)                      |
// | s, noise                 | 0.255  | Pavlik & Anderson 2005 (as quoted)                      |
// | h, between sessions      | 0.025  | Pavlik & Anderson 2005 (as quoted)                      |
// | beta, median learner     | -2.5   | calibrated: Koch course to 40 known in 10-20 h (LCWO:   |
// |                          |        | 1318 one-minute attempts; 6-8 h to 5 wpm; 45-130 h to 13)|
// | ability sd (ln)          | 0.3    | none: "the deviation is enormous" (LCWO forum); grid    |
// | per-character beta sd    | 0.25   | none                                                    |
// | similarity d_ij          | table  | Rothkopf 1957 (bench/data/rothkopf.csv); . , ? / by the |
// |                          |        | edit distance of the patterns, least squares on the table|
// | discrimination/hearing   | 0.01   | none: grid                                              |
// | close factor, seconds    | 3, 20  | none (interleaving helps similar categories: Carvalho & |
// |                          |        | Goldstone 2014; juxtaposition: Birnbaum et al 2013); grid|
// | confusion gain           | 2      | none                                                    |
// | rt floor, span (dits)    | 0.7, 14| floor under 1 dit ("excellent" recognition, code-smore), |
// |                          |        | a first recognition near 1 s                            |
// | rt exponent              | 0.6    | power law of practice; none for Morse: grid             |
// | crowding                 | 0.3    | none: grid                                              |
// | rt sd (ln)               | 0.3    | none                                                    |
// | typing latency           | 350-600| the learner's brief; 380 ms measured (wa7pge), 500 ms   |
// |                          |        | default and 610 ms example (code-smore)                 |
//
// Peers, each at its window's pace (Policies.h): the drill as built at its one-second answer
// tick, a wrong key a miss and the time-out after it another, each session starting with the
// characters the last reached (the first with 1); the
// Morse Machine (badness 101, x0.9 on a first-try right down to 5, +5 on a skip under 95,
// wrong keys buzz and replay until right, draws in proportion to badness squared; the next
// lesson at 90 % of the last 50 first tries); the Koch course (one-minute groups at 20/15
// wpm, 20 s to check the copy, the next lesson at 90 %).
#include "learning/Learners.h"
#include "learning/Policies.h"
#include "learning/Similarity.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace lerno::learning;

namespace {

struct Summary {
  int reached = 0, learners = 0;
  double medianMinutes = 0, p90Minutes = 0, medianAnswers = 0, recall60 = 0, recallPaused = 0;
  double cpuSeconds = 0; // of this process, for the simulation's own speed
};

double quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1) + 0.5)];
}

using LearnerMaker = std::function<std::unique_ptr<Learner>(unsigned)>;
using PolicyMaker = std::function<std::unique_ptr<Policy>()>;

int threads = 1; // learners simulated at once (threads=N); the figures do not depend on it

Summary measure(const PolicyMaker& makePolicy, const LearnerMaker& makeLearner, int learners, int days) {
  std::vector<Outcome> outcomes(static_cast<std::size_t>(learners));
  const auto start = std::clock();
  std::atomic<int> nextLearner = 0;
  const auto work = [&] {
    for (int l; (l = nextLearner++) < learners;) {
      const auto policy = makePolicy();
      const auto learner = makeLearner(1000 + static_cast<unsigned>(l));
      outcomes[static_cast<std::size_t>(l)] = run(*policy, *learner, days);
    }
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t)
    pool.emplace_back(work);
  work();
  for (auto& t : pool)
    t.join();
  std::vector<double> minutes, answers;
  Summary s;
  s.learners = learners;
  for (const auto& outcome : outcomes) {
    // A learner who never got there counts as the whole run, so medians stay honest.
    minutes.push_back(outcome.minutesToAllKnown.value_or(days * SessionSeconds / 60));
    answers.push_back(outcome.answersToAllKnown.value_or(1e9));
    s.reached += outcome.minutesToAllKnown.has_value();
    s.recall60 += outcome.recallAtDay60 / learners;
    s.recallPaused += outcome.recallAfterPause / learners;
  }
  s.medianMinutes = quantile(minutes, 0.5);
  s.p90Minutes = quantile(minutes, 0.9);
  s.medianAnswers = quantile(answers, 0.5);
  s.cpuSeconds = double(std::clock() - start) / CLOCKS_PER_SEC;
  return s;
}

void printHeader() {
  std::printf("%-34s %9s %9s %9s %9s %10s %12s %8s\n", "policy", "reached", "min med", "min p90", "answers",
              "recall d60", "after pause", "cpu s");
}
void print(const char* name, const Summary& s) {
  char answers[32];
  if (s.medianAnswers >= 1e9)
    std::snprintf(answers, sizeof answers, "-");
  else
    std::snprintf(answers, sizeof answers, "%.0f", s.medianAnswers);
  std::printf("%-34s %5d/%-3d %9.0f %9.0f %9s %9.1f%% %11.1f%% %8.1f\n", name, s.reached, s.learners,
              s.medianMinutes, s.p90Minutes, answers, 100 * s.recall60, 100 * s.recallPaused, s.cpuSeconds);
  std::fflush(stdout);
}

std::vector<std::pair<const char*, PolicyMaker>> peers() {
  return {{"Drill (as built)", makeDrill}, {"Morse Machine", makeMorseMachine}, {"Koch course", makeKochCourse}};
}
// The peers, then Daily Practice as built.
std::vector<std::pair<const char*, PolicyMaker>> policies() {
  auto all = peers();
  all.emplace_back("Daily Practice", [] { return makeDailyPractice({}); });
  return all;
}

// The four policies on one learner; the verdict against the goal.
struct Verdict {
  double share = 0; // Daily Practice's median minutes over the best peer's
  bool recallsAsMuch = false;
};
Verdict compare(const LearnerMaker& learner, int learners, int days, bool print_) {
  double best = 1e18, bestRecall = 0;
  for (const auto& [name, make] : peers()) {
    const auto s = measure(make, learner, learners, days);
    if (print_)
      print(name, s);
    if (s.medianMinutes < best) {
      best = s.medianMinutes;
      bestRecall = s.recallPaused;
    }
  }
  const auto daily = measure([] { return makeDailyPractice({}); }, learner, learners, days);
  if (print_)
    print("Daily Practice", daily);
  return {daily.medianMinutes / best, daily.recallPaused >= bestRecall - 0.0005};
}

double PerceptualParameters::*parameterNamed(const std::string& name) {
  using P = PerceptualParameters;
  const std::pair<const char*, double P::*> names[] = {
      {"decayIntercept", &P::decayIntercept},   {"decayScale", &P::decayScale},
      {"threshold", &P::threshold},             {"noise", &P::noise},
      {"betweenSessions", &P::betweenSessions}, {"baseIntercept", &P::baseIntercept},
      {"abilitySd", &P::abilitySd},             {"characterSd", &P::characterSd},
      {"discriminationPerHearing", &P::discriminationPerHearing},
      {"closeFactor", &P::closeFactor},         {"closeSeconds", &P::closeSeconds},
      {"confusionGain", &P::confusionGain},     {"rtFloor", &P::rtFloor},
      {"rtSpan", &P::rtSpan},                   {"rtExponent", &P::rtExponent},
      {"crowding", &P::crowding},               {"rtSd", &P::rtSd}};
  for (const auto& [n, field] : names)
    if (name == n)
      return field;
  return nullptr;
}

} // namespace

int main(int argc, char** argv) {
  const int learners = argc > 1 ? std::atoi(argv[1]) : 200;
  const int days = argc > 2 ? std::atoi(argv[2]) : 150;
  const std::string mode = argc > 3 ? argv[3] : "table";
  const Similarity similarity = loadSimilarity(rothkopfPath(), kochOrder());
  // NAME=VALUE after the mode sets a perceptual parameter (the names of PerceptualParameters).
  PerceptualParameters calibrated;
  std::vector<double> betas;
  for (int i = 4; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto eq = arg.find('=');
    if (eq == std::string::npos) {
      betas.push_back(std::atof(arg.c_str()));
      continue;
    }
    if (arg.substr(0, eq) == "threads") {
      threads = std::max(1, std::atoi(arg.c_str() + eq + 1));
      continue;
    }
    const auto field = parameterNamed(arg.substr(0, eq));
    if (!field) {
      std::fprintf(stderr, "no parameter %s\n", arg.substr(0, eq).c_str());
      return 1;
    }
    calibrated.*field = std::atof(arg.c_str() + eq + 1);
  }
  const auto perceptual = [&](const PerceptualParameters& p) -> LearnerMaker {
    return [&similarity, p](unsigned seed) { return makePerceptualLearner(seed, p, similarity); };
  };
  const LearnerMaker fsrs = makeFsrsLearner;
  std::printf("%d simulated learners, 10 minutes a day, up to %d days; the same learners for each policy\n",
              learners, days);
  std::printf("punctuation's distance = %.3f + %.3f x edit distance of the patterns\n\n", similarity.intercept,
              similarity.slope);

  if (mode == "calibrate") { // [BETA...]: the median learner's intercept to try
    printHeader();
    if (betas.empty())
      betas.push_back(calibrated.baseIntercept);
    for (const double beta : betas) {
      PerceptualParameters p = calibrated;
      p.baseIntercept = beta;
      char name[64];
      std::snprintf(name, sizeof name, "Koch course, beta %.2f", p.baseIntercept);
      print(name, measure(makeKochCourse, perceptual(p), learners, days));
    }
    return 0;
  }
  if (mode == "table") {
    for (const auto& [title, learner] : {std::pair<const char*, LearnerMaker>{"Perceptual learner", perceptual(calibrated)},
                                         {"FSRS learner", fsrs}}) {
      std::printf("%s\n", title);
      printHeader();
      const auto verdict = compare(learner, learners, days, true);
      std::printf("Daily Practice needs %.0f %% of the best peer's minutes; recalls %s after the pause\n\n",
                  100 * verdict.share, verdict.recallsAsMuch ? "as much or more" : "less");
    }
    return 0;
  }
  if (mode == "rules" || mode == "levers") {
    struct Variant {
      const char* name;
      std::function<void(DailyOptions&)> change;
    };
    // The levers tried on Daily Practice as the window runs it, each alone.
    const std::vector<Variant> levers = {
        {"Daily Practice (as built)", [](DailyOptions&) {}},
        {"  right answer shown 1 s (before)", [](DailyOptions& o) { o.showAfterRightMs = 1000; }},
        {"  right answer shown 0 s", [](DailyOptions& o) { o.showAfterRightMs = 0; }},
        {"  fixed 5 s answer time", [](DailyOptions& o) { o.shrinkWindow = false; }},
        {"  no own confusions", [](DailyOptions& o) { o.confusionsToPlanner = false; }},
        {"  forgets 2x faster (planner)", [](DailyOptions& o) { o.forgetting = 2; }},
        {"  forgets 4x faster (planner)", [](DailyOptions& o) { o.forgetting = 4; }},
        {"  gate: mean accuracy 80 %", [](DailyOptions& o) { o.rules.gateOnMeanAccuracy = 0.8; }},
        {"  gate: mean accuracy 50 %", [](DailyOptions& o) { o.rules.gateOnMeanAccuracy = 0.5; }},
        {"  gate: mean accuracy 30 %", [](DailyOptions& o) { o.rules.gateOnMeanAccuracy = 0.3; }},
        {"  all learnt in turn, known too", [](DailyOptions& o) { o.rules.focusBlock = 40; o.rules.contrastBlock = 40; }},
        {"  known mixed in every 2nd ask", [](DailyOptions& o) { o.rules.learningAsksPerContrast = 2; o.rules.contrastBlock = 40; }},
    };
    const std::vector<Variant> rules = {
        {"Daily Practice (all rules)", [](DailyOptions&) {}},
        {"  one character to start", [](DailyOptions& o) { o.rules.startCharacters = 1; }},
        {"  gate on known, not accuracy", [](DailyOptions& o) { o.rules.gateOnAccuracy = false; }},
        {"  no limit in a row", [](DailyOptions& o) { o.rules.maxInARow = 0; }},
        {"  no confusable contrast", [](DailyOptions& o) { o.rules.contrastConfusable = false; }},
        {"  no own confusions to planner", [](DailyOptions& o) { o.confusionsToPlanner = false; }},
        {"  order as given", [](DailyOptions& o) { o.rules.spreadNeighbours = false; }},
        {"  no replay after a wrong key", [](DailyOptions& o) { o.feedWrongKey = false; }},
        {"  fixed answer time", [](DailyOptions& o) { o.shrinkWindow = false; }},
        {"  (pace: next 0.3 s after a right)", [](DailyOptions& o) { o.showAfterRightMs = 300; }},
    };
    const auto& variants = mode == "rules" ? rules : levers;
    for (const auto& [title, learner] : {std::pair<const char*, LearnerMaker>{"Perceptual learner", perceptual(calibrated)},
                                         {"FSRS learner", fsrs}}) {
      std::printf("%s\n", title);
      printHeader();
      for (const auto& v : variants) {
        DailyOptions options;
        v.change(options);
        print(v.name, measure([options] { return makeDailyPractice(options); }, learner, learners, days));
      }
      std::printf("\n");
    }
    return 0;
  }
  if (mode == "grid") {
    // One at a time around the calibrated point: each parameter no data pins down, low and high.
    struct Knob {
      const char* name;
      double PerceptualParameters::*field;
      double low, high;
    };
    const Knob knobs[] = {
        {"decay scale c", &PerceptualParameters::decayScale, 0.15, 0.3},
        {"discrimination/hearing", &PerceptualParameters::discriminationPerHearing, 0.005, 0.02},
        {"close factor", &PerceptualParameters::closeFactor, 1, 6},
        {"rt exponent", &PerceptualParameters::rtExponent, 0.45, 0.75},
        {"crowding", &PerceptualParameters::crowding, 0.15, 0.6},
        {"ability sd", &PerceptualParameters::abilitySd, 0.2, 0.5},
    };
    struct Point {
      std::string name;
      PerceptualParameters parameters;
    };
    std::vector<Point> points{{"calibrated", calibrated}};
    for (const auto& knob : knobs)
      for (const double value : {knob.low, knob.high}) {
        Point point{knob.name, calibrated};
        point.parameters.*knob.field = value;
        char text[64];
        std::snprintf(text, sizeof text, "%s %g", knob.name, value);
        point.name = text;
        points.push_back(point);
      }
    struct Row {
      std::string name;
      std::vector<Summary> policies; // the peers, then Daily Practice
      double seconds = 0;
    };
    std::vector<Row> rows;
    const auto runPoint = [&](const std::string& name, const LearnerMaker& learner) {
      std::printf("%s\n", name.c_str());
      printHeader();
      Row row{name, {}, 0};
      const auto start = std::chrono::steady_clock::now();
      for (const auto& [policyName, make] : policies()) {
        row.policies.push_back(measure(make, learner, learners, days));
        print(policyName, row.policies.back());
      }
      row.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      std::printf("%.1f s for the point\n\n", row.seconds);
      rows.push_back(row);
    };
    for (const auto& point : points)
      runPoint("Perceptual, " + point.name, perceptual(point.parameters));
    runPoint("FSRS learner", fsrs);
    // The summary: median minutes (p90) of each policy, Daily Practice against the best peer,
    // recall after the pause.
    std::printf("%-30s %11s %11s %11s %11s %8s %23s %7s\n", "point", "Drill", "Machine", "Koch", "Daily",
                "DP/best", "after pause D/M/K/DP %", "s");
    for (const auto& row : rows) {
      double best = 1e18;
      for (std::size_t i = 0; i + 1 < row.policies.size(); ++i)
        best = std::min(best, row.policies[i].medianMinutes);
      std::printf("%-30s", row.name.c_str());
      for (const auto& s : row.policies) {
        char cell[32];
        std::snprintf(cell, sizeof cell, "%.0f (%.0f)", s.medianMinutes, s.p90Minutes);
        std::printf(" %11s", cell);
      }
      std::printf(" %7.0f%% ", 100 * row.policies.back().medianMinutes / best);
      char pause[64];
      std::snprintf(pause, sizeof pause, "%.0f/%.0f/%.0f/%.0f", 100 * row.policies[0].recallPaused,
                    100 * row.policies[1].recallPaused, 100 * row.policies[2].recallPaused,
                    100 * row.policies[3].recallPaused);
      std::printf("%23s %7.1f\n", pause, row.seconds);
    }
    return 0;
  }
  std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
  return 1;
}
