#pragma once
// The phrases of a usual contact on the air, in their order: the call, the reports (RST and
// 5NN), names, places, rig, antenna, weather, Q codes and abbreviations, 73 and TU. Names
// and places are drawn for each station and kept through its contact.
#include "material/Callsigns.h"

#include <QStringList>

namespace lerno {

// One whole contact between two generated stations, phrase by phrase, in upper case.
QStringList QsoPhrases(const CallsignGenerator& calls, const DrawSource& draw);

} // namespace lerno
