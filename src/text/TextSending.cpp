/*
 * Small helpers for sending the text box: the last characters sent for the progress line, a byte
 * or plain character for each box character, and the elapsed-time text from two millisecond ticks.
 */
#include "text/TextSending.h"

#include "platform/Convert.h"

namespace lerno {

QString progressTail(const QString& sentText) { return sentText.right(ProgressWidth); }

char playableByte(QChar c) {
  if (c.unicode() > 0xFF)
    return 0;
  return UpCase(static_cast<char>(c.unicode()));
}

QChar plainTextChar(QChar c) {
  switch (c.unicode()) {
  case QChar::ParagraphSeparator:
  case QChar::LineSeparator:
    return QLatin1Char('\n');
  case QChar::Nbsp:
    return QLatin1Char(' ');
  default:
    return c;
  }
}

QString elapsedTimeText(std::uint32_t startMs, std::uint32_t endMs, const QString& decimalPoint) {
  // Unsigned subtraction keeps a tick wrap harmless: start 4294967000 and end 704 give 1000, shown
  // as 1.0000 when the point is ".".
  const std::uint32_t elapsed = endMs - startMs; // milliseconds
  // Whole milliseconds give the four decimals exactly: the last one is always 0.
  return QStringLiteral("Time elapsed: ") + QString::number(elapsed / 1000) + decimalPoint +
         QStringLiteral("%1").arg(elapsed % 1000, 3, 10, QLatin1Char('0')) +
         QStringLiteral("0 seconds");
}

} // namespace lerno
