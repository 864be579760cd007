// The chart-panel rule: showing or hiding the chart panel lengthens or shortens the window
// by the panel's height, keeping its top edge.
#include "app/TesterNew.h"

#include <QFrame>

void TfrmTester::HideChartPanel() {
  if (!Panel2->isVisibleTo(this))
    return;
  resize(width(), height() - Panel2->height());
  Panel2->hide();
}

void TfrmTester::ShowChartPanel() {
  if (Panel2->isVisibleTo(this))
    return;
  resize(width(), height() + Panel2->height());
  Panel2->show();
}
