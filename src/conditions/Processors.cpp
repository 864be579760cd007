/*
 * Implements the band's processors and what they share: a splitmix64 generator with uniform and
 * Gaussian draws, white noise, a fading gain, a keyed second station that makes up its own
 * messages, a two-section band-pass filter and the soft limiter. Each processor keeps its running
 * state between calls, so a block continues where the previous one stopped.
 */
#include "conditions/Processors.h"

#include "sound/AudioFormat.h"
#include "sound/MorseCode.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace lerno {

std::uint64_t SeededGenerator::next() {
  // Each call advances the state by a fixed increment and mixes the result, so the output depends
  // only on the seed and the number of calls made.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

double SeededGenerator::uniform() {
  // The top 53 bits scaled by 2^-53 give multiples of 2^-53 from 0 up to just below 1.
  return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

double SeededGenerator::gaussian() {
  // Box-Muller, both values used.
  if (hasSpare_) {
    hasSpare_ = false;
    return spare_;
  }
  // 1 - uniform() lies in (0, 1], so the logarithm never sees zero.
  const double radius = std::sqrt(-2.0 * std::log(1.0 - uniform()));
  const double angle = 2.0 * std::numbers::pi * uniform();
  spare_ = radius * std::sin(angle);
  hasSpare_ = true;
  return radius * std::cos(angle);
}

// Tone power A^2/2 against noise power sigma^2 * NoiseBandwidth / (SampleRate / 2).
NoiseSource::NoiseSource(double snrDb, std::uint64_t seed)
    : random_(seed), deviation_(ToneAmplitude * std::sqrt(SampleRate / 2.0 / NoiseBandwidth / 2.0) *
                                std::pow(10.0, -snrDb / 20.0)) {}

void NoiseSource::process(std::span<float> band) {
  for (float& sample : band)
    sample += static_cast<float>(deviation_ * random_.gaussian());
}

Fading::Fading(double depthDb, double periodSeconds)
    : depthDb_(depthDb), phaseStep_(1.0 / (periodSeconds * SampleRate)) {}

void Fading::process(std::span<float> band) {
  for (float& sample : band) {
    // Phase 0 gives 0 dB and phase 0.5 the full depth: with 15 dB, mid-period multiplies the
    // sample by 10^(-15/20), about 0.178.
    const double levelDb = -depthDb_ * 0.5 * (1.0 - std::cos(2.0 * std::numbers::pi * phase_));
    sample *= static_cast<float>(std::pow(10.0, levelDb / 20.0));
    phase_ += phaseStep_;
    if (phase_ >= 1.0)
      phase_ -= 1.0;
  }
}

namespace {

constexpr std::array<const char*, 16> Prefixes{"DL", "G",  "F",  "K", "W",  "VE3", "JA", "ON",
                                               "PA", "OK", "SP", "I", "EA", "OH",  "SM", "HB9"};
constexpr std::array<const char*, 8> Names{"JO", "PETE", "ANNA", "HANS", "MIKE", "EVA", "TOM", "LUC"};
constexpr std::array<const char*, 8> Towns{"BONN", "LYON", "YORK", "OSLO", "GENT", "BRNO", "GRAZ", "BERN"};
constexpr std::array<const char*, 6> Reports{"599", "579", "559", "449", "569", "339"};

// Appends to a fixed buffer, never past its end.
class MessageWriter {
public:
  // Writes no terminator: length() tells how many characters were kept, at most 96, and anything
  // past the end is dropped.
  MessageWriter(std::array<char, 96>& buffer) : buffer_(buffer) {}
  MessageWriter& operator<<(const char* text) {
    while (*text && length_ < static_cast<int>(buffer_.size()))
      buffer_[static_cast<std::size_t>(length_++)] = *text++;
    return *this;
  }
  MessageWriter& operator<<(char c) {
    const char text[2] = {c, '\0'};
    return *this << text;
  }
  int length() const { return length_; }

private:
  std::array<char, 96>& buffer_;
  int length_ = 0;
};

template <typename List> const char* pick(const List& list, SeededGenerator& random) {
  return list[static_cast<std::size_t>(random.next() % list.size())];
}

void writeCall(MessageWriter& out, SeededGenerator& random) {
  const char* prefix = pick(Prefixes, random);
  out << prefix;
  const std::size_t length = std::char_traits<char>::length(prefix);
  // A prefix ending in a letter gets a digit, as DL becomes DL plus 0 to 9; VE3 and HB9 already
  // end in one. One to three letters follow, so a call is at most seven characters.
  if (prefix[length - 1] < '0' || prefix[length - 1] > '9')
    out << static_cast<char>('0' + random.next() % 10);
  const auto letters = 1 + random.next() % 3;
  for (std::uint64_t i = 0; i < letters; ++i)
    out << static_cast<char>('A' + random.next() % 26);
}

} // namespace

// dit_ is at least one sample; an edge takes at most 60 samples and at most half a dit.
Interference::Interference(double pitchHz, double wpm, double levelDb, std::uint64_t seed)
    : random_(seed ^ 0x51524D5152ULL), amplitude_(ToneAmplitude * std::pow(10.0, levelDb / 20.0)),
      phaseStep_(2.0 * std::numbers::pi * pitchHz / SampleRate),
      dit_(std::max(1, static_cast<int>(14400.0 / wpm))), edge_(std::min(60, dit_ / 2)) {
  // The station starts somewhere in its first pause, not in step with the learner.
  remaining_ = static_cast<int>(random_.next() % static_cast<std::uint64_t>(2 * SampleRate));
}

void Interference::nextMessage() {
  MessageWriter out(message_);
  std::array<char, 96> scratch{};
  switch (random_.next() % 5) {
  case 0:
    out << "CQ CQ CQ DE ";
    writeCall(out, random_);
    out << " K";
    break;
  case 1: {
    MessageWriter other(scratch);
    writeCall(other, random_);
    // The called station's call is made in scratch, which starts zero-filled, so what writeCall
    // leaves there reads as a terminated string.
    out << scratch.data() << " DE ";
    writeCall(out, random_);
    const char* report = pick(Reports, random_);
    out << " GM UR RST " << report << ' ' << report << " NAME " << pick(Names, random_) << " QTH "
        << pick(Towns, random_) << " HW? BK";
    break;
  }
  case 2:
    out << "R TNX FER QSO 73 ES GL DE ";
    writeCall(out, random_);
    out << " SK";
    break;
  case 3:
    out << "QRZ? DE ";
    writeCall(out, random_);
    out << " K";
    break;
  default: {
    writeCall(out, random_);
    out << " 5NN TU";
    break;
  }
  }
  messageLength_ = out.length();
  messageAt_ = 0;
}

// Elements and gaps in dits, with the gaps of standard spacing; between messages the
// station listens for one to three seconds.
void Interference::nextElement() {
  // Every element is followed by one dit of silence and the longer gaps add to it: between letters
  // 1 + 2 = 3 dits, between words 1 + 4 for the space + 2 before the next letter = 7 dits.
  if (keyDown_) {
    keyDown_ = false;
    remaining_ = dit_;
    return;
  }
  while (*pattern_ == '\0') {
    if (messageAt_ >= messageLength_) {
      nextMessage();
      remaining_ = SampleRate + static_cast<int>(random_.next() % static_cast<std::uint64_t>(2 * SampleRate));
      return;
    }
    const char c = message_[static_cast<std::size_t>(messageAt_++)];
    if (c == ' ') {
      remaining_ = 4 * dit_;
      return;
    }
    // A character not in the table gets an empty pattern, so it adds only a gap and the loop goes
    // on.
    pattern_ = MorseCodeTable::contains(c) ? MorseCodes[c].data() : "";
    if (messageAt_ > 1) {
      remaining_ = 2 * dit_;
      return;
    }
  }
  keyDown_ = true;
  remaining_ = (*pattern_ == '-' ? 3 : 1) * dit_;
  ++pattern_;
}

void Interference::process(std::span<float> band) {
  const double edgeStep = 1.0 / edge_;
  for (float& sample : band) {
    while (remaining_ <= 0)
      nextElement();
    --remaining_;
    // A linear ramp over edge_ samples, carried on across element boundaries rather than
    // restarted.
    envelope_ = keyDown_ ? std::min(1.0, envelope_ + edgeStep) : std::max(0.0, envelope_ - edgeStep);
    if (envelope_ > 0.0) {
      // A raised-cosine edge: no click as the key closes or opens.
      const double shaped = 0.5 - 0.5 * std::cos(std::numbers::pi * envelope_);
      sample += static_cast<float>(amplitude_ * shaped * std::sin(phase_));
    }
    // The phase runs on while the key is up, so every element sits on one continuous carrier; the
    // wrap keeps it within one turn.
    phase_ += phaseStep_;
    if (phase_ > 2.0 * std::numbers::pi)
      phase_ -= 2.0 * std::numbers::pi;
  }
}

ReceiverFilter::ReceiverFilter(double centreHz, double widthHz) {
  // Edges of the whole filter, geometrically around the centre like a resonator's.
  const double nyquist = SampleRate / 2.0;
  // Solves low * high = centre^2 with high - low = width: centre 600 Hz and width 500 give low 400
  // and high 900, and 400 * 900 = 600^2.
  const double low = -widthHz / 2.0 + std::sqrt(widthHz * widthHz / 4.0 + centreHz * centreHz);
  const double high = std::min(low + widthHz, 0.95 * nyquist);
  // Pre-warped for the bilinear transform, so the digital edges land where asked.
  const double k = 2.0 * SampleRate;
  const double lowWarped = k * std::tan(std::numbers::pi * low / SampleRate);
  const double highWarped = k * std::tan(std::numbers::pi * high / SampleRate);
  const double centre2 = lowWarped * highWarped;
  // Two equal sections are each at -1.5 dB where the cascade is at -3 dB.
  const double sectionWidth = (highWarped - lowWarped) / std::sqrt(std::sqrt(2.0) - 1.0);
  // Bilinear transform of the analogue band-pass sectionWidth*s / (s^2 + sectionWidth*s +
  // centre2): zeros at 0 Hz and Nyquist, gain 1 at the centre.
  const double a0 = k * k + sectionWidth * k + centre2;
  Biquad section;
  section.b0 = sectionWidth * k / a0;
  section.b1 = 0.0;
  section.b2 = -section.b0;
  section.a1 = 2.0 * (centre2 - k * k) / a0;
  section.a2 = (k * k - sectionWidth * k + centre2) / a0;
  sections_.fill(section);
}

void ReceiverFilter::process(std::span<float> band) {
  for (float& sample : band) {
    double x = sample;
    for (Biquad& section : sections_)
      x = section.step(x);
    sample = static_cast<float>(x);
  }
}

// Slope 1 at the knee (24575.25), so no corner; above it tanh squeezes the excess into the last
// 8191.75. A full-scale 32767 comes out near 30814, and no output exceeds 32767.
float SoftLimit(float sample) {
  constexpr float FullScale = 32767.0f;
  constexpr float Knee = 0.75f * FullScale;
  const float magnitude = std::fabs(sample);
  if (magnitude <= Knee)
    return sample;
  const float bent = Knee + (FullScale - Knee) * std::tanh((magnitude - Knee) / (FullScale - Knee));
  return std::copysign(bent, sample);
}

} // namespace lerno
