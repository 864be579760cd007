#include "text/PracticeTexts.h"

#include <QStringDecoder>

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

QString textFromFileBytes(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8); // drops an initial byte-order mark
  QString text = decoder(bytes);
  if (text.contains(QLatin1Char('\r'))) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  }
  if (text.endsWith(QLatin1Char('\n')))
    text.chop(1);
  return text;
}

QStringList linesOf(const QString& text) {
  if (text.isEmpty())
    return {};
  return text.split(QLatin1Char('\n'));
}

} // namespace lerno
