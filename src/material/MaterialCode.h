#pragma once
// What practice material can send: the characters a listener knows by their Morse code.
// The letters, digits and the marks , - . / + = ? as the code table sends them; the marks
// the table gives operating signals to (! # $ % & * @ in the main window) are no characters
// a listener could write down, so material does not send them as such. Beyond the table,
// the characters with a code in wide use (Ä, É, Ñ, the apostrophe, brackets, ...), for
// material only: the text sender keeps its table.
#include <QChar>
#include <QString>
#include <optional>
#include <string_view>

namespace lerno {

// The dot-dash pattern material sends for `c` (either case), " " for a blank; none for a
// character it cannot send.
std::optional<std::string_view> MaterialPattern(QChar c);

// `c` as material sends and scores it: upper case, one character for one (ß stays ß).
inline QChar MaterialUpper(QChar c) {
  return c.toUpper();
}

} // namespace lerno
