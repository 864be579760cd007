#include "learning/Learners.h"

#include "review/MemoryModel.h"

#include <algorithm>
#include <cmath>

namespace lerno::learning {

// Typing latency: a learner's true latency, its jitter per key, and the error of the
// calibration the trainer measured it with.
constexpr double LatencyLowMs = 350, LatencyHighMs = 600, LatencyJitterMs = 40, CalibrationSdMs = 40;

Learner::Learner(unsigned seed) : random_(seed) {
  latencyMs_ = std::uniform_real_distribution<double>(LatencyLowMs, LatencyHighMs)(random_);
  calibratedMs_ = latencyMs_ + std::normal_distribution<double>(0, CalibrationSdMs)(random_);
}

double Learner::typingMs() {
  return std::max(150.0, latencyMs_ + std::normal_distribution<double>(0, LatencyJitterMs)(random_));
}

namespace {

int dayOf(double now) {
  return static_cast<int>(std::floor(now / DaySeconds));
}

using namespace lerno::review;

// The learner the benchmark began with: each character's memory follows FSRS-6 with the
// default weights perturbed per character; within a day a character once heard is always
// recalled, and only the day's first hearing reviews the memory as a spaced review; nobody
// confuses two characters. Speed comes from the number of hearings.
class FsrsLearner final : public Learner {
public:
  explicit FsrsLearner(unsigned seed) : Learner(seed) {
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

  Answer ask(int index, double now, double windowMs) override {
    auto& c = chars_[static_cast<std::size_t>(index)];
    const int day = dayOf(now);
    if (!c.memory) {
      meet(c, day);
      return {};
    }
    const int elapsed = day - c.lastDay;
    const double recall = recallProbability(elapsed, c.memory->stability, c.w);
    const bool recalled = std::uniform_real_distribution<double>(0, 1)(random_) < recall;
    c.memory = memoryAfterReview(*c.memory, elapsed, recalled ? Grade::Good : Grade::Again, c.w);
    c.lastDay = day;
    ++c.hearings;
    if (!recalled)
      return {};
    const double dits = expectedDits(c, recall) * std::exp(std::normal_distribution<double>(0, 0.3)(random_));
    const double reaction = typingMs() + dits * DitMs;
    if (reaction > windowMs)
      return {};
    return {index, reaction};
  }
  void study(int index, double now) override {
    auto& c = chars_[static_cast<std::size_t>(index)];
    if (!c.memory)
      meet(c, dayOf(now));
    else
      ++c.hearings;
  }
  bool knowsAll(double now) const override {
    const int day = dayOf(now);
    for (int i = Characters; i-- > 0;) {
      const double recall = recallOnDay(i, day);
      if (recall < TargetRecall || expectedDits(chars_[static_cast<std::size_t>(i)], recall) > 2)
        return false;
    }
    return true;
  }
  double meanRecall(double now) const override {
    double sum = 0;
    for (int i = 0; i < Characters; ++i)
      sum += recallOnDay(i, dayOf(now));
    return sum / Characters;
  }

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
  double recallOnDay(int index, int day) const {
    const auto& c = chars_[static_cast<std::size_t>(index)];
    return c.memory ? recallProbability(day - c.lastDay, c.memory->stability, c.w) : 0.0;
  }
  static double expectedDits(const Character& c, double recall) {
    return (c.floor + c.span * std::exp(-c.hearings / c.tau)) * (1 + 2 * (1 - recall));
  }
  std::array<Character, Characters> chars_{};
};

// Activation memory with spacing-dependent decay; identification among the characters met,
// by similarity sharpened by discrimination learning; recognition time a power law of right
// answers, slowed by close neighbours.
class PerceptualLearner final : public Learner {
public:
  PerceptualLearner(unsigned seed, const PerceptualParameters& p, const Similarity& similarity)
      : Learner(seed), p_(p), distance_(similarity.distance) {
    std::normal_distribution<double> normal(0, 1);
    const double z = normal(random_);
    ability_ = std::exp(p.abilitySd * z);
    for (auto& c : chars_)
      c.intercept = p.baseIntercept + std::log(ability_) + p.characterSd * normal(random_);
    // What one hearing or one confusion does to a pair's weight exp(-(1 + D) d): D grows by a
    // fixed amount each time, so the weight is multiplied by exp(-amount d). Kept as factors
    // so that a hearing costs a multiplication per character met, not an exp.
    for (std::size_t i = 0; i < Characters; ++i)
      for (std::size_t j = 0; j < Characters; ++j) {
        const double d = distance_[i][j], hearing = p.discriminationPerHearing * ability_;
        farStep_[i][j] = std::exp(-hearing * d);
        closeStep_[i][j] = std::exp(-hearing * p.closeFactor * d);
        confusionStep_[i][j] = std::exp(-p.confusionGain * ability_ * d);
      }
  }

  Answer ask(int index, double now, double windowMs) override {
    auto& c = chars_[static_cast<std::size_t>(index)];
    const double t = psychological(now);
    const double m = activation(c, t);
    const bool retrieved = std::uniform_real_distribution<double>(0, 1)(random_) < retrieval(m);
    hear(index, now, t, m);
    if (!retrieved)
      return {};
    // The answer among the characters met, in proportion to their weight.
    const auto& row = weight_[static_cast<std::size_t>(index)];
    double total = 0;
    for (int k : met_)
      total += row[static_cast<std::size_t>(k)];
    double pick = std::uniform_real_distribution<double>(0, total)(random_);
    int typed = met_.back();
    for (int k : met_)
      if ((pick -= row[static_cast<std::size_t>(k)]) < 0) {
        typed = k;
        break;
      }
    const double dits = medianDits(index) * std::exp(std::normal_distribution<double>(0, p_.rtSd)(random_));
    const double reaction = typingMs() + dits * DitMs;
    if (reaction > windowMs)
      return {};
    if (typed == index)
      ++c.rights;
    return {typed, reaction};
  }
  void study(int index, double now) override {
    const double t = psychological(now);
    hear(index, now, t, activation(chars_[static_cast<std::size_t>(index)], t));
  }
  void confused(int index, int typed, double) override {
    if (typed < 0 || typed == index)
      return;
    learn(index, typed, confusionStep_);
  }
  bool knowsAll(double now) const override {
    if (static_cast<int>(met_.size()) < Characters)
      return false;
    const double t = psychological(now);
    for (int i = Characters; i-- > 0;)
      if (fastestDits(i) > 2)
        return false;
    for (int i = Characters; i-- > 0;)
      if (medianDits(i) > 2 || rightChance(i, t) < 0.9)
        return false;
    return true;
  }
  double meanRecall(double now) const override {
    const double t = psychological(now);
    double sum = 0;
    for (int i = 0; i < Characters; ++i)
      sum += rightChance(i, t);
    return sum / Characters;
  }

private:
  struct Trace {
    double t, weight, decay;
  };
  struct Character {
    std::vector<Trace> past;  // one fitted trace per earlier day
    std::vector<Trace> today; // the traces of `day`
    mutable double pastAt = -1, pastSum = 0;
    int day = -1;
    double intercept = 0;
    int rights = 0;
    double lastHeard = -1e12;
    bool met = false;
  };

  // Time as memory feels it: the hours between sessions count h of their length.
  double psychological(double now) const {
    const double day = std::floor(now / DaySeconds);
    return day * DaySeconds * p_.betweenSessions + (now - day * DaySeconds);
  }
  static double strength(const std::vector<Trace>& traces, double t) {
    double sum = 0;
    for (const auto& trace : traces) // weight x age^-decay, by exp and log: pow costs three times as much
      sum += trace.weight * std::exp(-trace.decay * std::log(std::max(1.0, t - trace.t)));
    return sum;
  }
  // The earlier days' strength changes slowly: worked out again after PastRefreshSeconds.
  static constexpr double PastRefreshSeconds = 20;
  static double pastStrength(const Character& c, double t) {
    if (c.pastAt < 0 || std::abs(t - c.pastAt) > PastRefreshSeconds) {
      c.pastAt = t;
      c.pastSum = strength(c.past, t);
    }
    return c.pastSum;
  }
  double activation(const Character& c, double t) const {
    const double sum = pastStrength(c, t) + strength(c.today, t);
    return sum > 0 ? c.intercept + std::log(sum) : -1e9;
  }
  double retrieval(double m) const {
    return 1 / (1 + std::exp((p_.threshold - m) / p_.noise));
  }
  double rightChance(int index, double t) const {
    const auto& c = chars_[static_cast<std::size_t>(index)];
    if (!c.met)
      return 0;
    const auto& row = weight_[static_cast<std::size_t>(index)];
    double total = 0;
    for (int k : met_)
      total += row[static_cast<std::size_t>(k)];
    return retrieval(activation(c, t)) * row[static_cast<std::size_t>(index)] / total;
  }
  double fastestDits(int index) const { // without neighbours
    return p_.rtFloor + p_.rtSpan * std::pow(1.0 + chars_[static_cast<std::size_t>(index)].rights, -p_.rtExponent);
  }
  double medianDits(int index) const {
    const auto& c = chars_[static_cast<std::size_t>(index)];
    const auto& row = weight_[static_cast<std::size_t>(index)];
    double neighbours = 0;
    for (int k : met_)
      if (k != index)
        neighbours += row[static_cast<std::size_t>(k)];
    return (p_.rtFloor + p_.rtSpan * std::pow(1.0 + c.rights, -p_.rtExponent)) * (1 + p_.crowding * neighbours);
  }
  // A day's traces become one, fitted to give the same strength a day and a month later.
  static Trace fitted(const std::vector<Trace>& traces) {
    double weight = 0, t = 0;
    for (const auto& trace : traces) {
      weight += trace.weight;
      t += trace.weight * trace.t;
    }
    t /= weight;
    constexpr double Near = 1000, Far = 60000; // about a day and a month of psychological time
    const double near = strength(traces, t + Near), far = strength(traces, t + Far);
    const double decay = std::log(near / far) / std::log(Far / Near);
    return {t, near * std::pow(Near, decay), decay};
  }
  using Steps = std::array<std::array<double, Characters>, Characters>;
  // The pair's discrimination grows by one step.
  void learn(int a, int b, const Steps& step) {
    const auto i = static_cast<std::size_t>(a), j = static_cast<std::size_t>(b);
    weight_[i][j] *= step[i][j];
    weight_[j][i] = weight_[i][j];
  }
  void hear(int index, double now, double t, double m) {
    auto& c = chars_[static_cast<std::size_t>(index)];
    const int day = static_cast<int>(std::floor(now / DaySeconds));
    if (c.day != day) {
      if (!c.today.empty())
        c.past.push_back(fitted(c.today));
      c.pastAt = -1;
      c.today.clear();
      c.day = day;
    }
    c.today.push_back({t, 1, p_.decayScale * std::exp(m) + p_.decayIntercept});
    if (!c.met) {
      c.met = true;
      met_.push_back(index);
      for (int k : met_) { // nothing learnt yet: exp(-d)
        const auto i = static_cast<std::size_t>(index), j = static_cast<std::size_t>(k);
        weight_[i][j] = weight_[j][i] = std::exp(-distance_[i][j]);
      }
      weight_[static_cast<std::size_t>(index)][static_cast<std::size_t>(index)] = 1;
    }
    for (int k : met_)
      if (k != index) {
        const bool close = now - chars_[static_cast<std::size_t>(k)].lastHeard < p_.closeSeconds;
        learn(index, k, close ? closeStep_ : farStep_);
      }
    c.lastHeard = now;
  }

  PerceptualParameters p_;
  std::array<std::array<double, Characters>, Characters> distance_;
  Steps farStep_{}, closeStep_{}, confusionStep_{};
  std::array<std::array<double, Characters>, Characters> weight_{};
  std::array<Character, Characters> chars_{};
  std::vector<int> met_;
  double ability_ = 1;
};

} // namespace

std::unique_ptr<Learner> makeFsrsLearner(unsigned seed) {
  return std::make_unique<FsrsLearner>(seed);
}

std::unique_ptr<Learner> makePerceptualLearner(unsigned seed, const PerceptualParameters& parameters,
                                               const Similarity& similarity) {
  return std::make_unique<PerceptualLearner>(seed, parameters, similarity);
}

} // namespace lerno::learning
