#pragma once
// The notepad: a modal side window for the learner's notes, kept in "Notepad.txt".
#include "side/SideFiles.h"
#include "side/TextLines.h"

#include <QDialog>
#include <optional>

class QPlainTextEdit;
class QPushButton;
class QFrame;

class TfrmNotepad : public QDialog {
  Q_OBJECT
public:
  explicit TfrmNotepad(QWidget* parent);

  static constexpr int DesignedClientWidth = 496;
  static constexpr int DesignedClientHeight = 307;
  // Where the notepad opens, relative to the main window's top-left corner.
  static constexpr QPoint DesignedOffset{425, 100};

  QFrame* Panel1 = nullptr;
  QPushButton* Button1 = nullptr; // "Save Notepad"
  QPushButton* Button2 = nullptr; // "&Close"
  QPlainTextEdit* Memo1 = nullptr;

  // Runs whenever the window becomes the active one. At the first activation of each opening
  // it loads the notes file when there is one and puts the window beside the main window;
  // returning to the open window keeps what the learner typed since.
  void FormActivate();
  void Button1Click(); // Save Notepad
  void Button2Click(); // Close, asking whether to save

  // The notes file, in the working folder.
  static QString NotesFileName() { return QStringLiteral("Notepad.txt"); }

protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The close box and the window manager's close (Alt+F4) ask the close question too, when
  // the notes were changed.
  void closeEvent(QCloseEvent* event) override;

private:
  void saveNotes();
  void askToSaveAndClose();
  // How the notes file was written, so an edited file is saved the same way, and its stamp
  // once the box held exactly what it holds: a box left unedited is not written over it.
  lerno::TextEncoding notesEncoding_ = lerno::TextEncoding::Utf8;
  std::optional<lerno::FileStamp> notesStamp_;
  // Set by each opening, cleared by the activation that loads the file: a file that cannot
  // be read is reported once, not at every return from the error box.
  bool loadOnActivation_ = false;
  // Set while the notes file of this opening could not be read: saving would put the box
  // over notes the learner never saw.
  bool notesUnreadable_ = false;
};
