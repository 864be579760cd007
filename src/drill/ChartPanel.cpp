// The progress chart's redraw, and the chart-panel rule: showing or hiding the chart panel
// lengthens or shortens the window by the panel's height, keeping its top edge.
#include "app/KeepOnScreen.h"
#include "app/TesterNew.h"
#include "drill/ProgressChart.h"
#include "platform/Convert.h"

#include <QFrame>

void TfrmTester::ShowHistogram() {
  Chart1->clear();
  for (int i = 1; i <= 40; ++i) {
    const QString name(lerno::UpCase(CharOrder.at(i - 1)));
    // The bars go unlabelled during a drill, so the learner cannot read the answers off
    // the chart; a screen reader still names each bar's character.
    Chart1->addBar(ErrorWeight[static_cast<std::size_t>(i)], DrillActive ? QString() : name, name);
  }
}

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
  lerno::KeepOnScreen(this); // the longer window may reach past the bottom of the screen
}
