#pragma once
// Practice > "Calibrate Typing…": the window that measures the learner's typing latency
// (review/TypingCalibration.h) with plain beeps through the non-blocking player.
#include "record/AnswerRecord.h"
#include "review/TypingCalibration.h"
#include "sound/NonBlockingPlayer.h"

#include <QTimer>
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class TfrmSoundUnit;

namespace lerno::review {

class CalibrationWindow : public QDialog {
  Q_OBJECT
public:
  using Save = std::function<void(const record::CalibrationRecord&)>;
  CalibrationWindow(TfrmSoundUnit& sound, Save save, std::function<std::int64_t()> wallClock,
                    QWidget* parent = nullptr);

  // Handlers, called by the controls, the timers and the player (and by tests).
  void startClicked();
  void waitElapsed();
  void spacePressed();
  void beepSounded(int id, std::uint32_t toneEndTick);
  void noKeyElapsed();

  QTimer& waitTimer() { return wait_; }
  QTimer& noKeyTimer() { return noKey_; }
  NonBlockingPlayer& player() { return player_; }
  const TypingCalibration& calibration() const { return calibration_; }

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  void handle(TypingCalibration::Press press);
  void nextTrial();
  void showProgress();

  TfrmSoundUnit& sound_;
  Save save_;
  std::function<std::int64_t()> wallClock_;
  TypingCalibration calibration_;
  NonBlockingPlayer player_;
  QTimer wait_;
  QTimer noKey_; // a beep that went unanswered
  int beepId_ = 0;
  std::uint32_t beepAudibleMs_ = 0;
  QLabel* prompt_ = nullptr;
  QLabel* progress_ = nullptr;
  QPushButton* start_ = nullptr;
};

} // namespace lerno::review
