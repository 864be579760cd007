// Writes the program's icon into an icon theme's folder layout:
//   render-icons EMBLEM.svg OUTDIR NAME
// gives OUTDIR/<N>x<N>/apps/NAME.png for every size desktops look for, and
// OUTDIR/scalable/apps/NAME.svg.
#include "app/AppIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <cstdio>

namespace {

// The file's folder is created first. Success is reported only when every byte is written, so a
// short write counts as a failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
         file.write(bytes) == bytes.size();
}

} // namespace

// Exits with 2 on wrong usage, with 1 on any read or write failure, and with 0 once the scalable
// icon and every PNG size are written. It stops at the first size that fails, and the files
// already written stay on disk.
int main(int argc, char* argv[]) {
  // QCoreApplication::arguments reads from this object, so it has to exist before the arguments
  // are read.
  QGuiApplication application(argc, argv);
  const QStringList arguments = QCoreApplication::arguments();
  if (arguments.size() != 4) {
    std::fputs("usage: render-icons EMBLEM.svg OUTDIR NAME\n", stderr);
    return 2;
  }
  const QString& emblem = arguments[1];
  const QString& out = arguments[2];
  const QString& name = arguments[3];
  QFile source(emblem);
  if (!source.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "render-icons: cannot read %s\n", qPrintable(emblem));
    return 1;
  }
  // An empty result means no svg tag with a viewBox, or no closing tag, was found. It is refused
  // with the same message as a failed write.
  const QByteArray svg = lerno::SquareIconSvg(source.readAll());
  if (svg.isEmpty() || !writeFile(QStringLiteral("%1/scalable/apps/%2.svg").arg(out, name), svg)) {
    std::fprintf(stderr, "render-icons: cannot write the scalable icon from %s\n", qPrintable(emblem));
    return 1;
  }
  for (const int size : lerno::IconSizes) {
    const QString path = QStringLiteral("%1/%2x%2/apps/%3.png").arg(out).arg(size).arg(name);
    // The PNGs are rendered from the emblem file itself, not from the square SVG written above.
    if (!QDir().mkpath(QFileInfo(path).path()) || !lerno::SquareIconImage(emblem, size).save(path)) {
      std::fprintf(stderr, "render-icons: cannot write %s\n", qPrintable(path));
      return 1;
    }
  }
  return 0;
}
