#pragma once
// Reads what the main window is set to for listening into one plain value.
#include "timing/ListeningSettings.h"

class TfrmTester;

namespace lerno {

ListeningSettings ListeningSettingsOf(const TfrmTester& tester);

} // namespace lerno
