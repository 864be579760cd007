#pragma once
// What the learner has set for listening, as one plain value: speeds, F compression, word
// spacing, pitch, tone shape and band conditions. The main window's controls are read into it
// in one place (ListeningControls.h); whatever sounds like the main window takes this value.
#include "conditions/ConditionsMixer.h"
#include "timing/SpeedCalc.h"

#include <QString>

namespace lerno {

struct ListeningSettings {
  QString charSpeedText = QStringLiteral("12");    // words per minute, as the speed boxes hold it
  QString overallSpeedText = QStringLiteral("12"); // words per minute
  double compression = 0.0;                        // F compression, 0 to 10
  int pitchHz = 800;
  QString riseFallText = QStringLiteral("5"); // milliseconds, as the rise/fall box holds it
  int harmonics = 1;                          // 0 to 3
  bool squareWave = false;
  WordSpacing spacing = WordSpacing::Standard;
  ConditionSettings conditions;
};

// The engine's lengths for these settings, as the speed calculation gives them. Throws
// "<text>" is an invalid integer for a speed text that is not a whole number.
inline SpeedResult SpeedsOf(const ListeningSettings& settings) {
  SpeedInput input;
  input.charSpeedText = settings.charSpeedText;
  input.overallSpeedText = settings.overallSpeedText;
  input.compression = settings.compression;
  return WithWordSpacing(CalculateSpeed(input), settings.spacing);
}

} // namespace lerno
