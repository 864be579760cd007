// Build tool: writes the manual page from its template, with the option list that "--help"
// is written from. Usage: lerno-manpage TEMPLATE OUTPUT
#include "platform/CommandOptions.h"

#include <QFile>
#include <cstdio>

int main(int argc, char* argv[]) {
  if (argc != 3) {
    std::fputs("usage: lerno-manpage TEMPLATE OUTPUT\n", stderr);
    return 2;
  }
  QFile in(QString::fromLocal8Bit(argv[1]));
  if (!in.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "lerno-manpage: cannot read %s\n", argv[1]);
    return 1;
  }
  QString page = QString::fromUtf8(in.readAll());
  const QString marker = QStringLiteral(".\\\" option list\n");
  if (!page.contains(marker)) {
    std::fprintf(stderr, "lerno-manpage: %s has no option list marker\n", argv[1]);
    return 1;
  }
  page.replace(marker, lerno::OptionsManPage());
  QFile out(QString::fromLocal8Bit(argv[2]));
  if (!out.open(QIODevice::WriteOnly) || out.write(page.toUtf8()) < 0 || !out.flush()) {
    std::fprintf(stderr, "lerno-manpage: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
