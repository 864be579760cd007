/*
 * Parses numbers and changes case under the program's own rules, reporting bad input by throwing
 * the program's error messages through raise instead of returning a failure flag.
 */
#include "platform/Convert.h"

#include "platform/Errors.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace lerno {
namespace {
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
} // namespace

int StrToInt(const QString& text) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && isBlank(text[i]))
    ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  // Nothing left after the blanks and the sign, as in "" or " -", is an error.
  if (i == n)
    raise(invalidIntegerMessage(text));
  std::int64_t value = 0;
  for (; i < n; ++i) {
    if (!isDigit(text[i]))
      raise(invalidIntegerMessage(text));
    value = value * 10 + (text[i].unicode() - u'0');
    // Checking after each digit keeps the 64-bit value from overflowing on long input. The bound
    // is one past INT_MAX so that "-2147483648" survives until the sign is applied, while
    // "2147483648" is caught below.
    if (value > std::int64_t{std::numeric_limits<int>::max()} + 1)
      raise(invalidIntegerMessage(text));
  }
  if (negative)
    value = -value;
  if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
    raise(invalidIntegerMessage(text));
  return static_cast<int>(value);
}

double StrToFloat(const QString& text) {
  QString s = text.trimmed();
  const QString separator = QLocale().decimalPoint();
  // In a locale with a decimal comma, "1,5" becomes "1.5" before the check, and the C locale then
  // parses it whatever the user's locale is.
  if (separator != QStringLiteral("."))
    s.replace(separator, QStringLiteral("."));
  // Only plain decimal notation: no hex, no "inf" or "nan".
  for (QChar c : s) {
    // Letters other than e and E are refused, so "inf", "nan" and "0x10" fail here.
    if (!(isDigit(c) || c == u'.' || c == u'+' || c == u'-' || c == u'e' || c == u'E'))
      raise(invalidFloatMessage(text));
  }
  bool ok = false;
  const double value = QLocale::c().toDouble(s, &ok);
  if (!ok)
    raise(invalidFloatMessage(text));
  return value;
}

std::int64_t RoundHalfEven(double x) {
  // Exact without touching the rounding mode (switching it costs more than the rest): a half
  // goes to the even neighbour, everything else to the nearest.
  const double r = std::round(x);
  // Worked through: 2.5 gives 2*round(1.25) = 2, and -3.5 gives 2*round(-1.75) = -4. 2.4 is not a
  // half and returns r.
  if (std::abs(x - std::trunc(x)) == 0.5)
    return static_cast<std::int64_t>(2 * std::round(x / 2));
  return static_cast<std::int64_t>(r);
}

char UpCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
char LowCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
QChar UpCase(QChar c) { return (c >= u'a' && c <= u'z') ? QChar(c.unicode() - u'a' + u'A') : c; }
QChar LowCase(QChar c) { return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() - u'A' + u'a') : c; }
QString UpCase(const QString& text) {
  QString result = text;
  for (QChar& c : result)
    c = UpCase(c);
  return result;
}

} // namespace lerno
