/*
 * Converts lines to box text and back. BoxTextBuilder appends each line to the current block after
 * a line separator while the block stays within FoldLength; otherwise it starts a new block with
 * '\n'. Inside a line, characters the box would turn into a block break, and overlong runs, become
 * soft breaks recorded with their position. FromBoxText undoes this on the box's raw text, using
 * the sorted soft-break list to tell folds and replaced characters from real line ends.
 * ShiftSoftBreaks and FindSoftBreak keep and query that list through edits.
 */
#include "side/BoxText.h"

#include "side/TextLines.h"

#include <algorithm>

namespace lerno {
namespace {

// Characters a text box turns into a block break: the paragraph separator, the two markers
// its document keeps for frames, and the line endings. The line separator is kept with them,
// since in the box it ends a line.
bool breaksBlock(QChar c) {
  return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == u'\xFDD0' ||
         c == u'\xFDD1' || c == u'\r' || c == u'\n';
}

// Builds a box text line by line.
class BoxTextBuilder {
public:
  // An estimate: the characters plus one fold per FoldLength.
  explicit BoxTextBuilder(qsizetype characters) { box_.text.reserve(characters + characters / FoldLength + 1); }

  void addLine(QStringView line) {
    // The first line gets no separator before it.
    if (lines_++ > 0) {
      // For example, with 990 characters in the block, a 9-character line joins it (990 + 1 + 9 =
      // 1000) and a 10-character one starts a new block.
      if (box_.text.size() - blockStart_ + 1 + line.size() <= FoldLength) {
        box_.text += QChar::LineSeparator;
      } else {
        box_.text += u'\n';
        blockStart_ = box_.text.size();
      }
    }
    for (const QChar c : line) {
      if (breaksBlock(c)) {
        softBreak(c.unicode());
        continue;
      }
      // A fold never parts the two halves of a surrogate pair.
      const qsizetype length = box_.text.size() - blockStart_;
      // Once 1000 characters follow a blank, the fold comes before the next character; with no
      // blank, it comes at 1200.
      if (!c.isLowSurrogate() &&
          ((length >= FoldLength && box_.text.back() == u' ') || length >= FoldLength + FoldSlack))
        softBreak(0);
      box_.text += c;
    }
  }

  BoxText take() { return std::move(box_); }

private:
  void softBreak(char16_t standsFor) {
    // The position is that of the '\n', which the raw text holds as one U+2029 at the same index.
    box_.softBreaks.push_back({box_.text.size(), standsFor});
    box_.text += u'\n';
    blockStart_ = box_.text.size();
  }
  BoxText box_;
  qsizetype lines_ = 0;
  qsizetype blockStart_ = 0; // in box_.text
};

} // namespace

BoxText ToBoxText(const QStringList& lines) {
  // One extra character for each line's separator.
  qsizetype characters = lines.size();
  for (const QString& line : lines)
    characters += line.size();
  BoxTextBuilder builder(characters);
  for (const QString& line : lines)
    builder.addLine(line);
  return builder.take();
}

BoxText FileTextToBoxText(QStringView fileText) {
  BoxTextBuilder builder(fileText.size());
  ForEachLine(fileText, [&builder](QStringView line) { builder.addLine(line); });
  return builder.take();
}

QStringList FromBoxText(QStringView raw, const SoftBreaks& softBreaks) {
  QStringList lines;
  // Empty raw text gives no lines.
  if (raw.isEmpty())
    return lines;
  QString line;
  auto next = softBreaks.begin();
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar c = raw[i];
    if (c == QChar::LineSeparator) {
      lines << line;
      line.clear();
      continue;
    }
    if (c != QChar::ParagraphSeparator) {
      line += c;
      continue;
    }
    // The breaks are sorted and `next` only moves forward, so a single pass matches them. A fold
    // adds nothing; a replaced character is restored.
    while (next != softBreaks.end() && next->position < i)
      ++next;
    if (next != softBreaks.end() && next->position == i) {
      if (next->standsFor != 0)
        line += QChar(next->standsFor);
      continue;
    }
    // A U+2029 with no soft break is a real line end.
    lines << line;
    line.clear();
  }
  // The last line is always added, so raw text ending in a line end gives a trailing empty line.
  lines << line;
  return lines;
}

void ShiftSoftBreaks(SoftBreaks& softBreaks, qsizetype position, qsizetype removed, qsizetype added) {
  // With position 10, removed 2 and added 5, a break at 11 is erased, 12 becomes 15 and 9 stays.
  std::erase_if(softBreaks, [&](const SoftBreak& b) {
    return b.position >= position && b.position < position + removed;
  });
  for (SoftBreak& b : softBreaks)
    if (b.position >= position + removed)
      b.position += added - removed;
}

const SoftBreak* FindSoftBreak(const SoftBreaks& softBreaks, qsizetype position) {
  // The binary search relies on the list being sorted by position.
  const auto found = std::lower_bound(
      softBreaks.begin(), softBreaks.end(), position,
      [](const SoftBreak& b, qsizetype p) { return b.position < p; });
  return found != softBreaks.end() && found->position == position ? &*found : nullptr;
}

} // namespace lerno
