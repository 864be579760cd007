/*
 * Turns the live band settings into the text and numbers an answer row keeps. A condition that is
 * off stays empty.
 */
#include "record/AnswerRecord.h"

#include "conditions/ConditionsMixer.h"

namespace lerno::record {

RecordedConditions recordedConditions(const ConditionSettings& settings) {
  // Numbers as C writes them, whatever the language of the system.
  const auto number = [](double value) { return QString::number(value); };
  RecordedConditions recorded;
  if (settings.noise)
    recorded.snrDb = settings.snrDb;
  if (settings.fading)
    recorded.fading = QStringLiteral("%1 dB, %2 s")
                          .arg(number(settings.fadingDepthDb), number(settings.fadingPeriodSeconds));
  if (settings.interference)
    recorded.interference = QStringLiteral("%1%2 Hz, %3 wpm, %4 dB")
                                .arg(settings.interferenceOffsetHz > 0 ? QStringLiteral("+") : QString(),
                                     number(settings.interferenceOffsetHz), number(settings.interferenceWpm),
                                     number(settings.interferenceLevelDb));
  if (settings.filter)
    recorded.filterHz = settings.filterWidthHz;
  return recorded;
}

} // namespace lerno::record
