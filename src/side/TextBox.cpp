#include "side/TextBox.h"

#include "side/BoxText.h"
#include "side/SideFiles.h"
#include "side/TextLines.h"
#include "text/TextSending.h"

#include <QAbstractUndoItem>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QValidator>

namespace lerno {
namespace {

// The soft breaks of one box's document, kept in step with every edit.
class SoftBreakTracker : public QObject {
public:
  explicit SoftBreakTracker(QTextDocument* document) : QObject(document) {
    connect(document, &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
              ShiftSoftBreaks(softBreaks, position, removed, added);
              if (comingWithEdit) {
                softBreaks = std::move(*comingWithEdit);
                comingWithEdit.reset();
              }
            });
  }
  SoftBreaks softBreaks;
  // The soft breaks of a whole text being put in place by undo or redo; the document reports
  // the change once the edit is done.
  std::optional<SoftBreaks> comingWithEdit;
};

// Puts a replaced text's soft breaks back with it when the replacement is undone, and the
// new ones when it is redone.
class SoftBreaksUndo : public QAbstractUndoItem {
public:
  SoftBreaksUndo(SoftBreakTracker* tracker, SoftBreaks before, SoftBreaks after)
      : tracker_(tracker), before_(std::move(before)), after_(std::move(after)) {}
  void undo() override { tracker_->comingWithEdit = before_; }
  void redo() override { tracker_->comingWithEdit = after_; }

private:
  QPointer<SoftBreakTracker> tracker_;
  SoftBreaks before_, after_;
};

// A document has a handful of children: its layout, the tracker once there is one.
SoftBreakTracker* trackerOf(const QTextDocument* document) {
  for (QObject* child : document->children())
    if (auto* tracker = dynamic_cast<SoftBreakTracker*>(child))
      return tracker;
  return nullptr;
}

const SoftBreaks& softBreaksOf(const QPlainTextEdit* box) {
  static const SoftBreaks none;
  const SoftBreakTracker* tracker = trackerOf(box->document());
  return tracker ? tracker->softBreaks : none;
}

// Drops line breaks as they come in, by paste or by setText; everything else is accepted.
class OneLineValidator : public QValidator {
public:
  using QValidator::QValidator;
  State validate(QString& input, int& cursor) const override {
    if (input.contains(u'\r') || input.contains(u'\n')) {
      cursor -= static_cast<int>(input.left(cursor).count(u'\r') + input.left(cursor).count(u'\n'));
      input = WithoutLineBreaks(input);
    }
    return Acceptable;
  }
};

} // namespace

namespace {

SoftBreakTracker* trackerFor(QTextDocument* document) {
  SoftBreakTracker* tracker = trackerOf(document);
  return tracker ? tracker : new SoftBreakTracker(document);
}

void setBoxText(QPlainTextEdit* box, BoxText boxText) {
  SoftBreakTracker* tracker = trackerFor(box->document());
  box->setPlainText(boxText.text);
  tracker->softBreaks = std::move(boxText.softBreaks);
}

} // namespace

void SetBoxLines(QPlainTextEdit* box, const QStringList& lines) { setBoxText(box, ToBoxText(lines)); }

void ReplaceBoxLines(QPlainTextEdit* box, const QStringList& lines) {
  BoxText boxText = ToBoxText(lines);
  QTextDocument* document = box->document();
  SoftBreakTracker* tracker = trackerFor(document);
  QTextCursor cursor(document);
  cursor.beginEditBlock();
  cursor.select(QTextCursor::Document);
  cursor.insertText(boxText.text);
  document->appendUndoItem(new SoftBreaksUndo(tracker, tracker->softBreaks, boxText.softBreaks));
  tracker->comingWithEdit = std::move(boxText.softBreaks);
  cursor.endEditBlock();
}

TextEncoding LoadBoxFromFile(QPlainTextEdit* box, const QString& fileName) {
  // Each stage lets go of the one before it, so a large file is held about twice at most.
  BoxText boxText;
  TextEncoding encoding;
  {
    const DecodedText file = DecodeTextFile(ReadWholeFile(fileName));
    boxText = FileTextToBoxText(file.text);
    encoding = file.encoding;
  }
  setBoxText(box, std::move(boxText));
  return encoding;
}

QStringList BoxLines(const QPlainTextEdit* box) {
  return FromBoxText(box->document()->toRawText(), softBreaksOf(box));
}

std::optional<QChar> BoxCharAt(const QPlainTextEdit* box, int position) {
  const QChar c = box->document()->characterAt(position);
  if (c == QChar::ParagraphSeparator) {
    if (const SoftBreak* soft = FindSoftBreak(softBreaksOf(box), position)) {
      if (soft->standsFor == 0)
        return std::nullopt;
      return plainTextChar(QChar(soft->standsFor));
    }
  }
  return plainTextChar(c);
}

void KeepOnOneLine(QLineEdit* edit) { edit->setValidator(new OneLineValidator(edit)); }

} // namespace lerno
