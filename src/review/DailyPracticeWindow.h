#pragma once
// Practice > "Daily Practice" (F6): one character at a time as the drill plays them, in the
// order the planner gives from each character's memory, answers recorded with source
// "review"; a summary window at the end. The session's rules are DailyRun's; this window
// plays, shows and forwards. Practice > "Calibrate Typing…" opens beside it.
#include "record/AnswerRecord.h"
#include "review/DailyPractice.h"
#include "review/DailyRun.h"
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
class LearningRecord;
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
  void pauseClicked(); // pauses, or resumes when paused
  void changeOrderClicked();
  void keyTyped(QChar key);
  void answerTimeUp();
  void showElapsed();
  void showProgress();
  void toneEnded(int id, std::uint32_t tick);
  void finished(int id);

  // A character's spoken name at SampleRate, played after each play of a character being
  // introduced or taught; empty (or unset) when there is no speech: the name is then only shown.
  std::function<std::vector<std::int16_t>(QChar character)> speakName;

  bool running() const { return run_ && run_->running(); }
  const DailyRun* run() const { return run_ ? &*run_ : nullptr; }
  // The order Daily Practice follows: "Varden" or "Koch".
  QString method() const;
  QTimer& answerTimer() { return answerTimer_; }
  QTimer& showTimer() { return showTimer_; }
  QTimer& progressTimer() { return progressTimer_; }
  NonBlockingPlayer& player() { return player_; }
  DailySummaryWindow* summaryWindow() const { return summary_; }
  std::optional<PlanItem> currentItem() const { return run_ ? run_->item() : std::nullopt; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void next();
  void ask(const PlanItem& item);
  void introduce(QChar character);
  void teach();
  void judge(std::optional<QChar> typed);
  void finish();
  void showSettings();
  void showKnown(std::optional<QChar> learning);
  void queueName(QChar character);
  QString order() const;
  QDate today() const;
  record::SessionRecord sessionRecord(const QString& method);
  int knownRating();

  PracticeHost& host_;
  record::LearningRecord& record_;
  NonBlockingPlayer player_;
  QTimer answerTimer_;
  QTimer showTimer_;
  QTimer progressTimer_;
  std::optional<DailyRun> run_;
  SessionPlanner planner_;
  int askedId_ = 0;
  int lastSoundId_ = 0; // of an introduction or a lesson
  std::optional<QString> lastMethod_; // of the last session in the record
  std::optional<std::int64_t> session_;
  QDate day_;
  std::vector<record::AnswerRecord> answers_;     // this session's
  std::vector<record::AnswerRecord> lastAnswers_; // the previous session's
  std::vector<QDate> practiceDays_;
  std::vector<Confusion> confusions_; // the record's, and this session's

  QSpinBox* minutes_ = nullptr;
  QCheckBox* harden_ = nullptr;
  QLabel* order_ = nullptr;
  QPushButton* changeOrder_ = nullptr;
  QLabel* speed_ = nullptr;
  QPushButton* start_ = nullptr;
  QPushButton* pause_ = nullptr;
  QLabel* character_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* status_ = nullptr;
  QLabel* progress_ = nullptr;
  QLabel* known_ = nullptr;
  QPointer<DailySummaryWindow> summary_;
};

// Adds Practice > "Daily Practice" (F6) and "Calibrate Typing…".
void installDailyPractice(PracticeHost& host);

} // namespace lerno::review
