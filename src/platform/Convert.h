#pragma once
// Text to number and case conversions with the program's own rules and messages.
#include <QString>
#include <cstdint>

namespace lerno {

// Decimal, optional sign, leading blanks allowed, nothing after the digits, 32-bit range.
// Anything else throws "<text>" is an invalid integer.
int StrToInt(const QString& text);
// Decimal number with optional sign, fraction and exponent, leading and trailing blanks
// allowed; a full stop or the locale's separator as decimal point. Otherwise throws
// "<text>" is an invalid float.
double StrToFloat(const QString& text);

// Nearest whole number, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
std::int64_t RoundHalfEven(double x);

// Case changes of the ASCII letters only; every other character is returned unchanged.
char UpCase(char c);
char LowCase(char c);
QChar UpCase(QChar c);
QChar LowCase(QChar c);
QString UpCase(const QString& text);

} // namespace lerno
