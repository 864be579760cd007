#pragma once
// Turning one character into samples: the one-cycle wave table, shaped tone elements,
// silences and the character renderer. Plain functions over plain data.
#include "timing/SpeedCalc.h"

#include <QString>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace lerno {

constexpr int WaveTableSize = 32768;    // entries, one cycle
constexpr int SampleBufferSize = 64000; // samples a character normally fits in
// The square wave's level: its fundamental then equals the sine's peak (32767 * pi / 4).
constexpr std::int16_t SquareWaveLevel = 25736;

// Fills the table with one cycle of a sine plus `harmonics` odd harmonics (0 to 3), or,
// when `square`, with the square wave of the same signs.
void MakeWaveTable(std::span<std::int16_t, WaveTableSize> table, int harmonics, bool square);

// What one rendering reads: the engine's lengths and pitch, the rise/fall box's text and
// the wave table. `Phase` is the oscillator's accumulator, restarted by every tone element.
struct SynthState {
  std::int32_t DitLen = 0;     // samples
  std::int32_t DahLen = 0;     // samples
  std::int32_t CharGapLen = 0; // samples
  std::int32_t WordGapLen = 0; // samples
  std::int32_t Frequency = 0;  // Hz
  QString RiseFallText;        // milliseconds, as typed
  const std::int16_t* WaveTable = nullptr; // WaveTableSize entries
  std::uint32_t Phase = 0;
};

// The element and gap lengths of `lengths` in `state`.
inline void SetLengths(SynthState& state, const SpeedResult& lengths) {
  state.DitLen = lengths.ditLen;
  state.DahLen = lengths.dahLen;
  state.CharGapLen = lengths.charGapLen;
  state.WordGapLen = lengths.wordGapLen;
}

// The buffer grows only for a character longer than any it has held; `position` counts
// the samples written so far in this rendering.
void AddSilence(std::vector<std::int16_t>& buffer, int& position, int length);
// The rise/fall box's text in samples. Throws "<text>" is an invalid float.
double RiseFallSamples(const QString& text);

// The shaping of one tone, sample by sample: the gain rises over the first R samples (R the
// rise/fall time) to 0.6 of full scale and falls over the last R, and the first and last 32
// samples are tapered further, so that neither edge clicks. The renderer knows a tone's length
// before it starts; a sidetone learns it only when the key goes up, which is soon enough: the
// fall after sample i is decided when sample i + 1 is asked for, and the end taper starts after
// the key-up as long as R is at least 32 samples.
class ToneEnvelope {
public:
  // The length of a tone whose end is not known yet.
  static constexpr std::int64_t Open = std::int64_t{1} << 60;
  explicit ToneEnvelope(double riseFall) : riseFall_(riseFall), step_(0.6 / riseFall) {}
  // The next sample of a tone `length` samples long in all (Open while unknown), given the
  // wave table's entry for it.
  std::int16_t next(int entry, std::int64_t length);
  // Samples produced so far.
  std::int64_t produced() const { return i_; }

private:
  double riseFall_;
  double step_;
  double gain_ = 0.0;
  std::int64_t i_ = 0;
};

// The phase step of a tone at `frequency` Hz, and the wave table entry at a phase.
std::uint32_t PhaseStep(std::int32_t frequency);
inline int WaveEntry(const std::int16_t* table, std::uint32_t phase) { return table[phase >> 15]; }
inline std::uint32_t NextPhase(std::uint32_t phase, std::uint32_t step) { return (phase + step) & 0x3FFFFFFF; }

// One tone element of nominal `length` samples, R samples longer for the rise and fall.
// Throws "<text>" is an invalid float, or "Division by zero" for a rise/fall time of 0.
void AddTone(std::vector<std::int16_t>& buffer, int& position, int length, SynthState& state);
// Renders `ch` from the start of the buffer; returns twice the number of samples written.
int RenderChar(std::vector<std::int16_t>& buffer, unsigned char ch, SynthState& state);
// The same for a dot-dash pattern of a character the table lacks (practice material's Ä, say):
// its elements as RenderChar lays a character's, then the gap; " " is a space.
int RenderPattern(std::vector<std::int16_t>& buffer, std::string_view pattern, SynthState& state);

// One past the last non-zero sample: where the character stops sounding.
std::size_t AudibleEnd(std::span<const std::int16_t> samples);

} // namespace lerno
