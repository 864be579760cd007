/*
 * Runs the typing-latency calibration: Start begins a TypingCalibration, then each trial waits a
 * random delay on `wait_`, queues a beep on the non-blocking player, and on the player's
 * `toneEnded` starts `noKey_` for whatever is left of the answer window. Space presses and that
 * timer's expiry go to the calibration, and the Press it returns decides the next step in
 * `handle()`. When the calibration is finished, the median is saved through `save_` and Start is
 * offered again. Hiding the window stops the timers and the player and drops an unfinished
 * calibration.
 */
#include "review/CalibrationWindow.h"

#include "platform/Clock.h"
#include "platform/Errors.h"
#include "platform/Random.h"
#include "sound/AudioFormat.h"
#include "sound/SoundUnit.h"
#include "sound/ToneSynth.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace lerno::review {

CalibrationWindow::CalibrationWindow(TfrmSoundUnit& sound, Save save, std::function<std::int64_t()> wallClock,
                                     QWidget* parent)
    : QDialog(parent, Qt::Window), sound_(sound), save_(std::move(save)), wallClock_(std::move(wallClock)),
      player_(sound) {
  setObjectName(QStringLiteral("CalibrationWindow"));
  setWindowTitle(QStringLiteral("Calibrate Typing"));
  setFocusPolicy(Qt::StrongFocus);
  prompt_ = new QLabel(QStringLiteral("Press Space as fast as you can each time you hear a beep.\n"
                                      "Press Start when you are ready."),
                       this);
  prompt_->setObjectName(QStringLiteral("CalibrationPrompt"));
  prompt_->setWordWrap(true);
  progress_ = new QLabel(this);
  progress_->setObjectName(QStringLiteral("CalibrationProgress"));
  start_ = new QPushButton(QStringLiteral("&Start"), this);
  start_->setObjectName(QStringLiteral("CalibrationStart"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addWidget(progress_);
  layout->addWidget(start_);
  resize(420, 160);

  wait_.setSingleShot(true);
  noKey_.setSingleShot(true);
  connect(&wait_, &QTimer::timeout, this, [this] { guarded([this] { waitElapsed(); }); });
  connect(&noKey_, &QTimer::timeout, this, [this] { guarded([this] { noKeyElapsed(); }); });
  connect(start_, &QPushButton::clicked, this, [this] { guarded([this] { startClicked(); }); });
  connect(&player_, &NonBlockingPlayer::toneEnded, this,
          [this](int id, std::uint32_t tick) { guarded([this, id, tick] { beepSounded(id, tick); }); });
}

void CalibrationWindow::startClicked() {
  calibration_.start();
  // Disabled, the button cannot take the Space meant for the beep.
  start_->setEnabled(false);
  setFocus();
  showProgress();
  nextTrial();
}

void CalibrationWindow::nextTrial() {
  // Each trial gets a fresh random wait. The timer is single-shot, so only one beep is pending at
  // a time.
  wait_.start(static_cast<int>(TypingCalibration::waitMs(RandomDraw())));
}

void CalibrationWindow::waitElapsed() {
  // Does nothing unless the calibration is in its waiting-for-beep state, so a late timeout cannot
  // queue a beep into a trial that has moved on.
  if (!calibration_.waitingForBeep())
    return;
  // The beep is rendered here only to find where its sound really ends. `AudibleEnd` gives a
  // sample index, and ×1000/SampleRate turns it into ms: for example, 2400 samples at 48000 Hz
  // give 50 ms.
  const auto samples = sound_.renderBeep(CalibrationBeepMs);
  beepAudibleMs_ = static_cast<std::uint32_t>(AudibleEnd(samples) * 1000 / SampleRate);
  beepId_ = player_.queueBeep(CalibrationBeepMs);
  calibration_.beepQueued();
}

void CalibrationWindow::beepSounded(int id, std::uint32_t toneEndTick) {
  // Tones that are not this trial's beep are ignored.
  if (id != beepId_)
    return;
  // Timed from the start of the beep: that is when there is something to answer.
  const std::uint32_t onset = toneEndTick - beepAudibleMs_;
  const std::uint32_t since = clock().tickMs() - onset; // the tick wraps; the difference does not
  // `noKey_` runs only for what is left of MaxTypingLatencyMs since the onset. If that window has
  // already passed, the timer starts at 0 and fires at once as a miss.
  noKey_.start(static_cast<int>(since < MaxTypingLatencyMs ? MaxTypingLatencyMs - since : 0));
  handle(calibration_.beepHeard(onset));
}

void CalibrationWindow::noKeyElapsed() {
  handle(calibration_.noKey());
}

void CalibrationWindow::spacePressed() {
  handle(calibration_.keyPressed(clock().tickMs()));
}

void CalibrationWindow::handle(TypingCalibration::Press press) {
  // Only Early, TooLate and Counted end a trial, so only they stop the no-key timer. Pending and
  // Ignored leave it running.
  if (press != TypingCalibration::Press::Pending && press != TypingCalibration::Press::Ignored)
    noKey_.stop();
  switch (press) {
  case TypingCalibration::Press::Ignored:
  case TypingCalibration::Press::Pending:
    return;
  // An early or late press is not counted, and the same trial number starts again after a new
  // random wait.
  case TypingCalibration::Press::Early:
    prompt_->setText(QStringLiteral("Too soon: wait for the beep."));
    nextTrial();
    return;
  case TypingCalibration::Press::TooLate:
    prompt_->setText(QStringLiteral("Missed: press Space as soon as you hear the beep."));
    nextTrial();
    return;
  case TypingCalibration::Press::Counted:
    break;
  }
  // The progress text advances only on a counted press.
  showProgress();
  if (!calibration_.finished()) {
    prompt_->setText(QStringLiteral("Wait for the beep, then press Space."));
    nextTrial();
    return;
  }
  // This relies on a finished calibration having a median.
  const double median = *calibration_.medianMs();
  record::CalibrationRecord calibration;
  calibration.atMs = wallClock_();
  calibration.day = record::dayOf(calibration.atMs);
  calibration.medianMs = median;
  calibration.trials = calibration_.trialsDone();
  save_(calibration);
  prompt_->setText(
      QStringLiteral("Your typing latency is %1 ms. Recognition times are now measured without it.")
          .arg(std::lround(median)));
  // Start is enabled again, and pressing it calls `start()`, which begins a fresh calibration.
  start_->setText(QStringLiteral("&Start Again"));
  start_->setEnabled(true);
}

void CalibrationWindow::showProgress() {
  // The trial number is clamped so that a finished run of N trials shows "Trial N of N", not N+1.
  progress_->setText(QStringLiteral("Trial %1 of %2")
                         .arg(std::min(calibration_.trialsDone() + 1, CalibrationTrials))
                         .arg(CalibrationTrials));
}

void CalibrationWindow::keyPressEvent(QKeyEvent* event) {
  // Only an unmodified Escape closes the window; other key combinations go to the base handler.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  // Auto-repeat is dropped, so holding Space counts as a single press.
  if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
    guarded([this] { spacePressed(); });
    return;
  }
  QWidget::keyPressEvent(event);
}

void CalibrationWindow::hideEvent(QHideEvent* event) {
  // Closed half-way: nothing is saved and nothing goes on sounding.
  wait_.stop();
  noKey_.stop();
  player_.stop();
  // A finished calibration keeps its result text; only a running one is reset.
  if (calibration_.running()) {
    calibration_ = {};
    start_->setEnabled(true);
    prompt_->setText(QStringLiteral("Press Start when you are ready."));
  }
  QWidget::hideEvent(event);
}

} // namespace lerno::review
