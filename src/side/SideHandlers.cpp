// The main window's settings and side-window commands.
#include "app/TesterNew.h"

void TfrmTester::MenuItem3Click() {}
void TfrmTester::MenuItem5Click() {}
void TfrmTester::MenuItem2Click() {}
void TfrmTester::MenuItem13Click() {}
void TfrmTester::MenuItem14Click() {}
