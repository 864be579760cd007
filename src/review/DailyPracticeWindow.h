#pragma once
// Practice > "Daily Practice" (F6): one character at a time as the drill plays them, in the
// order the planner gives from each character's memory, answers recorded with source
// "review"; a summary window at the end. Practice > "Calibrate Typing…" opens beside it.
#include "conditions/ConditionsMixer.h"
#include "record/AnswerRecord.h"
#include "review/DailyPractice.h"
#include "review/Planner.h"
#include "sound/NonBlockingPlayer.h"

#include <QPointer>
#include <QTimer>
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace lerno {
class PracticeHost;
}
namespace lerno::record {
class DrillRecorder;
}

namespace lerno::review {

class CalibrationWindow;

// The summary at the end of a session.
class DailySummaryWindow : public QDialog {
  Q_OBJECT
public:
  DailySummaryWindow(PracticeHost& host, QWidget* parent);
  void show(const DailySummary& summary);
  QTableWidget* reviewedTable() const { return table_; }
  QLabel* lines() const { return lines_; }

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  PracticeHost& host_;
  QLabel* lines_ = nullptr;
  QTableWidget* table_ = nullptr;
};

class DailyPracticeWindow : public QDialog {
  Q_OBJECT
public:
  explicit DailyPracticeWindow(PracticeHost& host);
  ~DailyPracticeWindow() override;

  // Handlers, called by the controls, the timers and the player (and by tests).
  void startClicked();
  void stopClicked();
  void keyTyped(QChar key);
  void answerTimeUp();
  void showElapsed();
  void toneEnded(int id, std::uint32_t tick);
  void finished(int id);

  // A character's spoken name at SampleRate, played after each play of a character being
  // introduced; empty (or unset) when there is no speech: the name is then only shown.
  std::function<std::vector<std::int16_t>(QChar character)> speakName;

  bool running() const { return state_ != State::Idle; }
  QTimer& answerTimer() { return answerTimer_; }
  QTimer& showTimer() { return showTimer_; }
  NonBlockingPlayer& player() { return player_; }
  DailySummaryWindow* summaryWindow() const { return summary_; }
  std::optional<PlanItem> currentItem() const { return item_; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  enum class State { Idle, Introducing, Playing, Answering, Showing };
  void next();
  void ask(const PlanItem& item);
  void introduce(QChar character);
  void judge(QChar typed, bool timedOut);
  void finish();
  void restoreConditions();
  QDate today() const;

  PracticeHost& host_;
  record::DrillRecorder& record_;
  NonBlockingPlayer player_;
  QTimer answerTimer_;
  QTimer showTimer_;
  State state_ = State::Idle;
  SessionPlanner planner_;
  std::optional<PlanItem> item_;
  int askedId_ = 0;
  int lastIntroId_ = 0;
  std::uint32_t heardTick_ = 0;
  std::uint32_t startTick_ = 0;
  std::optional<std::int64_t> session_;
  QDate day_;
  std::vector<record::AnswerRecord> answers_;     // this session's
  std::vector<record::AnswerRecord> lastAnswers_; // the previous session's
  std::vector<QDate> practiceDays_;
  std::optional<ConditionSettings> savedConditions_; // while one character is heard in noise

  QSpinBox* minutes_ = nullptr;
  QCheckBox* harden_ = nullptr;
  QPushButton* start_ = nullptr;
  QLabel* character_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* status_ = nullptr;
  QPointer<DailySummaryWindow> summary_;
};

// Adds Practice > "Daily Practice" (F6) and "Calibrate Typing…".
void installDailyPractice(PracticeHost& host);

} // namespace lerno::review
