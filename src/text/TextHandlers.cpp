// Text sources and the text sender.
#include "app/TesterNew.h"

void TfrmTester::btnLoadFileClick() {}
void TfrmTester::btnLoadTextClick() {}
void TfrmTester::Button3Click() {}
void TfrmTester::MenuItem9Click() {}
void TfrmTester::MenuItem10Click() {}
void TfrmTester::btnSendTextClick() {}
void TfrmTester::SendText() {}
void TfrmTester::btnPauseClick() {}
void TfrmTester::btnAbort_ShowClick() {}
