/*
 * Builds the about box at fixed pixel positions: two SVG pictures, the product name, the version
 * and an OK button. Showing it places it on the main window. The OK button closes it, and Esc
 * clicks that button so that both go the same guarded way.
 */
#include "side/About.h"

#include "app/KeepOnScreen.h"
#include "platform/Errors.h"

#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QPainter>

// Resources of a static library must be registered by hand, outside any namespace.
static void initSideResources() { Q_INIT_RESOURCE(side); }

namespace {

// Pixel sizes, not points, so the text fits the fixed pixel geometry below.
QFont arial(int pixelSize, bool bold) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  return font;
}

template <class W>
W* place(W* widget, const char* objectName, int left, int top, int width, int height) {
  widget->setObjectName(QLatin1String(objectName));
  widget->setGeometry(left, top, width, height);
  return widget;
}

} // namespace

SvgPicture::SvgPicture(const QString& resource, QWidget* parent)
    : QWidget(parent), renderer_(resource) {}

void SvgPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // Drawn over the whole widget, so the picture stretches to the box without keeping its aspect
  // ratio.
  renderer_.render(&painter, QRectF(rect()));
}

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent) {
  // The resources must be registered before the pictures below load them.
  initSideResources();
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About this version of Lerno Morse"));
  setFixedSize(DesignedClientWidth, DesignedClientHeight);

  Image1 = place(new SvgPicture(QStringLiteral(":/side/key.svg"), this), "Image1", 33, 21, 83, 90);
  Image1->setAccessibleName(QStringLiteral("Morse key"));
  Image2 = place(new SvgPicture(QStringLiteral(":/side/headphones.svg"), this), "Image2", 348, 21, 80, 90);
  Image2->setAccessibleName(QStringLiteral("Headphones"));

  ProductName = place(new QLabel(QStringLiteral("Lerno Morse"), this), "ProductName", 150, 32, 155, 16);
  ProductName->setFont(arial(13, true));
  ProductName->setAlignment(Qt::AlignCenter);

  // The version and release month come from macros defined outside these files.
  Version = place(new QLabel(QStringLiteral("Version %1, %2")
                                 .arg(QStringLiteral(LERNO_VERSION), QStringLiteral(LERNO_RELEASE_MONTH)),
                             this),
                  "Version", 155, 80, 133, 14);
  Version->setFont(arial(11, false));
  Version->setAlignment(Qt::AlignCenter);
  // Where Arial is missing, a wider stand-in font would clip the text: widen the label
  // about its designed centre instead.
  for (QLabel* label : {ProductName, Version}) {
    // Four pixels of margin. For example, the name label at left 150 and width 155 has centre x
    // 227; if it needs 160, it becomes left 147 and width 160.
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + 4;
    if (needed > label->width())
      label->setGeometry(label->geometry().center().x() - needed / 2, label->y(), needed, label->height());
  }

  Button1 = place(new QPushButton(QStringLiteral("OK"), this), "Button1", 184, 232, 96, 33);
  Button1->setAccessibleName(QStringLiteral("OK"));
  connect(Button1, &QPushButton::clicked, this, [this] { lerno::guarded([this] { Button1Click(); }); });
}

void TfrmAbout::Button1Click() { close(); }

// Centred on the main window, which starts centred on the screen.
void TfrmAbout::setVisible(bool visible) {
  // The box is placed only when going from hidden to shown, so a repeated show does not move it.
  if (visible && !isVisible())
    lerno::PlaceNearMainWindow(this, lerno::Placement::Centred);
  QDialog::setVisible(visible);
}

void TfrmAbout::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Focus goes to OK each time the box opens.
  Button1->setFocus();
}

// Esc presses "OK".
void TfrmAbout::keyPressEvent(QKeyEvent* event) {
  // Esc with a modifier goes on to QDialog.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    Button1->click();
    return;
  }
  QDialog::keyPressEvent(event);
}
