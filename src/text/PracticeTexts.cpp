/*
 * Converts practice text numbers into page and line addresses, gives the number to show next, and
 * names the page files.
 */
#include "text/PracticeTexts.h"

namespace lerno {

std::optional<PracticeTextAddress> practiceTextAddress(int n) {
  if (n < 1 || n > PracticeTextCount)
    return std::nullopt;
  const int page = (n - 1) / TextsPerPage;
  return PracticeTextAddress{page, n - TextsPerPage * page};
}

int nextPracticeTextNumber(int n) { return n < 949 ? n + 1 : 1; }

QString practicePageFileName(int page) { return QStringLiteral("P") + QString::number(page); }

bool isFastModeWord(const QString& boxText) { return boxText == QLatin1String("qz"); }

} // namespace lerno
