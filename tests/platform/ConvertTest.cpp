/*
 * Tests the text-to-number conversions, which throw AppError with a fixed message on bad input,
 * along with the rounding and ASCII case helpers.
 */
#include "platform/Convert.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace lerno {
namespace {

// Returns the message of the AppError that f throws, or an empty string when it throws none.
QString errorOf(void (*f)(const QString&), const QString& text) {
  try {
    f(text);
  } catch (const AppError& e) {
    return e.message();
  }
  return QString();
}

TEST(StrToInt, AcceptsSignsAndLeadingBlanksOnly) {
  // The ends of the 32-bit range; the lowest is written as -2147483647 - 1 because 2147483648
  // alone does not fit in an int.
  const std::pair<const char*, int> good[] = {{"12", 12},   {"-5", -5},       {"+7", 7},
                                              {"  40", 40}, {"0040", 40},     {"2147483647", 2147483647},
                                              {"-2147483648", -2147483647 - 1}};
  for (const auto& [text, value] : good)
    EXPECT_EQ(StrToInt(QLatin1String(text)), value) << text;
  // Trailing blanks, fractions, a bare sign and values one past the range or far beyond are all
  // rejected.
  for (const char* bad : {"", " ", "abc", "12 ", "1.5", "-", "12a", "2147483648", "99999999999"}) {
    const QString text = QLatin1String(bad);
    EXPECT_EQ(errorOf([](const QString& t) { StrToInt(t); }, text),
              QStringLiteral("\"%1\" is an invalid integer").arg(text))
        << bad;
  }
}

TEST(StrToFloat, DecimalNumbersOnly) {
  EXPECT_EQ(StrToFloat(QStringLiteral("5")), 5.0);
  EXPECT_EQ(StrToFloat(QStringLiteral(" 2.5 ")), 2.5);
  EXPECT_EQ(StrToFloat(QStringLiteral("-1e2")), -100.0);
  // Hex, inf and nan are refused, though strtod would accept them.
  for (const char* bad : {"", "abc", "0x10", "inf", "nan", "1,5.2"}) {
    const QString text = QLatin1String(bad);
    EXPECT_EQ(errorOf([](const QString& t) { StrToFloat(t); }, text),
              QStringLiteral("\"%1\" is an invalid float").arg(text))
        << bad;
  }
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
  // Only exact halves go to the even side: 18.75 and 3.125 are not halves and round to nearest,
  // and the double just below 0.5 must give 0.
  const std::pair<double, std::int64_t> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {18.75, 19},
                                                   {3.125, 3}, {0.5, 0}, {1.5, 2}, {2.4999, 2},
                                                   {-3.5, -4}, {-0.5, 0}, {0.49999999999999994, 0}};
  for (const auto& [x, r] : cases)
    EXPECT_EQ(RoundHalfEven(x), r) << x;
}

TEST(CaseConversion, OnlyAsciiLettersChange) {
  EXPECT_EQ(UpCase(QStringLiteral("az,.?/09é[")), QStringLiteral("AZ,.?/09é["));
  EXPECT_EQ(UpCase('q'), 'Q');
  EXPECT_EQ(UpCase('['), '[');
  EXPECT_EQ(LowCase('Q'), 'q');
  EXPECT_EQ(LowCase('7'), '7');
  EXPECT_EQ(LowCase(QChar(u'É')), QChar(u'É'));
}

} // namespace
} // namespace lerno
