#pragma once
// The small rules of sending the text box: what the progress line shows, which byte is
// played, and how the elapsed time reads.
#include <QString>
#include <cstdint>

namespace lerno {

constexpr int ProgressWidth = 62; // characters

// The last 62 characters sent (all of them while there are fewer).
QString progressTail(const QString& sentText);

// The byte handed to the sound engine for one character of the box: ASCII letters
// upper-cased, other Latin-1 characters as they are, anything else a byte that sounds nothing.
char playableByte(QChar c);

// A character of the text box as the document holds it: block and line separators read as
// line feeds, a no-break space as a space.
QChar plainTextChar(QChar c);

// "Time elapsed: 83.2500 seconds" for the milliseconds from start to end, counted in
// unsigned 32-bit so that a wrap of the tick counter between them does no harm.
QString elapsedTimeText(std::uint32_t startMs, std::uint32_t endMs, const QString& decimalPoint);

} // namespace lerno
