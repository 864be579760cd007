#pragma once
// The band conditions' own settings file in the working folder, "lerno-conditions.ini";
// the environment file is left as it is.
#include "conditions/ConditionsMixer.h"

#include <QString>

namespace lerno {

inline const QString ConditionsFileName = QStringLiteral("lerno-conditions.ini");

// Brings every value into its range; the other station's offset keeps its sign but stays
// at least the smallest offset away from the tone.
ConditionSettings WithinLimits(ConditionSettings settings);

// Missing file or keys: everything off, the other values at their defaults. Values out of
// range are brought into it.
ConditionSettings LoadConditions(const QString& path);
// Empty on success, otherwise the platform's message: the file cannot be written.
QString SaveConditions(const QString& path, const ConditionSettings& settings);

// The export's answer mode, kept in the same file.
bool LoadAnswerMode(const QString& path);
QString SaveAnswerMode(const QString& path, bool answerMode);

} // namespace lerno
