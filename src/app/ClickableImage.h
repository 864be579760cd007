#pragma once
// A picture that reports clicks: the emblem in the top right corner ends the program.
#include <QLabel>

class ClickableImage : public QLabel {
  Q_OBJECT
public:
  ClickableImage(const QString& svgResource, QWidget* parent);

Q_SIGNALS:
  void clicked();

protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void render();
  QString resource_;
};
