#pragma once
// The notepad: a modal side window for the learner's notes, kept in "Notepad.txt".
#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QFrame;

class TfrmNotepad : public QDialog {
  Q_OBJECT
public:
  explicit TfrmNotepad(QWidget* parent);

  QFrame* Panel1 = nullptr;
  QPushButton* Button1 = nullptr; // "Save Notepad"
  QPushButton* Button2 = nullptr; // "&Close"
  QPlainTextEdit* Memo1 = nullptr;
};
