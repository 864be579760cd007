#pragma once
// The speed calculation: character and overall speed, in words per minute, to the sound
// engine's element and gap lengths in samples, with stretched spacing when the overall
// speed is the lower.
#include <QString>
#include <cstdint>

namespace lerno {

// One dit at 1 word per minute.
constexpr double DitSamplesAtOneWpm = 14400.0; // samples

struct SpeedInput {
  QString charSpeedText;    // the character-speed box, a whole number
  QString overallSpeedText; // the overall-speed box, a whole number
  double compression = 0.0; // 0 to 10
  // Working values of the previous calculation; kept when spacing is not stretched.
  double charSpaceFactor = 0.0;
  double wordSpaceFactor = 0.0;
  double farnsworthRatio = 0.0;
};

struct SpeedResult {
  double charSpeed = 0.0;    // words per minute
  double overallSpeed = 0.0; // words per minute
  double ditMs = 0.0;        // milliseconds
  double charGap = 0.0;      // samples, not truncated
  double wordGap = 0.0;      // samples, not truncated
  double charSpaceFactor = 0.0;
  double wordSpaceFactor = 0.0;
  double farnsworthRatio = 0.0;
  std::int32_t ditLen = 0;     // samples
  std::int32_t dahLen = 0;     // samples
  std::int32_t charGapLen = 0; // samples
  std::int32_t wordGapLen = 0; // samples
};

// Throws "<text>" is an invalid integer when a speed box does not hold a whole number.
SpeedResult CalculateSpeed(const SpeedInput& input);

// Where the time goes that a lower overall speed leaves between the characters.
enum class WordSpacing {
  Standard,   // into character and word gaps, as the calculation above shares it out
  Wordsworth, // into the word gaps alone: characters keep their spacing at the character speed
};

// `lengths` with their gaps shared out by `spacing`. Wordsworth keeps the character gap of
// the character speed and lengthens the word gap until the standard word lasts as long as
// at the overall speed; at or above the character speed nothing is stretched either way.
SpeedResult WithWordSpacing(SpeedResult lengths, WordSpacing spacing);

// The text sender waits as many milliseconds at a line feed as the character gap holds samples.
inline std::uint32_t LineFeedWaitMs(double charGap) {
  return charGap > 0.0 ? static_cast<std::uint32_t>(charGap) : 0;
}

} // namespace lerno
