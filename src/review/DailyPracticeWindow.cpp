#include "review/DailyPracticeWindow.h"

#include "conditions/LiveConditions.h"
#include "drill/DrillRules.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "practice/PracticeHost.h"
#include "practice/PracticeWindows.h"
#include "record/DrillRecorder.h"
#include "review/CalibrationWindow.h"
#include "sound/SoundUnit.h"
#include "speech/SpeechSynth.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace lerno::review {
namespace {

// The band's noise and other station sound while a session runs.
const QString DailyPracticeName = QStringLiteral("daily practice");
const QString ReviewSource = QStringLiteral("review");

bool closesWindow(const QKeyEvent* event) {
  return event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
}

char upperLatin1(QChar c) {
  return c.toUpper().toLatin1();
}

} // namespace

DailySummaryWindow::DailySummaryWindow(PracticeHost& host, QWidget* parent) : QDialog(parent), host_(host) {
  setObjectName(QStringLiteral("DailySummaryWindow"));
  setWindowTitle(QStringLiteral("Daily Practice Summary"));
  lines_ = new QLabel(this);
  lines_->setObjectName(QStringLiteral("DailySummaryLines"));
  lines_->setAccessibleName(QStringLiteral("Summary"));
  table_ = new QTableWidget(0, 2, this);
  table_->setObjectName(QStringLiteral("DailySummaryTable"));
  table_->setAccessibleName(QStringLiteral("Characters reviewed"));
  table_->setHorizontalHeaderLabels({QStringLiteral("Character"), QStringLiteral("Next review")});
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Characters reviewed:"), this));
  layout->addWidget(table_);
  layout->addWidget(lines_);
  resize(340, 380);
}

void DailySummaryWindow::show(const DailySummary& summary) {
  table_->setRowCount(static_cast<int>(summary.reviewed.size()));
  for (int row = 0; row < table_->rowCount(); ++row) {
    const auto& r = summary.reviewed[static_cast<std::size_t>(row)];
    table_->setItem(row, 0, new QTableWidgetItem(characterName(r.character)));
    table_->setItem(row, 1,
                    new QTableWidgetItem(r.nextReview ? r.nextReview->toString(Qt::ISODate) : QString()));
  }
  lines_->setText(summaryLines(summary).join(QLatin1Char('\n')));
  host_.showWindow(*this, Placement::Centred);
}

void DailySummaryWindow::keyPressEvent(QKeyEvent* event) {
  if (closesWindow(event)) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

DailyPracticeWindow::DailyPracticeWindow(PracticeHost& host)
    : QDialog(&host.mainWindow()), speakName(&speech::speakName), host_(host), record_(host.record()),
      player_(host.sound()) {
  setObjectName(QStringLiteral("DailyPracticeWindow"));
  setWindowTitle(QStringLiteral("Daily Practice"));
  setFocusPolicy(Qt::StrongFocus);

  minutes_ = new QSpinBox(this);
  minutes_->setObjectName(QStringLiteral("DailyPracticeMinutes"));
  minutes_->setRange(1, MaxSessionMinutes);
  minutes_->setValue(DefaultSessionMinutes);
  minutes_->setSuffix(QStringLiteral(" min"));
  harden_ = new QCheckBox(QStringLiteral("&Harden with noise"), this);
  harden_->setObjectName(QStringLiteral("DailyPracticeHarden"));
  harden_->setAccessibleName(QStringLiteral("Harden with noise"));
  start_ = new QPushButton(QStringLiteral("&Start"), this);
  start_->setObjectName(QStringLiteral("DailyPracticeStart"));
  character_ = new QLabel(this);
  character_->setObjectName(QStringLiteral("DailyPracticeCharacter"));
  character_->setAccessibleName(QStringLiteral("Character"));
  character_->setAlignment(Qt::AlignCenter);
  QFont big = character_->font();
  big.setPointSize(72);
  big.setBold(true);
  character_->setFont(big);
  character_->setMinimumHeight(140);
  name_ = new QLabel(this);
  name_->setObjectName(QStringLiteral("DailyPracticeName"));
  name_->setAlignment(Qt::AlignCenter);
  status_ = new QLabel(QStringLiteral("Type each character you hear. Press Start when you are ready."), this);
  status_->setObjectName(QStringLiteral("DailyPracticeStatus"));
  status_->setWordWrap(true);

  auto* form = new QFormLayout;
  auto* minutesLabel = new QLabel(QStringLiteral("Session &length:"), this);
  minutesLabel->setBuddy(minutes_);
  minutes_->setAccessibleName(QStringLiteral("Session length"));
  form->addRow(minutesLabel, minutes_);
  form->addRow(harden_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(character_);
  layout->addWidget(name_);
  layout->addWidget(status_);
  layout->addWidget(start_);
  resize(360, 360);

  answerTimer_.setSingleShot(true);
  showTimer_.setSingleShot(true);
  connect(&answerTimer_, &QTimer::timeout, this, [this] { guarded([this] { answerTimeUp(); }); });
  connect(&showTimer_, &QTimer::timeout, this, [this] { guarded([this] { showElapsed(); }); });
  connect(start_, &QPushButton::clicked, this,
          [this] { guarded([this] { running() ? stopClicked() : startClicked(); }); });
  connect(&player_, &NonBlockingPlayer::toneEnded, this,
          [this](int id, std::uint32_t tick) { guarded([this, id, tick] { toneEnded(id, tick); }); });
  connect(&player_, &NonBlockingPlayer::finished, this,
          [this](int id) { guarded([this, id] { finished(id); }); });
}

DailyPracticeWindow::~DailyPracticeWindow() {
  player_.stop();
  restoreConditions();
}

QDate DailyPracticeWindow::today() const {
  return record::dateOfDay(record::dayOf(record_.wallClock()));
}

void DailyPracticeWindow::startClicked() {
  if (running())
    return;
  day_ = today();
  // Where the learner left off: the previous sessions' days, answers and speeds.
  PastPractice past;
  if (record::RecordStore* store = record_.reader())
    past = pastPractice(store->answersFrom(record::dayText(day_.addDays(-366))));
  practiceDays_ = std::move(past.days);
  lastAnswers_ = std::move(past.lastSession);
  if (past.charWpm && past.overallWpm)
    host_.useSpeeds(*past.charWpm, *past.overallWpm); // the speeds last used here, as a drill hears them

  planner_ = {};
  answers_.clear();
  item_.reset();
  startTick_ = clock().tickMs();
  record::SessionRecord session;
  session.startedMs = record_.wallClock();
  session.day = record::dayOf(session.startedMs);
  session.method = host_.methodName();
  session.source = ReviewSource;
  for (const auto& memory : record_.memories())
    session.charsAtStart += memory.character;
  session_ = record_.beginSession(session);
  host_.sound().practiceStarted(DailyPracticeName);
  state_ = State::Showing; // running, between two characters

  start_->setText(QStringLiteral("&Stop"));
  minutes_->setEnabled(false);
  harden_->setEnabled(false);
  setFocus();
  next();
}

void DailyPracticeWindow::next() {
  const auto elapsed = clock().tickMs() - startTick_;
  if (elapsed >= static_cast<std::uint32_t>(minutes_->value()) * 60'000u) {
    finish();
    return;
  }
  const auto& memories = record_.memories();
  const PlanRequest request{memories, day_, host_.characterOrder(), harden_->isChecked(),
                            record_.replaySettings().parameters};
  const auto item = planner_.next(request);
  if (!item) {
    finish();
    return;
  }
  if (item->introduce)
    introduce(item->character);
  else
    ask(*item);
}

void DailyPracticeWindow::introduce(QChar character) {
  state_ = State::Introducing;
  item_ = PlanItem{character, true, std::nullopt};
  character_->setText(character.toUpper());
  name_->setText(characterName(character));
  status_->setText(QStringLiteral("A new character: listen to it."));
  const char c = upperLatin1(character);
  const std::vector<std::int16_t> spoken = speakName ? speakName(character) : std::vector<std::int16_t>();
  for (int i = 0; i < IntroducePlays; ++i) {
    lastIntroId_ = player_.queue(c);
    if (!spoken.empty())
      lastIntroId_ = player_.queueSamples(spoken);
    if (i + 1 < IntroducePlays)
      player_.queue(' ');
  }
}

void DailyPracticeWindow::ask(const PlanItem& item) {
  state_ = State::Playing;
  item_ = item;
  character_->clear();
  name_->clear();
  status_->setText(item.snrDb ? QStringLiteral("In noise (%1 dB): type what you hear.").arg(*item.snrDb)
                              : QStringLiteral("Type what you hear."));
  if (item.snrDb) {
    // This character only is heard in noise at its step; the band is set back after it.
    ConditionSettings noisy = liveConditions().settings();
    savedConditions_ = noisy;
    noisy.noise = true;
    noisy.snrDb = *item.snrDb;
    liveConditions().setSettings(noisy);
  }
  askedId_ = player_.queue(upperLatin1(item.character));
}

void DailyPracticeWindow::toneEnded(int id, std::uint32_t tick) {
  if (state_ != State::Playing || id != askedId_)
    return;
  heardTick_ = tick;
  state_ = State::Answering;
  answerTimer_.start(DailyAnswerMs);
}

void DailyPracticeWindow::finished(int id) {
  if (state_ == State::Introducing && id == lastIntroId_) {
    next();
    return;
  }
  // A character that made no sound is timed as if heard when it was done.
  if (state_ == State::Playing && id == askedId_)
    toneEnded(id, clock().tickMs());
}

void DailyPracticeWindow::keyTyped(QChar key) {
  if (state_ == State::Playing) {
    // Known before the last tone ended: no time to take away.
    heardTick_ = clock().tickMs();
    judge(key, false);
  } else if (state_ == State::Answering) {
    judge(key, false);
  }
}

void DailyPracticeWindow::answerTimeUp() {
  if (state_ == State::Answering)
    judge(QChar(), true);
}

void DailyPracticeWindow::judge(QChar typed, bool timedOut) {
  answerTimer_.stop();
  const QChar sent = item_->character;
  record::AnswerRecord a;
  a.sessionId = session_.value_or(0);
  a.atMs = record_.wallClock();
  a.day = record::dayOf(a.atMs);
  a.sent = sent;
  a.typed = typed;
  a.timedOut = timedOut;
  a.correct = !timedOut && IsRightKey(typed.toLatin1(), sent);
  if (!timedOut)
    a.reactionMs = static_cast<int>(clock().tickMs() - heardTick_);
  const SpeedResult speeds = SpeedsOf(host_.listening());
  a.charWpm = speeds.charSpeed;
  a.overallWpm = speeds.overallSpeed;
  a.method = host_.methodName();
  a.source = ReviewSource;
  a.conditions = record::recordedConditions(liveConditions().settings());
  record_.recordAnswer(a);
  answers_.push_back(a);
  restoreConditions();

  character_->setText(sent.toUpper());
  name_->setText(characterName(sent));
  status_->setText(a.correct  ? QStringLiteral("Right.")
                   : timedOut ? QStringLiteral("Time is up: it was %1.").arg(characterName(sent))
                              : QStringLiteral("It was %1.").arg(characterName(sent)));
  Announce(*this, status_->text());
  state_ = State::Showing;
  showTimer_.start(ShowAnswerMs);
}

void DailyPracticeWindow::showElapsed() {
  if (state_ == State::Showing)
    next();
}

void DailyPracticeWindow::restoreConditions() {
  if (savedConditions_)
    liveConditions().setSettings(*std::exchange(savedConditions_, std::nullopt));
}

void DailyPracticeWindow::stopClicked() {
  finish();
}

void DailyPracticeWindow::finish() {
  if (!running())
    return;
  player_.stop();
  answerTimer_.stop();
  showTimer_.stop();
  restoreConditions();
  host_.sound().practiceStopped(DailyPracticeName);
  state_ = State::Idle;
  item_.reset();
  start_->setText(QStringLiteral("&Start"));
  minutes_->setEnabled(true);
  harden_->setEnabled(true);
  character_->clear();
  name_->clear();

  const auto& memories = record_.memories();
  const QString order = host_.characterOrder();
  const int known = knownCount(memories, day_, record_.replaySettings().parameters);
  if (session_) {
    QString chars;
    for (const auto& memory : memories)
      chars += memory.character;
    const int rating = order.isEmpty() ? 0 : static_cast<int>(std::lround(100.0 * known / order.size()));
    record_.endSession(*session_, record_.wallClock(), chars, rating);
    session_.reset();
  }
  if (answers_.empty()) {
    status_->setText(QStringLiteral("Nothing was answered. Press Start when you are ready."));
    return;
  }
  practiceDays_.push_back(day_);
  status_->setText(QStringLiteral("Done for today. Press Start to practise more."));
  if (host_.closing())
    return; // the program is ending: no summary to read
  if (!summary_)
    summary_ = new DailySummaryWindow(host_, this);
  summary_->show(summarise(answers_, lastAnswers_, memories, practiceDays_, day_, record_.replaySettings()));
}

void DailyPracticeWindow::keyPressEvent(QKeyEvent* event) {
  if (closesWindow(event)) {
    close();
    return;
  }
  // While a session runs every key that types a character is an answer.
  if (running() && !event->text().isEmpty() && event->text().at(0).isPrint()) {
    const QChar key = event->text().at(0);
    guarded([this, key] { keyTyped(key); });
    return;
  }
  QWidget::keyPressEvent(event);
}

void DailyPracticeWindow::closeEvent(QCloseEvent* event) {
  guarded([this] { finish(); });
  QWidget::closeEvent(event);
}

void installDailyPractice(PracticeHost& host) {
  QMenu& menu = host.practiceMenu();
  AddPracticeWindow(host, menu, QStringLiteral("&Daily Practice"), "DailyPracticeMenuItem",
                    [&host] { return new DailyPracticeWindow(host); })
      ->setShortcut(QKeySequence(Qt::Key_F6));
  AddPracticeWindow(
      host, menu, QStringLiteral("Calibrate &Typing…"), "CalibrateTypingMenuItem",
      [&host] {
        record::DrillRecorder& record = host.record();
        return new CalibrationWindow(
            host.sound(), [&record](const record::CalibrationRecord& c) { record.addCalibration(c); },
            [&record] { return record.wallClock(); }, &host.mainWindow());
      },
      Placement::Centred);
}

} // namespace lerno::review
