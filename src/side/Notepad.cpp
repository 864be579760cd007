#include "side/Notepad.h"

#include "app/KeepOnScreen.h"
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "side/SideFiles.h"
#include "side/TextBox.h"
#include "side/TextLines.h"

#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QVBoxLayout>

TfrmNotepad::TfrmNotepad(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmNotepad"));
  setWindowTitle(QStringLiteral("Note Pad:  Enter and edit notes here."));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  Panel1 = new QFrame(this);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  Panel1->setFrameShape(QFrame::StyledPanel);
  Panel1->setFixedHeight(50);
  layout->addWidget(Panel1);

  const auto button = [this](const char* objectName, const QString& caption, int left, int width) {
    auto* b = new QPushButton(caption, Panel1);
    b->setObjectName(QLatin1String(objectName));
    b->setGeometry(left, 10, width, 30);
    b->setAccessibleName(QString(caption).remove(u'&'));
    b->setAutoDefault(false);
    return b;
  };
  Button1 = button("Button1", QStringLiteral("Save Notepad"), 21, 145);
  Button2 = button("Button2", QStringLiteral("&Close"), 400, 72);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName(QStringLiteral("Memo1"));
  Memo1->setAccessibleName(QStringLiteral("Notes"));
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(Memo1);

  // The notes come first in the tab order, so they have the focus when the window opens.
  setTabOrder(Memo1, Button1);
  setTabOrder(Button1, Button2);
  Memo1->setFocus();

  resize(DesignedClientWidth, DesignedClientHeight);

  connect(Button1, &QPushButton::clicked, this, [this] { lerno::guarded([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { lerno::guarded([this] { Button2Click(); }); });
}

bool TfrmNotepad::event(QEvent* event) {
  if (event->type() == QEvent::Show) {
    if (!event->spontaneous()) {
      lerno::PlaceNearMainWindow(this, DesignedOffset); // an opening, not a return from the minimised state
      loadOnActivation_ = true;
      // The notes have the focus at every opening: a close question's box hands it back to
      // a button, where the next space typed would press it.
      Memo1->setFocus();
    }
  } else if (event->type() == QEvent::WindowActivate) {
    lerno::guarded([this] { FormActivate(); });
  }
  return QDialog::event(event);
}

// Esc asks the close question, as "&Close" does.
void TfrmNotepad::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    Button2->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmNotepad::closeEvent(QCloseEvent* event) {
  if (!Memo1->document()->isModified()) {
    QDialog::closeEvent(event);
    return;
  }
  // Closed, or kept open when the save fails, by the question's own path.
  event->ignore();
  lerno::guarded([this] { askToSaveAndClose(); });
}

void TfrmNotepad::FormActivate() {
  if (!loadOnActivation_)
    return;
  loadOnActivation_ = false;
  notesUnreadable_ = false;
  if (!QFile::exists(NotesFileName())) {
    notesEncoding_ = lerno::TextEncoding::Utf8;
    notesStamp_.reset();
    return;
  }
  notesUnreadable_ = true; // until the read below succeeds
  notesEncoding_ = lerno::LoadBoxFromFile(Memo1, NotesFileName());
  notesStamp_ = lerno::StampOf(NotesFileName());
  notesUnreadable_ = false;
  lerno::PlaceNearMainWindow(this, DesignedOffset);
}

void TfrmNotepad::saveNotes() {
  if (notesUnreadable_)
    lerno::raise(lerno::openFailedMessage(NotesFileName()));
  QTextDocument* notes = Memo1->document();
  // Unedited notes are still in the file as it was read, its encoding and line ends included.
  if (!notes->isModified() && notesStamp_ && lerno::StampOf(NotesFileName()) == notesStamp_)
    return;
  lerno::SaveWholeFile(NotesFileName(), lerno::WriteTextLines(lerno::BoxLines(Memo1), notesEncoding_));
  notes->setModified(false);
  notesStamp_ = lerno::StampOf(NotesFileName());
}

void TfrmNotepad::Button1Click() { saveNotes(); }

void TfrmNotepad::Button2Click() { askToSaveAndClose(); }

void TfrmNotepad::askToSaveAndClose() {
  if (lerno::dialogs().confirm(QStringLiteral("Save Notepad contents?"),
                               QStringLiteral("Do you want to save your work?")))
    saveNotes();
  // Hides the window and ends its modal loop without another close event.
  reject();
}
