#include "side/BoxText.h"

#include <algorithm>

namespace lerno {
namespace {

// Characters a text box turns into a block break: the paragraph separator and the two
// markers its document keeps for frames.
bool breaksBlock(QChar c) {
  return c == QChar::ParagraphSeparator || c == u'\xFDD0' || c == u'\xFDD1';
}

} // namespace

BoxText ToBoxText(const QStringList& lines) {
  BoxText box;
  qsizetype total = lines.size();
  for (const QString& line : lines)
    total += line.size();
  box.text.reserve(total + total / FoldLength);
  const auto softBreak = [&box](char16_t standsFor) {
    box.softBreaks.push_back({box.text.size(), standsFor});
    box.text += u'\n';
  };
  for (qsizetype n = 0; n < lines.size(); ++n) {
    if (n > 0)
      box.text += u'\n';
    qsizetype blockStart = box.text.size();
    for (const QChar c : lines[n]) {
      if (breaksBlock(c)) {
        softBreak(c.unicode());
        blockStart = box.text.size();
        continue;
      }
      // A fold never parts the two halves of a surrogate pair.
      const qsizetype length = box.text.size() - blockStart;
      if (!c.isLowSurrogate() && ((length >= FoldLength && box.text.back() == u' ') ||
                                  length >= FoldLength + FoldSlack)) {
        softBreak(0);
        blockStart = box.text.size();
      }
      box.text += c;
    }
  }
  return box;
}

QStringList FromBoxText(QStringView raw, const SoftBreaks& softBreaks) {
  QStringList lines;
  if (raw.isEmpty())
    return lines;
  QString line;
  auto next = softBreaks.begin();
  for (qsizetype i = 0; i < raw.size(); ++i) {
    const QChar c = raw[i];
    if (c != QChar::ParagraphSeparator) {
      line += c;
      continue;
    }
    while (next != softBreaks.end() && next->position < i)
      ++next;
    if (next != softBreaks.end() && next->position == i) {
      if (next->standsFor != 0)
        line += QChar(next->standsFor);
      continue;
    }
    lines << line;
    line.clear();
  }
  lines << line;
  return lines;
}

void ShiftSoftBreaks(SoftBreaks& softBreaks, qsizetype position, qsizetype removed, qsizetype added) {
  std::erase_if(softBreaks, [&](const SoftBreak& b) {
    return b.position >= position && b.position < position + removed;
  });
  for (SoftBreak& b : softBreaks)
    if (b.position >= position + removed)
      b.position += added - removed;
}

const SoftBreak* FindSoftBreak(const SoftBreaks& softBreaks, qsizetype position) {
  const auto found = std::lower_bound(
      softBreaks.begin(), softBreaks.end(), position,
      [](const SoftBreak& b, qsizetype p) { return b.position < p; });
  return found != softBreaks.end() && found->position == position ? &*found : nullptr;
}

} // namespace lerno
