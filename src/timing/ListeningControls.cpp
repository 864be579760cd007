/*
 * Builds a ListeningSettings value from the tester window's speed, compression, rise/fall,
 * harmonics and square-wave controls, the sound unit's current pitch and the live band conditions;
 * spacing keeps its default.
 */
#include "timing/ListeningControls.h"

#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "conditions/LiveConditions.h"
#include "sound/SoundUnit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

namespace lerno {

ListeningSettings ListeningSettingsOf(const TfrmTester& tester) {
  ListeningSettings s;
  s.charSpeedText = tester.SpeedEdit->text();
  s.overallSpeedText = tester.CSpeedEdit->text();
  s.compression = tester.FCompression;
  // The pitch the engine plays, which the pitch bar sets.
  s.pitchHz = frmSoundUnit->Frequency;
  s.riseFallText = tester.SpinEdit2->text();
  s.harmonics = tester.SpinEdit3->value();
  s.squareWave = tester.CheckBox3->isChecked();
  s.conditions = liveConditions().settings();
  return s;
}

} // namespace lerno
