#pragma once
// The "Statistics" window: per-character statistics, the confusions, the characters sent
// wrong and the progress over days, read from the learning record each time the window is
// shown; and the CSV export.
#include "record/RecordQueries.h"

#include <QMainWindow>
#include <functional>
#include <thread>

class QLabel;
class QPushButton;
class QTableWidget;
class ProgressOverDays;

namespace lerno {
class PracticeHost;
namespace record {
// The menu bar's "Statistics" line: opens the window, read from the record each time.
void installStatistics(PracticeHost& host);
} // namespace record
} // namespace lerno

// A main window of its own, so that a screen reader presents it as a window; it belongs to
// the trainer's main window and closes with it.
class StatisticsWindow : public QMainWindow {
  Q_OBJECT
public:
  using StoreSource = std::function<lerno::record::RecordStore*()>;
  StatisticsWindow(StoreSource store, std::function<QString()> order, std::function<std::int64_t()> wallClock,
                   QWidget* parent = nullptr);
  ~StatisticsWindow() override;

  // Reads the record again. The memory model's figures take every answer: they are worked
  // out on a thread of their own and shown when ready, so a big record opens at once.
  void refresh();
  // The memory model's columns and chart row show that they are being worked out meanwhile.
  bool memoryPending() const { return memoryPending_; }
  // Waits for the memory model's figures and shows them.
  void finishMemory();
  // Writes every answer to the file the learner chooses.
  void exportCsv();
  // Where the export goes; the program asks with a file dialog, tests answer themselves.
  std::function<QString()> chooseExportFile;

  QTableWidget* characterTable() const { return characters_; }
  QTableWidget* confusionTable() const { return confusions_; }
  QTableWidget* sendingTable() const { return sending_; }
  ProgressOverDays* progressChart() const { return progress_; }

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  void fill(const lerno::record::StatisticsData& figures);
  void startMemory(const QString& path, std::int64_t nowMs);
  void showMemory(int request, const std::optional<lerno::record::MemoryFigures>& memory);

  StoreSource store_;
  std::function<QString()> order_;
  std::function<std::int64_t()> wallClock_;
  QTableWidget* characters_ = nullptr;
  QTableWidget* confusions_ = nullptr;
  QTableWidget* sending_ = nullptr;
  ProgressOverDays* progress_ = nullptr;
  QLabel* summary_ = nullptr;
  QLabel* typingNote_ = nullptr; // which typing time the recognition times take away
  QPushButton* export_ = nullptr;
  lerno::record::StatisticsData figures_; // as shown
  std::thread memoryWorker_;
  int memoryRequest_ = 0; // figures of an earlier request are not shown
  bool memoryPending_ = false;
};
