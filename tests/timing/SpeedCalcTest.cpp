/*
 * Checks the calculation that turns the character and overall speed boxes into sample lengths for
 * dits, dahs and the two gaps. CalculateSpeed takes the two box texts, a compression value and
 * three earlier spacing values. Its result feeds WithWordSpacing, which rebuilds only the gaps for
 * Wordsworth spacing. NominalLength adds up samples the way the renderer lays text out, so a
 * ten-word run can be compared with the overall speed. The dit is 14400 divided by the character
 * speed, truncated (1028 at 14, 411 at 35), and ditMs is 1200 divided by it.
 */
#include "platform/Errors.h"
#include "sound/MorseCode.h"
#include "timing/SpeedCalc.h"

#include <gtest/gtest.h>

namespace lerno {
namespace {

// One row of expected results: lengths in samples for a pair of speed boxes and a compression, and
// the dit in milliseconds.
struct SpeedCase {
  const char* charSpeed;
  const char* overallSpeed;
  double compression;
  std::int32_t ditLen, dahLen, charGapLen, wordGapLen;
  double ditMs;
};

TEST(SpeedCalculation, LengthsForTheWorkedExamples) {
  // At equal speeds the gaps are two and four dits, because the renderer adds a dit after every
  // element, giving three and seven dits of silence. Compression changes nothing there, and an
  // overall speed above the character speed counts as equal. At 18/5, compression 5 shrinks the
  // character gap from 18021 to 9810 samples and grows the word gap from 7073 to 56336.
  const SpeedCase cases[] = {
      {"12", "12", 0, 1200, 3600, 2400, 4800, 100.0},
      {"12", "12", 7, 1200, 3600, 2400, 4800, 100.0},
      {"14", "12", 0, 1028, 3084, 3408, 2506, 1200.0 / 14},
      {"18", "5", 0, 800, 2400, 18021, 7073, 1200.0 / 18},
      {"18", "5", 5, 800, 2400, 9810, 56336, 1200.0 / 18},
      {"35", "35", 0, 411, 1233, 822, 1644, 1200.0 / 35},
      {"12", "20", 0, 1200, 3600, 2400, 4800, 100.0}, // overall above character speed
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(std::string(c.charSpeed) + "/" + c.overallSpeed + " compression " +
                 std::to_string(c.compression));
    const SpeedResult r = CalculateSpeed({QLatin1String(c.charSpeed), QLatin1String(c.overallSpeed),
                                          c.compression, 0, 0, 0});
    EXPECT_EQ(r.ditLen, c.ditLen);
    EXPECT_EQ(r.dahLen, c.dahLen);
    EXPECT_EQ(r.charGapLen, c.charGapLen);
    EXPECT_EQ(r.wordGapLen, c.wordGapLen);
    EXPECT_DOUBLE_EQ(r.ditMs, c.ditMs);
  }
}

TEST(SpeedCalculation, CompressionMovesSpacingIntoWordGaps) {
  const SpeedResult r = CalculateSpeed({QStringLiteral("18"), QStringLiteral("5"), 5, 0, 0, 0});
  EXPECT_DOUBLE_EQ(r.farnsworthRatio, 57.0 / 149);
  EXPECT_NEAR(r.charSpaceFactor, 252.0 / 149, 1e-12);
  EXPECT_NEAR(r.wordSpaceFactor, 1823.0 / 149, 1e-12);
  // The factors are in dits: 4 × 252/149 + 1823/149 = 2831/149 = 19, the 4 × 3 + 7 of spacing in a
  // five-letter word, so compression only moves spacing from character gaps to word gaps.
  EXPECT_NEAR(4 * r.charSpaceFactor + r.wordSpaceFactor, 19.0, 1e-12);

  // Without compression the factors are 3 and 7 and the ratio keeps its earlier value.
  const SpeedResult plain = CalculateSpeed({QStringLiteral("18"), QStringLiteral("5"), 0, 0, 0, 0.25});
  EXPECT_EQ(plain.charSpaceFactor, 3.0);
  EXPECT_EQ(plain.wordSpaceFactor, 7.0);
  EXPECT_EQ(plain.farnsworthRatio, 0.25);
}

TEST(SpeedCalculation, UnstretchedSpacingKeepsTheEarlierFactors) {
  // Equal speeds stretch nothing, so the three earlier spacing values come back as passed and the
  // gaps stay at two and four dits even with compression 5.
  const SpeedResult r = CalculateSpeed({QStringLiteral("20"), QStringLiteral("20"), 5, 1.5, 13.0, 0.4});
  EXPECT_EQ(r.charSpaceFactor, 1.5);
  EXPECT_EQ(r.wordSpaceFactor, 13.0);
  EXPECT_EQ(r.farnsworthRatio, 0.4);
  EXPECT_EQ(r.charGapLen, 2 * r.ditLen);
  EXPECT_EQ(r.wordGapLen, 4 * r.ditLen);
}

TEST(SpeedCalculation, WordSilenceJustBelowEqualSpeeds) {
  // The silence at a space is the dit after the last element plus both gaps.
  const SpeedResult r = CalculateSpeed({QStringLiteral("12"), QStringLiteral("11"), 0, 0, 0, 0});
  // Pins the sum for 12 against 11, the closest pair at which the stretched gaps apply.
  EXPECT_EQ(r.ditLen + r.charGapLen + r.wordGapLen, 7148);
}

// Samples of `text` as the renderer lays it out: each element and the dit after it, the
// character gap after each character, the word gap at a space (tone shaping aside).
std::int64_t NominalLength(std::string_view text, const SpeedResult& r) {
  // For "PARIS " at equal speeds this gives 14, 8, 10, 6 and 8 dits for the letters and 4 for the
  // space: 50 dits.
  std::int64_t samples = 0;
  for (const char c : text) {
    if (c == ' ') {
      samples += r.wordGapLen;
      continue;
    }
    // Any element that is not a dot counts as a dah.
    for (const char element : MorseCodes[c])
      samples += (element == '.' ? r.ditLen : r.dahLen) + r.ditLen;
    samples += r.charGapLen;
  }
  return samples;
}

TEST(SpeedCalculation, WordsworthStretchesOnlyTheWordGapsAndMeetsTheOverallSpeed) {
  const std::pair<const char*, const char*> speeds[] = {{"12", "12"}, {"14", "12"}, {"18", "5"},
                                                        {"35", "10"}, {"20", "15"}, {"12", "20"}};
  for (const auto& [charSpeed, overallSpeed] : speeds) {
    SCOPED_TRACE(std::string(charSpeed) + "/" + overallSpeed);
    const SpeedInput input{QLatin1String(charSpeed), QLatin1String(overallSpeed), 5, 0, 0, 0};
    const SpeedResult standard = CalculateSpeed(input);
    const SpeedResult r = WithWordSpacing(standard, WordSpacing::Wordsworth);
    const SpeedResult atCharacterSpeed =
        CalculateSpeed({QLatin1String(charSpeed), QLatin1String(charSpeed), 0, 0, 0, 0});
    EXPECT_EQ(r.ditLen, standard.ditLen);
    EXPECT_EQ(r.dahLen, standard.dahLen);
    // Wordsworth puts the character gap back to its unstretched two dits, so all the extra spacing
    // goes into the word gap.
    EXPECT_EQ(r.charGapLen, atCharacterSpeed.charGapLen);
    // Ten standard words last as long as at the overall speed, to the truncation of the gap.
    const double wordAtOverallSpeed = 50.0 * r.charSpeed / std::min(r.overallSpeed, r.charSpeed) * r.ditLen;
    EXPECT_NEAR(static_cast<double>(NominalLength("PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS PARIS ", r)),
                10 * wordAtOverallSpeed, 10.0);
    // When no stretching is due, the word gap stays as CalculateSpeed gave it.
    if (r.overallSpeed >= r.charSpeed) {
      EXPECT_EQ(r.wordGapLen, standard.wordGapLen);
    }
  }
}

TEST(SpeedCalculation, ABoxThatIsNotAWholeNumberFails) {
  try {
    // The box text must parse as a whole integer; trailing letters raise AppError instead of being
    // dropped.
    CalculateSpeed({QStringLiteral("12x"), QStringLiteral("12"), 0, 0, 0, 0});
    FAIL() << "no error raised";
  } catch (const AppError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("\"12x\" is an invalid integer"));
  }
}

} // namespace
} // namespace lerno
