#pragma once
// Band conditions as small processors of one shape: each takes a block of the band (floating
// point, full scale 32767) and changes it in place. They keep their own running state, so
// consecutive blocks join without a seam, and draw only on their own seeded generator, so
// the same seed gives the same band. None of them allocates while processing.
#include <array>
#include <cstdint>
#include <span>

namespace lerno {

class BandProcessor {
public:
  virtual ~BandProcessor() = default;
  virtual void process(std::span<float> band) = 0;
};

// The renderer's steady tone level at its fundamental: the envelope holds 0.6 of the wave
// table's 32767 (the harmonics and the square wave keep the same fundamental).
constexpr double ToneAmplitude = 0.6 * 32767.0;
// Receivers are compared by their noise in this bandwidth around the tone.
constexpr double NoiseBandwidth = 500.0; // Hz

// A small fast generator with a reproducible sequence for a seed (splitmix64).
class SeededGenerator {
public:
  explicit SeededGenerator(std::uint64_t seed = 1) : state_(seed) {}
  std::uint64_t next();
  double uniform();  // [0, 1)
  double gaussian(); // mean 0, variance 1
private:
  std::uint64_t state_;
  double spare_ = 0.0;
  bool hasSpare_ = false;
};

// White noise up to half the sample rate, its level set so that the power falling into
// NoiseBandwidth is `snrDb` below the steady tone's.
class NoiseSource final : public BandProcessor {
public:
  NoiseSource(double snrDb, std::uint64_t seed);
  void process(std::span<float> band) override;
  double deviation() const { return deviation_; } // of one sample

private:
  SeededGenerator random_;
  double deviation_;
};

// Slow rise and fall of the wanted signal: the gain sweeps from 0 dB down to -depthDb and
// back once every period, smoothly (a raised cosine in decibels).
class Fading final : public BandProcessor {
public:
  Fading(double depthDb, double periodSeconds);
  void process(std::span<float> band) override;

private:
  double depthDb_;
  double phaseStep_; // turns per sample
  double phase_ = 0.0;
};

// A second station at another pitch and speed, sending made-up but plausible traffic
// (calls, reports, sign-offs) over and over, keyed with soft 5 ms edges.
class Interference final : public BandProcessor {
public:
  Interference(double pitchHz, double wpm, double levelDb, std::uint64_t seed);
  void process(std::span<float> band) override;

private:
  void nextMessage();
  void nextElement();

  SeededGenerator random_;
  double amplitude_;
  double phaseStep_; // radians per sample
  double phase_ = 0.0;
  int dit_;  // samples
  int edge_; // samples of a key edge
  std::array<char, 96> message_{};
  int messageLength_ = 0;
  int messageAt_ = 0;
  const char* pattern_ = "";
  int remaining_ = 0; // samples left of the current element or gap
  bool keyDown_ = false;
  double envelope_ = 0.0;
};

// One band-pass section: a second-order resonator with 0 dB at its centre.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  double z1 = 0, z2 = 0;
  double step(double x) {
    const double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// The receiver's band-pass filter around the tone: two resonators in cascade, which rings
// like a real narrow crystal filter. `widthHz` is the bandwidth at -3 dB.
class ReceiverFilter final : public BandProcessor {
public:
  ReceiverFilter(double centreHz, double widthHz);
  void process(std::span<float> band) override;

private:
  std::array<Biquad, 2> sections_;
};

// Full scale without wrap-around: linear up to a knee, then bending smoothly towards 32767.
float SoftLimit(float sample);

} // namespace lerno
