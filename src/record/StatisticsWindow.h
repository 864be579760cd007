#pragma once
// The "Statistics" window: per-character statistics, the confusions and the progress over
// days, read from the learning record each time the window is shown; and the CSV export.
#include "record/RecordQueries.h"

#include <QMainWindow>
#include <functional>

class QLabel;
class QPushButton;
class QTableWidget;
class ProgressOverDays;

// A main window of its own, so that a screen reader presents it as a window; it belongs to
// the trainer's main window and closes with it.
class StatisticsWindow : public QMainWindow {
  Q_OBJECT
public:
  using StoreSource = std::function<lerno::record::RecordStore*()>;
  StatisticsWindow(StoreSource store, std::function<QString()> order, std::function<std::int64_t()> wallClock,
                   QWidget* parent = nullptr);

  // Reads the record again.
  void refresh();
  // Writes every answer to the file the learner chooses.
  void exportCsv();
  // Where the export goes; the program asks with a file dialog, tests answer themselves.
  std::function<QString()> chooseExportFile;

  QTableWidget* characterTable() const { return characters_; }
  QTableWidget* confusionTable() const { return confusions_; }
  ProgressOverDays* progressChart() const { return progress_; }

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void fill(const lerno::record::StatisticsData& figures);

  StoreSource store_;
  std::function<QString()> order_;
  std::function<std::int64_t()> wallClock_;
  QTableWidget* characters_ = nullptr;
  QTableWidget* confusions_ = nullptr;
  ProgressOverDays* progress_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* typingNote_ = nullptr; // which typing time the recognition times take away
  QPushButton* export_ = nullptr;
};
