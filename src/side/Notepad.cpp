#include "side/Notepad.h"

TfrmNotepad::TfrmNotepad(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmNotepad"));
  setWindowTitle(QStringLiteral("Note Pad:  Enter and edit notes here."));
}
