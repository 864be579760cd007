#include "timing/SpeedCalc.h"

#include "platform/Convert.h"

namespace lerno {
namespace {
// Samples of one dit at 1 word per minute: 1.2 s at 12000 samples per second.
// The standard word is 50 dit units: 31 inside the characters, 19 of spacing.
constexpr double WordUnits = 50.0;
constexpr double CharacterUnits = 31.0;
constexpr double SpacingUnits = 19.0;
} // namespace

SpeedResult CalculateSpeed(const SpeedInput& in) {
  SpeedResult r;
  r.charSpeed = StrToInt(in.charSpeedText);
  r.overallSpeed = StrToInt(in.overallSpeedText);
  r.charSpaceFactor = in.charSpaceFactor;
  r.wordSpaceFactor = in.wordSpaceFactor;
  r.farnsworthRatio = in.farnsworthRatio;

  // Every step in double precision in this order: mathematically whole results may land
  // just below the whole number and truncate one lower, and the lengths must match that.
  r.ditLen = static_cast<std::int32_t>(DitSamplesAtOneWpm / r.charSpeed);
  r.dahLen = 3 * r.ditLen;
  r.charGap = 2.0 * r.ditLen;
  r.wordGap = 4.0 * r.ditLen;
  // The drill pauses one dit at the character speed before each character.
  r.ditMs = 1200.0 / r.charSpeed;

  if (r.overallSpeed < r.charSpeed) {
    if (in.compression >= 1.0) {
      r.farnsworthRatio = 57.0 / (WordUnits * r.charSpeed / r.overallSpeed - CharacterUnits);
      r.charSpaceFactor = 3.0 - in.compression * (3.0 - r.farnsworthRatio) / 10.0;
      r.wordSpaceFactor = SpacingUnits - 4.0 * r.charSpaceFactor;
    } else {
      r.charSpaceFactor = 3.0;
      r.wordSpaceFactor = 7.0;
    }
    const double spare = WordUnits * r.charSpeed / r.overallSpeed - CharacterUnits;
    r.charGap = (spare * r.charSpaceFactor / SpacingUnits - 1.0) * r.ditLen;
    r.wordGap = spare * r.wordSpaceFactor / SpacingUnits * r.ditLen - 2.0 * r.charGap - r.ditLen;
  }
  r.wordGapLen = static_cast<std::int32_t>(r.wordGap);
  r.charGapLen = static_cast<std::int32_t>(r.charGap);
  return r;
}

SpeedResult WithWordSpacing(SpeedResult r, WordSpacing spacing) {
  if (spacing == WordSpacing::Standard || r.overallSpeed >= r.charSpeed)
    return r;
  // The standard word: 31 dits of characters, four character silences of 3 dits, then a
  // word silence of what is left of 50 dits at the overall speed. The renderer's silence
  // at a space is the dit after the last element, the character gap and the word gap.
  constexpr double CharacterSilences = 4 * 3.0;
  r.charGap = 2.0 * r.ditLen;
  const double wordSilence = WordUnits * r.charSpeed / r.overallSpeed - CharacterUnits - CharacterSilences; // dits
  r.wordGap = (wordSilence - 3.0) * r.ditLen;
  r.charGapLen = static_cast<std::int32_t>(r.charGap);
  r.wordGapLen = static_cast<std::int32_t>(r.wordGap);
  return r;
}

} // namespace lerno
