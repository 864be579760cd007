/*
 * Runs Daily Practice sessions in one window and shows their summary in a second. The practice
 * window drives a DailyRun: next asks for an item, which is either introduced (played with its
 * name) or asked. When the asked tone ends, the answer timer starts; a key or a timeout goes to
 * judge, which records the answer and then shows it briefly or teaches the miss. The player's
 * finished signal and the show timer lead back to next, until the run gives no item and finish
 * closes the session record and opens the summary. Timer, player and key events check run_ and its
 * phase, so late events are dropped.
 */
#include "review/DailyPracticeWindow.h"

#include "conditions/LiveConditions.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "practice/PracticeHost.h"
#include "practice/PracticeWindows.h"
#include "record/LearningRecord.h"
#include "review/CalibrationWindow.h"
#include "sound/MorseCode.h"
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
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace lerno::review {
namespace {

// The band's noise and other station sound while a session runs.
const QString DailyPracticeName = QStringLiteral("daily practice");
// The source written on every session and answer from this window. pastPractice keeps only answers
// with this source, and showEvent asks the store for the last session with it.
const QString ReviewSource = QStringLiteral("review");

// Only a bare Escape closes; Shift+Escape and other combinations go on to the default handling.
bool closesWindow(const QKeyEvent* event) {
  return event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
}

// The player and the Morse table take upper-case Latin-1 characters. A character outside Latin-1
// becomes 0.
char upperLatin1(QChar c) {
  return c.toUpper().toLatin1();
}

const QString VardenMethod = QStringLiteral("Varden");
const QString KochMethod = QStringLiteral("Koch");

// Ctrl+P or the Pause key: the only keys of a running session that are not answers.
bool isPauseKey(const QKeyEvent* event) {
  // The modifiers must be exactly Control, so Ctrl+Shift+P does not pause.
  return event->key() == Qt::Key_Pause || (event->key() == Qt::Key_P && event->modifiers() == Qt::ControlModifier);
}

} // namespace

// A top-level, non-modal window. The host centres it each time show is called.
DailySummaryWindow::DailySummaryWindow(PracticeHost& host, QWidget* parent) : QDialog(parent, Qt::Window), host_(host) {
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

// Rebuilds the table each time, one row per reviewed character, with next review dates in ISO
// form. The summary lines go under it, one per line.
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

// speakName is a replaceable function member. It starts as the speech module's synthesiser, and
// queueName checks it before each call.
DailyPracticeWindow::DailyPracticeWindow(PracticeHost& host)
    : QDialog(&host.mainWindow(), Qt::Window), speakName(&speech::speakName), host_(host), record_(host.record()),
      player_(host.sound()) {
  setObjectName(QStringLiteral("DailyPracticeWindow"));
  setWindowTitle(QStringLiteral("Daily Practice"));
  record_.loadMemory(); // ready before Start, on a thread of its own
  // Once the memory has loaded outside a session, the known line is refreshed. During a session,
  // judge refreshes it after each answer.
  connect(&record_, &record::LearningRecord::memoryLoaded, this, [this] {
    if (!running())
      guarded([this] { showKnown(std::nullopt); });
  });
  setFocusPolicy(Qt::StrongFocus);

  minutes_ = new QSpinBox(this);
  minutes_->setObjectName(QStringLiteral("DailyPracticeMinutes"));
  minutes_->setRange(1, MaxSessionMinutes);
  minutes_->setValue(DefaultSessionMinutes);
  minutes_->setSuffix(QStringLiteral(" min"));
  harden_ = new QCheckBox(QStringLiteral("&Harden with noise"), this);
  harden_->setObjectName(QStringLiteral("DailyPracticeHarden"));
  harden_->setAccessibleName(QStringLiteral("Harden with noise"));
  order_ = new QLabel(this);
  order_->setObjectName(QStringLiteral("DailyPracticeOrder"));
  changeOrder_ = new QPushButton(QStringLiteral("Change &Order…"), this);
  changeOrder_->setObjectName(QStringLiteral("DailyPracticeChangeOrder"));
  changeOrder_->setAccessibleName(QStringLiteral("Change Order…"));
  speed_ = new QLabel(this);
  speed_->setObjectName(QStringLiteral("DailyPracticeSpeed"));
  speed_->setWordWrap(true);
  start_ = new QPushButton(QStringLiteral("&Start"), this);
  start_->setObjectName(QStringLiteral("DailyPracticeStart"));
  pause_ = new QPushButton(QStringLiteral("&Pause"), this);
  pause_->setObjectName(QStringLiteral("DailyPracticePause"));
  pause_->setToolTip(QStringLiteral("Pause or go on (Ctrl+P or the Pause key)"));
  pause_->setEnabled(false);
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
  status_ = new QLabel(
      QStringLiteral("Type each character you hear, Space for one you do not know. Press Start when you are ready."),
      this);
  status_->setObjectName(QStringLiteral("DailyPracticeStatus"));
  status_->setWordWrap(true);
  progress_ = new QLabel(this);
  progress_->setObjectName(QStringLiteral("DailyPracticeProgress"));
  known_ = new QLabel(this);
  known_->setObjectName(QStringLiteral("DailyPracticeKnown"));
  known_->setWordWrap(true);

  auto* form = new QFormLayout;
  auto* minutesLabel = new QLabel(QStringLiteral("Session &length:"), this);
  minutesLabel->setBuddy(minutes_);
  minutes_->setAccessibleName(QStringLiteral("Session length"));
  form->addRow(minutesLabel, minutes_);
  form->addRow(harden_);
  auto* orderRow = new QHBoxLayout;
  orderRow->addWidget(order_, 1);
  orderRow->addWidget(changeOrder_);
  form->addRow(orderRow);
  form->addRow(speed_);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(start_);
  buttons->addWidget(pause_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(character_);
  layout->addWidget(name_);
  layout->addWidget(status_);
  layout->addWidget(progress_);
  layout->addWidget(known_);
  layout->addLayout(buttons);
  resize(380, 440);

  // The answer and show timers fire once per item. The progress timer ticks every second while a
  // session runs.
  answerTimer_.setSingleShot(true);
  showTimer_.setSingleShot(true);
  progressTimer_.setInterval(1000);
  connect(&answerTimer_, &QTimer::timeout, this, [this] { guarded([this] { answerTimeUp(); }); });
  connect(&showTimer_, &QTimer::timeout, this, [this] { guarded([this] { showElapsed(); }); });
  connect(&progressTimer_, &QTimer::timeout, this, [this] { guarded([this] { showProgress(); }); });
  // While a session runs, this button reads Stop and ends it.
  connect(start_, &QPushButton::clicked, this,
          [this] { guarded([this] { running() ? stopClicked() : startClicked(); }); });
  connect(pause_, &QPushButton::clicked, this, [this] { guarded([this] { pauseClicked(); }); });
  connect(changeOrder_, &QPushButton::clicked, this, [this] { guarded([this] { changeOrderClicked(); }); });
  // toneEnded starts the answer timer for the asked character. finished ends introductions and
  // teaching, and covers an asked character that made no tone.
  connect(&player_, &NonBlockingPlayer::toneEnded, this,
          [this](int id, std::uint32_t tick) { guarded([this, id, tick] { toneEnded(id, tick); }); });
  connect(&player_, &NonBlockingPlayer::finished, this,
          [this](int id) { guarded([this, id] { finished(id); }); });
  // The names are made in the background before they are wanted; what keeps one unspoken is
  // said once, and the name is shown.
  speech::spokenNames().prepare(host_.characterOrder());
  connect(&speech::spokenNames(), &speech::SpeechSynth::problem, this, [this](const QString& why) {
    host_.setStatus(QStringLiteral("Character names are shown, not spoken: %1").arg(why));
  });
}

// Stops sound and lifts the noise overlay before the window goes. The end of practice is reported
// to the host only while a run exists.
DailyPracticeWindow::~DailyPracticeWindow() {
  player_.stop();
  liveConditions().setNoiseOverlay(std::nullopt);
  if (run_)
    host_.endPractice(DailyPracticeName); // its status line goes with the window
}

// The day comes from the record's wall clock, so answers, sessions and the streak all use the same
// day.
QDate DailyPracticeWindow::today() const {
  return record::dateOfDay(record::dayOf(record_.wallClock()));
}

QString DailyPracticeWindow::method() const {
  return dailyMethod(lastMethod_, host_.methodName());
}

QString DailyPracticeWindow::order() const {
  return host_.characterOrderOf(method());
}

// What the session will follow and at which speed, as it stands now.
void DailyPracticeWindow::showSettings() {
  order_->setText(QStringLiteral("Order: %1").arg(method()));
  const SpeedResult speeds = SpeedsOf(host_.listening());
  speed_->setText(QStringLiteral("Speed: %1 wpm, overall %2 wpm, as set in the main window")
                      .arg(std::lround(speeds.charSpeed))
                      .arg(std::lround(speeds.overallSpeed)));
}

// When idle, reads the method of the last Daily Practice session before showing. The order label
// then follows what was last practised rather than the main window, and without a store the method
// already held stays.
void DailyPracticeWindow::showEvent(QShowEvent* event) {
  if (!running()) {
    if (record::RecordStore* store = record_.reader())
      if (const auto last = store->lastSessionOf(ReviewSource))
        lastMethod_ = last->method;
    guarded([this] {
      showSettings();
      showKnown(std::nullopt);
    });
  }
  QWidget::showEvent(event);
}

// A Daily Practice session starting now: the order it follows and the characters met.
record::SessionRecord DailyPracticeWindow::sessionRecord(const QString& method) {
  record::SessionRecord session;
  session.startedMs = record_.wallClock();
  session.day = record::dayOf(session.startedMs);
  session.method = method;
  session.source = ReviewSource;
  for (const auto& memory : record_.memories())
    session.charsAtStart += memory.character;
  return session;
}

// The share of the order known today, in per cent: a session's rating.
int DailyPracticeWindow::knownRating() {
  const QString order = this->order();
  const QDate day = day_.isValid() ? day_ : today();
  const int known = knownCount(record_.memories(), day, record_.replaySettings().parameters);
  return order.isEmpty() ? 0 : static_cast<int>(std::lround(100.0 * known / order.size()));
}

void DailyPracticeWindow::changeOrderClicked() {
  if (running())
    return;
  // Koch switches to Varden, and any other method switches to Koch.
  const QString to = method() == KochMethod ? VardenMethod : KochMethod;
  if (!dialogs().confirm(QStringLiteral("Change Order"),
                         orderChangeQuestion(to, record_.memories(), host_.characterOrderOf(to))))
    return;
  // Kept with the record at once, as a session without answers: the change outlives the
  // program even when no session follows before it closes.
  record::SessionRecord change = sessionRecord(to);
  // The session is begun and ended at once with no answers. If beginSession gives no id, nothing
  // is kept, and only lastMethod_ carries the change for this window.
  if (const auto id = record_.beginSession(change))
    record_.endSession(*id, change.startedMs, change.charsAtStart, knownRating());
  lastMethod_ = to;
  showSettings();
  showKnown(std::nullopt);
  status_->setText(QStringLiteral("Daily Practice follows the %1 order from the next session.").arg(to));
}

void DailyPracticeWindow::startClicked() {
  if (running())
    return;
  // The memory is replayed away from the window: the session starts once it is ready.
  if (!record_.memoryReady()) {
    status_->setText(QStringLiteral("Reading your learning record…"));
    disconnect(&record_, &record::LearningRecord::memoryLoaded, this, nullptr);
    connect(
        &record_, &record::LearningRecord::memoryLoaded, this, [this] { guarded([this] { startClicked(); }); },
        Qt::SingleShotConnection);
    record_.loadMemory();
    return;
  }
  // The day is fixed at start, so a session that runs past midnight keeps one day for its known
  // counts and its place in the streak.
  day_ = today();
  // Where the learner left off: the previous sessions' days and answers.
  PastPractice past;
  if (record::RecordStore* store = record_.reader())
    past = pastPractice(store->answersFrom(record::dayText(day_.addDays(-366))));
  practiceDays_ = std::move(past.days);
  lastAnswers_ = std::move(past.lastSession);
  // What the learner has taken for what, in any practice: the contrasts the planner plays.
  confusions_.clear();
  if (record::RecordStore* store = record_.reader())
    confusions_ = confusionsOf(store->mistakes());

  // The planner and the answer list start fresh for each session. The run gets its length in
  // milliseconds and the start tick; for example, 5 minutes gives 300000 ms.
  planner_ = {};
  answers_.clear();
  run_.emplace(static_cast<std::uint32_t>(minutes_->value()) * 60'000u, clock().tickMs());
  const record::SessionRecord session = sessionRecord(method());
  // If beginSession gives no id, session_ stays empty, answers are recorded with session id 0, and
  // finish ends no session.
  session_ = record_.beginSession(session);
  // The order is now the record's: the main window's choice no longer moves it.
  lastMethod_ = session.method;
  // Faults while it runs are said in the window's status line.
  host_.beginPractice(DailyPracticeName, [this](const QString& text) { status_->setText(text); });

  // While a session runs, its length, noise hardening and order are locked. finish turns them back
  // on.
  start_->setText(QStringLiteral("&Stop"));
  pause_->setEnabled(true);
  minutes_->setEnabled(false);
  harden_->setEnabled(false);
  changeOrder_->setEnabled(false);
  showSettings();
  progressTimer_.start();
  setFocus();
  next();
}

void DailyPracticeWindow::next() {
  showProgress();
  const auto& memories = record_.memories();
  // The plan uses the current memories, so it reflects every answer recorded so far this session,
  // along with the confusions learnt so far.
  PlanRequest request{memories, day_, order(), harden_->isChecked(), record_.replaySettings().parameters};
  request.confusions = confusions_;
  const auto item = run_->choose(planner_, request, clock().tickMs());
  // No item means the run is over, so the session ends as if Stop were pressed, with its own end
  // reason.
  if (!item) {
    finish();
    return;
  }
  if (item->introduce)
    introduce(item->character);
  else
    ask(*item);
}

// A name is queued only when speech produced samples. Otherwise the name is only shown,
// lastSoundId_ keeps the sound queued before it, and finished waits for that sound instead.
void DailyPracticeWindow::queueName(QChar character) {
  const std::vector<std::int16_t> spoken = speakName ? speakName(character) : std::vector<std::int16_t>();
  if (!spoken.empty())
    lastSoundId_ = player_.queueSamples(spoken);
}

// Queues the character and its name IntroducePlays times, with a space between rounds but none
// after the last. lastSoundId_ ends on the last sound queued, so finished knows when the
// introduction is over.
void DailyPracticeWindow::introduce(QChar character) {
  character_->setText(character.toUpper());
  name_->setText(characterName(character));
  status_->setText(QStringLiteral("A new character: listen to it."));
  const char c = upperLatin1(character);
  for (int i = 0; i < IntroducePlays; ++i) {
    lastSoundId_ = player_.queue(c);
    queueName(character);
    if (i + 1 < IntroducePlays)
      player_.queue(' ');
  }
}

// Clears the character and its name so the answer is not on screen while it plays. The run says
// whether the same item is being asked again.
void DailyPracticeWindow::ask(const PlanItem& item) {
  character_->clear();
  name_->clear();
  const QString ask = item.snrDb ? QStringLiteral("In noise (%1 dB): type what you hear.").arg(*item.snrDb)
                                 : QStringLiteral("Type what you hear.");
  status_->setText(run_->askedAgain() ? QStringLiteral("Once more. ") + ask : ask);
  // This item only is heard in noise at its step; the learner's own conditions stay theirs.
  liveConditions().setNoiseOverlay(item.snrDb);
  // Only this id starts the answer timer in toneEnded.
  askedId_ = player_.queue(upperLatin1(item.character));
}

void DailyPracticeWindow::toneEnded(int id, std::uint32_t tick) {
  // Tones from introductions, teaching or a stale item are ignored, so only the asked character
  // starts the timer. dailyAnswerMs sets the time allowed from the item, the memories, the typing
  // latency and the character speed.
  if (!run_ || run_->phase() != DailyRun::Phase::Playing || id != askedId_)
    return;
  run_->heard(tick);
  answerTimer_.start(dailyAnswerMs(*run_->item(), record_.memories(), record_.replaySettings().typingLatencyMs,
                                   SpeedsOf(host_.listening()).charSpeed));
}

void DailyPracticeWindow::finished(int id) {
  if (!run_)
    return;
  switch (run_->phase()) {
  case DailyRun::Phase::Introducing:
    // Introducing and Teaching wait for the last sound they queued. Earlier sounds of the same
    // sequence also end here and are passed over.
    if (id == lastSoundId_) {
      run_->introduced();
      next();
    }
    break;
  case DailyRun::Phase::Teaching:
    if (id == lastSoundId_) {
      run_->taught();
      // After teaching, the run may ask the same character again straight away (Playing) or move
      // on to a new item.
      if (run_->phase() == DailyRun::Phase::Playing)
        ask(*run_->item());
      else
        next();
    }
    break;
  case DailyRun::Phase::Playing:
    // A character that made no sound is timed as if heard when it was done.
    if (id == askedId_)
      toneEnded(id, clock().tickMs());
    break;
  default:
    break;
  }
}

void DailyPracticeWindow::keyTyped(QChar key) {
  judge(key);
}

void DailyPracticeWindow::answerTimeUp() {
  // Timeouts count only while an answer is awaited. A stale timer fire in any other phase does
  // nothing.
  if (run_ && run_->phase() == DailyRun::Phase::Answering)
    judge(std::nullopt);
}

void DailyPracticeWindow::judge(std::optional<QChar> typed) {
  if (!run_)
    return;
  const auto j = run_->answer(typed, clock().tickMs());
  // With no judgement from the run, the key or the timeout is dropped and nothing is recorded.
  if (!j)
    return;
  // Each judged answer is written to the record at once and kept in answers_ for the summary.
  answerTimer_.stop();
  record::AnswerRecord a;
  a.sessionId = session_.value_or(0);
  a.atMs = record_.wallClock();
  a.day = record::dayOf(a.atMs);
  a.sent = j->sent;
  a.typed = j->typed;
  a.timedOut = j->timedOut;
  a.correct = j->correct;
  a.reactionMs = j->reactionMs;
  // The speeds and listening conditions recorded are the ones in force at the moment of the
  // answer.
  const SpeedResult speeds = SpeedsOf(host_.listening());
  a.charWpm = speeds.charSpeed;
  a.overallWpm = speeds.overallSpeed;
  a.method = method();
  a.source = ReviewSource;
  a.conditions = record::recordedConditions(liveConditions().heard());
  record_.recordAnswer(a);
  answers_.push_back(a);
  // Only a wrong key becomes a confusion; a timeout adds none.
  if (!j->correct && !j->timedOut)
    addConfusion(confusions_, j->sent, j->typed);
  // The noise overlay is lifted after the answer, so the reveal and any teaching are heard without
  // it.
  liveConditions().setNoiseOverlay(std::nullopt);

  character_->setText(j->sent.toUpper());
  name_->setText(characterName(j->sent));
  showProgress();
  showKnown(j->sent);
  // A right answer stays shown for ShowAnswerMs, and then showElapsed moves on. A miss goes to
  // teach, and finished continues once its last sound ends.
  if (j->correct) {
    status_->setText(QStringLiteral("Right."));
    Announce(*this, status_->text());
    showTimer_.start(ShowAnswerMs);
  } else {
    teach();
  }
}

// After a miss: the key typed, then the right one with its name, then it is asked again.
void DailyPracticeWindow::teach() {
  // Needs a judgement from the run; judge and the resume path call this only after one.
  const DailyJudgement& j = *run_->lastJudgement();
  const QString name = characterName(j.sent);
  status_->setText(j.dontKnow   ? QStringLiteral("It was %1.").arg(name)
                   : j.timedOut ? QStringLiteral("Time is up: it was %1.").arg(name)
                                : QStringLiteral("You typed %1; it was %2.").arg(characterName(j.typed), name));
  Announce(*this, status_->text());
  const char typed = upperLatin1(j.typed);
  // The typed key's own sound is played first only when a key was typed, has a non-empty pattern
  // and is not Space. A pause follows, then the right character and its name.
  if (!j.timedOut && MorseCodeTable::contains(typed) && !MorseCodes[typed].empty() && typed != ' ') {
    player_.queue(typed);
    player_.queue(' ');
  }
  // Marks the sent character as the last sound unless its spoken name is queued after it.
  lastSoundId_ = player_.queue(upperLatin1(j.sent));
  queueName(j.sent);
}

void DailyPracticeWindow::showElapsed() {
  // Ignores a late show-timer fire, such as one after a pause or a stop.
  if (!run_ || run_->phase() != DailyRun::Phase::Showing)
    return;
  run_->shown();
  next();
}

void DailyPracticeWindow::showProgress() {
  // Does nothing between sessions, so the last session's progress stays on screen.
  if (running())
    progress_->setText(sessionProgressText(run_->msLeft(clock().tickMs()), run_->itemsDone(), run_->itemsRight()));
}

// The target for the character being learnt, and how many of the order are known.
void DailyPracticeWindow::showKnown(std::optional<QChar> learning) {
  // With no memory yet, the text is replaced once it loads through the memoryLoaded connection.
  if (!record_.memoryReady()) {
    known_->setText(QStringLiteral("Characters known: being worked out…")); // filled when it is ready
    record_.loadMemory();
    return;
  }
  const auto& memories = record_.memories();
  const QDate day = day_.isValid() ? day_ : today();
  QStringList lines;
  // Matches nothing when learning is empty, so only the known-count line is shown.
  const auto memory = std::find_if(memories.begin(), memories.end(),
                                   [&](const CharacterMemory& m) { return learning && m.character == *learning; });
  if (memory != memories.end())
    lines << knownProgressText(
        knownProgress(*memory, day, SpeedsOf(host_.listening()).charSpeed, record_.replaySettings()));
  lines << knownLine(knownCount(memories, day, record_.replaySettings().parameters), static_cast<int>(order().size()));
  known_->setText(lines.join(QLatin1Char('\n')));
}

void DailyPracticeWindow::pauseClicked() {
  if (!running())
    return;
  // Pausing stops sound, every timer and the noise overlay, and the band's own sound, and passes
  // the tick to the run. Resuming passes the tick again.
  const std::uint32_t now = clock().tickMs();
  if (!run_->paused()) {
    run_->pause(now);
    player_.stop();
    answerTimer_.stop();
    showTimer_.stop();
    progressTimer_.stop();
    liveConditions().setNoiseOverlay(std::nullopt);
    host_.sound().practiceStopped(DailyPracticeName); // the band's noise rests too
    pause_->setText(QStringLiteral("&Resume"));
    status_->setText(QStringLiteral("Paused. Press Resume (Ctrl+P) to go on."));
    showProgress();
    return;
  }
  run_->resume(now);
  host_.sound().practiceStarted(DailyPracticeName);
  pause_->setText(QStringLiteral("&Pause"));
  progressTimer_.start();
  setFocus();
  // Back to the start of what was interrupted.
  switch (run_->phase()) {
  case DailyRun::Phase::Introducing:
    introduce(run_->item()->character);
    break;
  case DailyRun::Phase::Playing:
    ask(*run_->item());
    break;
  case DailyRun::Phase::Teaching:
    teach();
    break;
  default:
    next();
  }
}

void DailyPracticeWindow::stopClicked() {
  finish();
}

void DailyPracticeWindow::finish() {
  if (!run_)
    return;
  // The run ends and is reset before sound stops, so player signals that arrive afterwards find no
  // run and are ignored.
  run_->stop(clock().tickMs());
  const DailyEnd end = *run_->end();
  run_.reset();
  player_.stop();
  answerTimer_.stop();
  showTimer_.stop();
  progressTimer_.stop();
  liveConditions().setNoiseOverlay(std::nullopt);
  host_.endPractice(DailyPracticeName); // after a pause, the band has rested already
  start_->setText(QStringLiteral("&Start"));
  pause_->setText(QStringLiteral("&Pause"));
  pause_->setEnabled(false);
  minutes_->setEnabled(true);
  harden_->setEnabled(true);
  changeOrder_->setEnabled(true);
  character_->clear();
  name_->clear();

  const auto& memories = record_.memories();
  const QString order = this->order();
  if (session_) {
    // charsAtStart is rebuilt from the memories as they are now, so it holds the characters met by
    // the end. The rating uses the session's day.
    record_.endSession(*session_, record_.wallClock(), sessionRecord(method()).charsAtStart, knownRating());
    session_.reset();
  }
  showKnown(std::nullopt);
  // With no answers, no summary is shown and the day is not added to the streak.
  if (answers_.empty()) {
    status_->setText(QStringLiteral("Nothing was answered. Press Start when you are ready."));
    return;
  }
  // Adds this session's day, so the streak counts it. A day already in the list does no harm,
  // because daysInARow works from a set.
  practiceDays_.push_back(day_);
  status_->setText(end == DailyEnd::Stopped ? QStringLiteral("Stopped. Press Start to practise more.")
                                            : QStringLiteral("Done for today. Press Start to practise more."));
  if (host_.closing())
    return; // the program is ending: no summary to read
  // The summary window is made once and reused, and it is owned by this window as its parent.
  if (!summary_)
    summary_ = new DailySummaryWindow(host_, this);
  summary_->show(summarise(answers_, lastAnswers_, memories, practiceDays_, day_, order, record_.replaySettings()));
}

void DailyPracticeWindow::keyPressEvent(QKeyEvent* event) {
  if (closesWindow(event)) {
    close();
    return;
  }
  // The pause keys are checked before answers, so Ctrl+P or Pause is never taken as a typed
  // character.
  if (running() && isPauseKey(event)) {
    guarded([this] { pauseClicked(); });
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
  // Closing ends any running session, recording its end and showing the summary unless the host is
  // closing.
  guarded([this] { finish(); });
  QWidget::closeEvent(event);
}

// Adds two entries to the practice menu: Daily Practice on F6, and typing calibration, whose
// window adds each calibration to the record and takes the time from the record's clock.
void installDailyPractice(PracticeHost& host) {
  QMenu& menu = host.practiceMenu();
  AddPracticeWindow(host, menu, QStringLiteral("&Daily Practice"), "DailyPracticeMenuItem",
                    [&host] { return new DailyPracticeWindow(host); })
      ->setShortcut(QKeySequence(Qt::Key_F6));
  AddPracticeWindow(
      host, menu, QStringLiteral("Calibrate &Typing…"), "CalibrateTypingMenuItem",
      [&host] {
        record::LearningRecord& record = host.record();
        return new CalibrationWindow(
            host.sound(), [&record](const record::CalibrationRecord& c) { record.addCalibration(c); },
            [&record] { return record.wallClock(); }, &host.mainWindow());
      },
      Placement::Centred);
}

} // namespace lerno::review
