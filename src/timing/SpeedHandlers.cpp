// The speed, pitch and mode handlers of the main window.
#include "app/TesterNew.h"

void TfrmTester::SetSpeed() {}
void TfrmTester::SpeedScrollBarChange() {}
void TfrmTester::CSpeedScrollbarChange() {}
void TfrmTester::FreqScrollbarChange() {}
void TfrmTester::SpinEdit1Change() {}
void TfrmTester::btnSynchoniseClick() {}
void TfrmTester::MenuItem6Click() {}
void TfrmTester::MenuItem7Click() {}
void TfrmTester::btnPlayNoteClick() {}
