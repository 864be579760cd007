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

  static constexpr int DesignedClientWidth = 496;
  static constexpr int DesignedClientHeight = 307;

  QFrame* Panel1 = nullptr;
  QPushButton* Button1 = nullptr; // "Save Notepad"
  QPushButton* Button2 = nullptr; // "&Close"
  QPlainTextEdit* Memo1 = nullptr;

  // Runs whenever the window becomes the active one: loads the notes file when there is
  // one and puts the window beside the main window.
  void FormActivate();
  void Button1Click(); // Save Notepad
  void Button2Click(); // Close, asking whether to save

  // The notes file, in the working folder.
  static QString NotesFileName() { return QStringLiteral("Notepad.txt"); }

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  void saveNotes();
  // Set when a save failed: the activation that follows the error box must not replace
  // the notes that could not be saved by the older file.
  bool keepNotesOnActivation_ = false;
};
