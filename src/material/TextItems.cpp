#include "material/TextItems.h"

#include "platform/Errors.h"
#include "sound/MorseCode.h"
#include "text/PracticeTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace lerno {

QStringList SentencesOf(const QStringList& texts) {
  // After a full stop, question or exclamation mark and a space; "3.45" stays whole.
  static const QRegularExpression end(QStringLiteral("(?<=[.?!])\\s+|\\s+=\\s+"));
  QStringList sentences;
  for (const QString& text : texts) {
    for (const QString& part : text.split(end, Qt::SkipEmptyParts)) {
      const QString sentence = part.simplified();
      const auto words = sentence.count(u' ') + 1;
      if (!sentence.isEmpty() && words >= MinSentenceWords && words <= MaxSentenceWords &&
          sentence.size() <= MaxSentenceLength)
        sentences << sentence;
    }
  }
  return sentences;
}

QStringList ReadPracticeTexts(const QString& folder) {
  QStringList texts;
  for (int page = 0; page * TextsPerPage < PracticeTextCount; ++page) {
    QFile file(QDir(folder).filePath(practicePageFileName(page)));
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
      texts << QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  return texts;
}

namespace {
// A character the learner can hear: one with a code, either case.
bool sounds(QChar c) {
  const int code = c.toUpper().unicode();
  return c == u' ' || (MorseCodeTable::contains(code) && !MorseCodes[code].empty());
}
} // namespace

QStringList ListItems(const QString& text) {
  QStringList items;
  for (const QString& line : text.split(u'\n')) {
    QString heard = line.simplified();
    heard.removeIf([](QChar c) { return !sounds(c); });
    const QString item = heard.simplified();
    if (!item.isEmpty())
      items << item;
  }
  return items;
}

QStringList ReadListFile(const QString& path) {
  const QFileInfo info(path);
  QFile file(path);
  if (info.isDir() || !file.open(QIODevice::ReadOnly))
    raise(openFailedMessage(path));
  // Read up to the cap and no further: a device or a pipe has no size to check first.
  const QByteArray bytes = file.read(MaxListFileBytes + 1);
  if (file.error() != QFileDevice::NoError)
    raise(openFailedMessage(path));
  if (bytes.size() > MaxListFileBytes)
    raise(QStringLiteral("\"%1\" is too large for a list: at most %2 KB").arg(path).arg(MaxListFileBytes / 1024));
  const QStringList items = ListItems(QString::fromUtf8(bytes));
  if (items.isEmpty())
    raise(QStringLiteral("\"%1\" has no items: write one item a line").arg(path));
  return items;
}

} // namespace lerno
