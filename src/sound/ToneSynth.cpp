/*
 * Renders Morse characters as 16-bit samples at 12000 per second into a buffer that only grows,
 * and returns their length in bytes (twice the samples). A character becomes silences plus, for
 * '!' to 'Z', its pattern's tones, each followed by a dit-length gap. AddTone reads the wave table
 * by a stepped phase and shapes every sample through a ToneEnvelope: gain ramps over the rise/fall
 * time, and the first and last 32 samples are tapered further.
 */
#include "sound/ToneSynth.h"

#include "platform/Convert.h"
#include "platform/Errors.h"
#include "sound/MorseCode.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace lerno {
namespace {

constexpr double SamplesPerSecond = 12000.0;
constexpr double PhaseTurn = 1073741824.0; // 2^30
constexpr int TaperSamples = 32;

// Makes room for `count` more samples after `position`; only a longer character than any
// before reallocates.
std::int16_t* reserveSamples(std::vector<std::int16_t>& buffer, int position, std::int64_t count) {
  // Summed in 64 bits so the addition cannot overflow; the limit is half of int's range because
  // callers double the sample position into an int byte count.
  const std::int64_t needed = position + count;
  if (needed > std::numeric_limits<int>::max() / 2)
    raise(QStringLiteral("Character too long to render"));
  if (static_cast<std::size_t>(needed) > buffer.size())
    buffer.resize(static_cast<std::size_t>(needed));
  return buffer.data() + position;
}

// (8 * c) / 9, truncated toward zero, `times` times over.
int taper(int c, int times) {
  // Example: taper(900, 1) gives 800, and taper(900, 2) gives 711. The loop stops early once the
  // value reaches 0.
  for (int k = 0; k < times && c != 0; ++k)
    c = (8 * c) / 9;
  return c;
}

} // namespace

void MakeWaveTable(std::span<std::int16_t, WaveTableSize> table, int harmonics, bool square) {
  for (int j = 0; j < WaveTableSize; ++j) {
    const double x = 2.0 * std::numbers::pi * j / WaveTableSize;
    double value = 32767.0 * std::sin(x);
    // With harmonics 0 the table holds a pure sine. Each further level adds the next odd harmonic
    // at 1/n amplitude, up to the seventh at 3.
    if (harmonics >= 1)
      value += 32767.0 * std::sin(3.0 * x) / 3.0;
    if (harmonics >= 2)
      value += 32767.0 * std::sin(5.0 * x) / 5.0;
    if (harmonics == 3)
      value += 32767.0 * std::sin(7.0 * x) / 7.0;
    auto entry = static_cast<std::int16_t>(RoundHalfEven(value));
    // Keeps only the sign: positive entries become SquareWaveLevel, negative ones its negation,
    // and zero stays 0.
    if (square)
      entry = entry > 0 ? SquareWaveLevel : entry < 0 ? static_cast<std::int16_t>(-SquareWaveLevel) : 0;
    table[static_cast<std::size_t>(j)] = entry;
  }
}

void AddSilence(std::vector<std::int16_t>& buffer, int& position, int length) {
  if (length <= 0)
    return;
  std::int16_t* out = reserveSamples(buffer, position, length);
  std::fill(out, out + length, std::int16_t{0});
  position += length;
}

// Milliseconds to samples: "5" gives 0.005 * 12000 = 60.
double RiseFallSamples(const QString& text) { return (StrToFloat(text) / 1000.0) * SamplesPerSecond; }

std::int16_t ToneEnvelope::next(int entry, std::int64_t length) {
  // The gain step after the previous sample, decided only now that its successor is due.
  if (i_ > 0) {
    // Gain climbs over the first riseFall samples and falls over the last riseFall samples of the
    // tone.
    if (static_cast<double>(i_) <= riseFall_)
      gain_ += step_;
    else if (static_cast<double>(i_ - length) + riseFall_ >= 0.0) // i >= N - R, decided exactly: no rounding of N - R
      gain_ -= step_;
  }
  ++i_;
  int c = entry;
  if (i_ < TaperSamples)
    c = taper(c, static_cast<int>(33 - i_));
  if (i_ > length - TaperSamples)
    c = taper(c, static_cast<int>(i_ - length + 33));
  return static_cast<std::int16_t>(c * gain_);
}

// Fixed-point phase step, where 2^30 is one turn: 800 Hz gives 800 / 12000 * 2^30, rounded to
// 71582788.
std::uint32_t PhaseStep(std::int32_t frequency) {
  return static_cast<std::uint32_t>(RoundHalfEven(frequency / SamplesPerSecond * PhaseTurn));
}

void AddTone(std::vector<std::int16_t>& buffer, int& position, int length, SynthState& state) {
  const double riseFall = RiseFallSamples(state.RiseFallText); // samples
  // Checked before anything is written, so a zero rise/fall leaves the buffer and position
  // unchanged.
  if (riseFall == 0.0)
    raise(QString::fromLatin1(divisionByZeroMessage()));
  ToneEnvelope envelope(riseFall);

  // Every tone starts the wave from phase 0.
  state.Phase = 0;
  const std::uint32_t phaseStep = PhaseStep(state.Frequency);
  // The tone lasts the element plus one rise/fall time: a dit of 1200 with 60 gives 1260 samples.
  const double total = length + riseFall;
  if (!(total < std::numeric_limits<int>::max() / 2.0))
    raise(QStringLiteral("Character too long to render"));
  // A large negative rise/fall leaves no tone at all; bounding it here also keeps the
  // rounding inside the integers.
  if (total <= 0.0)
    return;
  const auto n = static_cast<int>(RoundHalfEven(total));
  if (n <= 0)
    return;

  std::int16_t* out = reserveSamples(buffer, position, n);
  for (int i = 0; i < n; ++i) {
    out[i] = envelope.next(WaveEntry(state.WaveTable, state.Phase), n);
    state.Phase = NextPhase(state.Phase, phaseStep);
  }
  position += n;
}

namespace {
// Each symbol's tone and the gap after it, then the gap after the character.
void AddPattern(std::vector<std::int16_t>& buffer, int& position, std::string_view pattern, SynthState& state) {
  for (char symbol : pattern) {
    if (symbol == '.')
      AddTone(buffer, position, state.DitLen, state);
    else if (symbol == '-')
      AddTone(buffer, position, state.DahLen, state);
    // Every symbol gets the dit-length gap. A symbol other than '.' or '-' gets only this gap.
    AddSilence(buffer, position, state.DitLen);
  }
  AddSilence(buffer, position, state.CharGapLen);
}
} // namespace

int RenderChar(std::vector<std::int16_t>& buffer, unsigned char ch, SynthState& state) {
  int position = 0;
  // ' ' gives a word gap. '(' gives a dit plus a word gap with no tone, which is what PlayNote
  // relies on.
  if (ch == ' ')
    AddSilence(buffer, position, state.WordGapLen);
  if (ch == '(') {
    AddSilence(buffer, position, state.DitLen);
    AddSilence(buffer, position, state.WordGapLen);
  }
  // Characters outside '!' to 'Z' add nothing, so lowercase letters return 0 bytes.
  if (ch >= '!' && ch <= 'Z')
    AddPattern(buffer, position, MorseCodes[ch], state);
  return 2 * position;
}

int RenderPattern(std::vector<std::int16_t>& buffer, std::string_view pattern, SynthState& state) {
  // A lone space renders as the word gap, as RenderChar does.
  if (pattern == " ")
    return RenderChar(buffer, ' ', state);
  int position = 0;
  AddPattern(buffer, position, pattern, state);
  return 2 * position;
}

std::size_t AudibleEnd(std::span<const std::int16_t> samples) {
  std::size_t end = samples.size();
  // Trims trailing zero samples; an all-zero or empty span gives 0.
  while (end > 0 && samples[end - 1] == 0)
    --end;
  return end;
}

} // namespace lerno
