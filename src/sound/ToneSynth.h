#pragma once
// Turning one character into samples: the one-cycle wave table, shaped tone elements,
// silences and the character renderer. Plain functions over plain data.
#include <QString>
#include <cstdint>
#include <span>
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

// The buffer grows only for a character longer than any it has held; `position` counts
// the samples written so far in this rendering.
void AddSilence(std::vector<std::int16_t>& buffer, int& position, int length);
// One tone element of nominal `length` samples, R samples longer for the rise and fall.
// Throws "<text>" is an invalid float, or "Division by zero" for a rise/fall time of 0.
void AddTone(std::vector<std::int16_t>& buffer, int& position, int length, SynthState& state);
// Renders `ch` from the start of the buffer; returns twice the number of samples written.
int RenderChar(std::vector<std::int16_t>& buffer, unsigned char ch, SynthState& state);

// One past the last non-zero sample: where the character stops sounding.
std::size_t AudibleEnd(std::span<const std::int16_t> samples);

} // namespace lerno
