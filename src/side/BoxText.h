#pragma once
// Lines of text as a multi-line text box holds them. The box lays out a whole block at once,
// which takes minutes for a line of a million characters, so long lines are folded into
// blocks of a readable length. Each block costs the box far more than a character, so short
// lines share a block, parted by line separators (U+2028), which the box shows as line breaks
// and reads back as such. A box's document also cannot keep a few characters inside a line:
// it makes a block break of them. Folds and those breaks are soft: remembered by their place,
// they are undone when the lines are read back, and the sender skips them.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

namespace lerno {

// A block break of the box that is no line break of the text.
struct SoftBreak {
  qsizetype position = 0; // of the break in the box's text
  char16_t standsFor = 0; // the character the box could not hold; 0 for a fold
  bool operator==(const SoftBreak&) const = default;
};
using SoftBreaks = std::vector<SoftBreak>; // by position

// A line is folded after a blank once its block holds this many characters, and at the
// latest FoldLength + FoldSlack characters in, so that words stay whole where they can. A line
// joins the block before it while the block stays within FoldLength characters.
inline constexpr qsizetype FoldLength = 1000; // characters
inline constexpr qsizetype FoldSlack = 200;   // characters

struct BoxText {
  QString text; // blocks separated by '\n', lines within a block by U+2028
  SoftBreaks softBreaks;
};

// The text for the box from lines.
BoxText ToBoxText(const QStringList& lines);
// The same from a file's whole text, whatever its line endings, without a copy of each line.
BoxText FileTextToBoxText(QStringView fileText);

// The lines back from the box's raw text, whose blocks are separated by U+2029. No text
// gives no lines: a box cannot tell them from one empty line.
QStringList FromBoxText(QStringView raw, const SoftBreaks& softBreaks);

// Keeps the soft breaks in place through an edit of the box: `removed` characters at
// `position` replaced by `added` ones. A soft break that was removed is gone.
void ShiftSoftBreaks(SoftBreaks& softBreaks, qsizetype position, qsizetype removed, qsizetype added);

// The soft break at a position of the box's text, or nothing.
const SoftBreak* FindSoftBreak(const SoftBreaks& softBreaks, qsizetype position);

} // namespace lerno
