/*
 * Turns texts into practice items: sentences from the practice pages, and the items of a learner's
 * list. ReadPracticeTexts reads each page as Latin-1 lines for SentencesOf to split. ReadListFile
 * checks the file's size, encoding and NUL bytes, then gives the decoded text to ReadListItems.
 * ReadListItems drops unsendable characters and overlong lines and names them in `leftOut`.
 */
#include "material/TextItems.h"

#include "platform/Errors.h"
#include "material/MaterialCode.h"
#include "text/PracticeTexts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace lerno {

QStringList SentencesOf(const QStringList& texts) {
  // After a full stop, question or exclamation mark and a space; "3.45" stays whole.
  static const QRegularExpression end(QStringLiteral("(?<=[.?!])\\s+|\\s+=\\s+"));
  QStringList sentences;
  for (const QString& text : texts) {
    for (const QString& part : text.split(end, Qt::SkipEmptyParts)) {
      const QString sentence = part.simplified();
      // Spaces give the word count, which is exact because simplified() leaves single spaces.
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
  // Stops at the first page whose first text index reaches PracticeTextCount.
  for (int page = 0; page * TextsPerPage < PracticeTextCount; ++page) {
    QFile file(QDir(folder).filePath(practicePageFileName(page)));
    // A missing or unreadable page adds no texts and raises nothing.
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
      texts << QString::fromLatin1(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  return texts;
}

namespace {

// How a left-out character is named: itself, or its code point where it would not show.
QString shown(char32_t c) {
  const QString text = QString::fromUcs4(&c, 1);
  // Other characters are named by code point in upper-case hex with at least four digits: a tab
  // shows as "U+0009".
  return QChar::isPrint(c) ? text : QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

// The first few of a list, and how many more.
QString firstFew(const QStringList& all) {
  constexpr int Shown = 10;
  QString text = all.mid(0, Shown).join(QStringLiteral(", "));
  // With 13 entries: the first 10, then " and 3 more".
  if (all.size() > Shown)
    text += QStringLiteral(" and %1 more").arg(all.size() - Shown);
  return text;
}

} // namespace

ListItems ReadListItems(const QString& text) {
  ListItems list;
  QStringList longLines;
  QList<char32_t> unsendable;
  const QStringList lines = text.split(u'\n');
  for (qsizetype number = 0; number < lines.size(); ++number) {
    QString item;
    for (const char32_t c : lines[number].toUcs4()) {
      // Every character material sends, and every blank, is one UTF-16 unit.
      const QChar single = c < 0x10000 ? QChar(char16_t(c)) : QChar();
      // Blanks are kept here for simplified() to tidy; each unsendable code point is recorded
      // once.
      if (!single.isNull() && (single.isSpace() || MaterialPattern(single)))
        item += single;
      else if (!unsendable.contains(c))
        unsendable.push_back(c);
    }
    item = item.simplified();
    // The length is measured after trimming, and reported lines are numbered from 1.
    if (item.size() > MaxListItemLength)
      longLines << QString::number(number + 1);
    else if (!item.isEmpty())
      list.items << item;
  }
  QStringList said;
  if (!longLines.isEmpty())
    said << QStringLiteral("%1 %2 %3 left out: an item can have at most %4 characters.")
                .arg(longLines.size() == 1 ? QStringLiteral("Line") : QStringLiteral("Lines"), firstFew(longLines),
                     longLines.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"))
                .arg(MaxListItemLength);
  if (!unsendable.isEmpty()) {
    QStringList names;
    for (const char32_t c : unsendable)
      names << shown(c);
    said << QStringLiteral("Characters without a Morse code were left out: %1.").arg(firstFew(names));
  }
  list.leftOut = said.join(QLatin1Char(' '));
  return list;
}

ListItems ReadListFile(const QString& path) {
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
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(bytes);
  // The separate NUL check is needed because UTF-8 decoding accepts NUL bytes.
  if (utf8.hasError() || bytes.contains('\0'))
    raise(QStringLiteral("\"%1\" is not a text file: write one item a line, in UTF-8").arg(path));
  ListItems list = ReadListItems(text);
  // The message is raised with what was left out, since that can explain why no item remained.
  if (list.items.isEmpty())
    raise(QStringLiteral("\"%1\" has no items: write one item a line").arg(path) +
          (list.leftOut.isEmpty() ? QString() : QStringLiteral(". ") + list.leftOut));
  return list;
}

} // namespace lerno
