#pragma once
// The about box: the program's title and version.
#include <QDialog>
#include <QSvgRenderer>

class QLabel;
class QPushButton;

// A picture drawn from an SVG resource, stretched to fill its box.
class SvgPicture : public QWidget {
  Q_OBJECT
public:
  SvgPicture(const QString& resource, QWidget* parent);
  bool isValid() const { return renderer_.isValid(); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QSvgRenderer renderer_;
};

class TfrmAbout : public QDialog {
  Q_OBJECT
public:
  explicit TfrmAbout(QWidget* parent);

  static constexpr int DesignedClientWidth = 464;
  static constexpr int DesignedClientHeight = 290;

  SvgPicture* Image1 = nullptr;
  SvgPicture* Image2 = nullptr;
  QLabel* ProductName = nullptr;
  QLabel* Version = nullptr;
  QPushButton* Button1 = nullptr; // "OK"

  void Button1Click();
  void setVisible(bool visible) override;

protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
