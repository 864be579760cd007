#pragma once
// The program's icon: the tall emblem centred on a square canvas, as title bars, task bars and
// icon themes expect an icon to be.
#include <QByteArray>
#include <QIcon>
#include <QImage>
#include <QString>

namespace lerno {

// The sizes, in pixels, of the icon theme's folders (hicolor) that desktops look in.
inline constexpr int IconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The picture of an SVG file centred, at its own proportions, on a transparent square.
QImage SquareIconImage(const QString& svgFile, int size);

// The same picture as an SVG document: the emblem's drawing on a square canvas.
QByteArray SquareIconSvg(const QByteArray& emblemSvg);

// The icon every window of the program shows, in every size of IconSizes.
QIcon AppIcon();

} // namespace lerno
