// The character drill's handlers.
#include "app/TesterNew.h"

void TfrmTester::GenerateCharacter() {}
int TfrmTester::Floor(double) const { return 0; }
void TfrmTester::LernoButtonClick() {}
void TfrmTester::LernoSendButtonClick() {}
void TfrmTester::LernoStopButtonClick() {}
void TfrmTester::Timer1Timer() {}
void TfrmTester::Timer2Timer() {}
void TfrmTester::FormKeyPress(char&) {}
void TfrmTester::ProcessInput() {}
void TfrmTester::AverageErrors() {}
void TfrmTester::SendLernoCharacter() {}
void TfrmTester::rgLernoMethodClick() {}
void TfrmTester::ShowHistogram() {}
