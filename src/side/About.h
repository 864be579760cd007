#pragma once
// The about box: the program's title and version.
#include <QDialog>

class TfrmAbout : public QDialog {
  Q_OBJECT
public:
  explicit TfrmAbout(QWidget* parent);
};
