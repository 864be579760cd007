// The main window's tone handlers: the harmonics and square-wave boxes rebuild the table.
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "sound/SoundUnit.h"

void TfrmTester::SpinEdit3Change() { frmSoundUnit->MakeWaveTable(); }

void TfrmTester::CheckBox3Click() { SpinEdit3Change(); }
