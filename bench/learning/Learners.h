#pragma once
// The simulated learners. Time is `now`: seconds since the first session began, a day being
// 86,400 s and each day's session starting at the same hour. Characters are indexed by their
// position in the order (Koch's). Every character is sent at 20 wpm.
#include "learning/Similarity.h"

#include <array>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace lerno::learning {

inline constexpr double Wpm = 20;
inline constexpr double DitMs = 1200 / Wpm;
inline constexpr double DaySeconds = 86400;

struct Answer {
  int typed = -1;         // the key typed (a character's index); -1: none in the answer time
  double reactionMs = 0;  // from the end of the character's last tone to the key
};

class Learner {
public:
  explicit Learner(unsigned seed);
  virtual ~Learner() = default;
  // Hears the character at `index` and answers within windowMs.
  virtual Answer ask(int index, double now, double windowMs) = 0;
  // Hears the character knowing which it is: an introduction, a replay with its name.
  virtual void study(int index, double now) = 0;
  // Learns that the key `typed` was wrong for `index`.
  virtual void confused(int, int, double) {}
  // Every character identified with at least 90 % chance and recognised (median) within
  // 2 dits at `now`, were practice to stop.
  virtual bool knowsAll(double now) const = 0;
  // The mean chance of naming a character right at `now`, over all 40.
  virtual double meanRecall(double now) const = 0;
  std::mt19937& random() { return random_; }
  // The key press's own time, true and as the learner's calibration measured it.
  double typingLatencyMs() const { return latencyMs_; }
  double calibratedLatencyMs() const { return calibratedMs_; }

protected:
  double typingMs(); // this key press's latency
  std::mt19937 random_;

private:
  double latencyMs_ = 0, calibratedMs_ = 0;
};

std::unique_ptr<Learner> makeFsrsLearner(unsigned seed);

// The perceptual learner's parameters; the table in learning_efficacy.cpp says where each
// value comes from.
struct PerceptualParameters {
  // Activation memory (ACT-R, Pavlik & Anderson 2005).
  double decayIntercept = 0.177; // a
  double decayScale = 0.217;     // c
  double threshold = -0.704;     // tau
  double noise = 0.255;          // s
  double betweenSessions = 0.025; // h: time between sessions counts this much
  double baseIntercept = -2.5;   // beta: calibrated on the Koch course
  double abilitySd = 0.3;        // log-normal ability: sd of ln ability
  double characterSd = 0.25;     // per character of beta
  // Identification: weight exp(-k d) of each character met, k = 1 + discrimination.
  double discriminationPerHearing = 0.01; // per hearing of either of a pair
  double closeFactor = 3;                 // times that, the two heard within CloseSeconds
  double closeSeconds = 20;
  double confusionGain = 2; // added to a pair after a confusion that was shown
  // Recognition time, dits: (floor + span (1 + right answers)^-exponent) (1 + crowding x
  // the summed weights of the other characters met), x exp(N(0, rtSd)).
  double rtFloor = 0.7, rtSpan = 14, rtExponent = 0.6, crowding = 0.3, rtSd = 0.3;
};

std::unique_ptr<Learner> makePerceptualLearner(unsigned seed, const PerceptualParameters& parameters,
                                               const Similarity& similarity);

} // namespace lerno::learning
