/*
 * Runs a copy practice session: the form picks the material and options, Start draws items and
 * builds a CopyRun, and a player from the host plays each item. The player's tone-end or finished
 * signal for the last character marks the item heard. Enter or the answer-time timeout hands the
 * copy in, and the ticker moves on to the next item or finishes the run. Every handler runs
 * through guarded, and showState redraws the enabled controls and the progress after each step.
 * Stop, finish, close, quit and destruction all end in endRun, and each item and run end goes to
 * the recorder.
 */
#include "copy/CopyPracticeWindow.h"

#include "conditions/LiveConditions.h"
#include "copy/CopyRecorder.h"
#include "copy/PersonalBest.h"
#include "material/Material.h"
#include "material/MaterialCode.h"
#include "material/TextItems.h"
#include "platform/Accessibility.h"
#include "platform/AccessibleNames.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Random.h"
#include "practice/PracticeHost.h"
#include "practice/PracticeWindows.h"
#include "record/LearningRecord.h"
#include "record/RecordQueries.h"
#include "sound/SoundUnit.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

namespace lerno {
namespace {

// Handed to both beginPractice and endPractice, so the host sees the same name at the start and
// the end of a run.
const QString PracticeName = QStringLiteral("copy practice");

struct MaterialChoice {
  const char* caption;
  MaterialKind kind;
};
// The order matters: index 1 must stay Callsigns, because the constructor and materialChosen
// select it by index. Each entry's data is its MaterialKind as an int, which materialKind reads
// back.
constexpr MaterialChoice Materials[] = {
    {"Words", MaterialKind::Words},
    {"Callsigns", MaterialKind::Callsigns},
    {"QSO Phrases", MaterialKind::QsoPhrases},
    {"Sentences", MaterialKind::Sentences},
    {"My List", MaterialKind::MyList},
};

// Labelled with its caption as buddy and accessible name.
template <typename Control>
Control* labelled(QFormLayout* form, Control* control, const char* name, const QString& caption) {
  control->setObjectName(QLatin1String(name));
  // The '&' mnemonic marker is dropped for screen readers, so "&Material" is read as "Material".
  // The buddy lets the mnemonic move focus to the control.
  control->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
  auto* label = new QLabel(caption);
  label->setBuddy(control);
  form->addRow(label, control);
  return control;
}


// Rounds to a whole number, so a score of 87.5 shows as "88 %".
QString Percent(double score) {
  return QString::number(qRound(score)) + QStringLiteral(" %");
}

// Stays empty until the first item is handed in, so the score line is blank at the start of a run.
QString ScoreText(const CopyRun& run) {
  if (run.results().empty())
    return QString();
  return Percent(run.score()) +
         (run.speedMode() ? QStringLiteral(", speed score %1").arg(run.speedScore()) : QString());
}

} // namespace

CopyPracticeWindow::CopyPracticeWindow(PracticeHost& host)
    : QDialog(&host.mainWindow(), Qt::Window), host_(host), sound_(host.sound()),
      recorder_(std::make_unique<CopyRecorder>([&host] { return &host.record(); })) {
  setObjectName(QStringLiteral("CopyPracticeWindow"));
  setWindowTitle(QStringLiteral("Copy Practice"));
  // status_ is only created further down; the lambda reads it only when a notice arrives later.
  recorder_->reportTo(host.notices(), [this](const QString& text) { status_->setText(text); });
  auto* page = new QVBoxLayout(this);
  auto* form = new QFormLayout;
  page->addLayout(form);

  material_ = labelled(form, new QComboBox, "CopyMaterial", QStringLiteral("&Material"));
  for (const MaterialChoice& choice : Materials)
    material_->addItem(QLatin1String(choice.caption), static_cast<int>(choice.kind));
  material_->setCurrentIndex(1); // callsigns: what copy practice is most asked for
  items_ = labelled(form, new QSpinBox, "CopyItems", QStringLiteral("&Items"));
  // From 1 to 500 items per run, 20 by default.
  items_->setRange(1, 500);
  items_->setValue(20);
  spacing_ = labelled(form, new QComboBox, "CopySpacing", QStringLiteral("S&pacing"));
  spacing_->addItem(QStringLiteral("Standard"), static_cast<int>(WordSpacing::Standard));
  spacing_->addItem(QStringLiteral("Wordsworth"), static_cast<int>(WordSpacing::Wordsworth));
  spacing_->setToolTip(
      QStringLiteral("Wordsworth: characters keep their spacing at the character speed; only the "
                     "gaps between words are stretched to meet the overall speed."));
  answerTime_ = labelled(form, new QSpinBox, "CopyAnswerTime", QStringLiteral("&Answer time"));
  // A value of 0 shows as "No limit"; CopyRun only times out when answerTimeMs is above zero.
  answerTime_->setRange(0, 120);
  answerTime_->setValue(10);
  answerTime_->setSuffix(QStringLiteral(" s"));
  answerTime_->setSpecialValueText(QStringLiteral("No limit"));
  answerTime_->setToolTip(QStringLiteral(
      "After an item has been heard, the copy counts as it stands once this time has passed."));
  speedMode_ = Named(new QCheckBox(QStringLiteral("Callsign spee&d mode")), "CopySpeedMode",
                     QStringLiteral("Callsign speed mode"));
  speedMode_->setToolTip(
      QStringLiteral("Each exact copy raises the speed by 1 wpm, each miss lowers it by 1 (not below 5)."));
  headCopy_ = Named(new QCheckBox(QStringLiteral("&Head copy")), "CopyHeadCopy", QStringLiteral("Head copy"));
  headCopy_->setToolTip(QStringLiteral("What you type stays hidden until you press Enter."));
  knownOnly_ = Named(new QCheckBox(QStringLiteral("O&nly characters I know")), "CopyKnownOnly",
                     QStringLiteral("Only characters I know"));
  knownOnly_->setToolTip(QStringLiteral("Words and callsigns made only of the characters Daily Practice has "
                                        "brought in so far."));
  form->addRow(speedMode_);
  form->addRow(headCopy_);
  form->addRow(knownOnly_);

  auto* buttons = new QHBoxLayout;
  start_ = Named(new QPushButton(QStringLiteral("&Start")), "CopyStart", QStringLiteral("Start"));
  stop_ = Named(new QPushButton(QStringLiteral("S&top")), "CopyStop", QStringLiteral("Stop"));
  repeat_ = Named(new QPushButton(QStringLiteral("&Repeat")), "CopyRepeat", QStringLiteral("Repeat"));
  pause_ = Named(new QPushButton(QStringLiteral("Pa&use")), "CopyPause", QStringLiteral("Pause"));
  pause_->setToolTip(QStringLiteral("Holds the run after the item under way (Ctrl+P), until you resume."));
  // The buttons sit in the row in the order Start, Stop, Pause, Repeat, not in the order they were
  // made.
  for (QPushButton* button : {start_, stop_, pause_, repeat_})
    buttons->addWidget(button);
  page->addLayout(buttons);

  progress_ = Named(new QLabel, "CopyProgress", QStringLiteral("Progress"));
  page->addWidget(progress_);
  auto* copyForm = new QFormLayout;
  page->addLayout(copyForm);
  copy_ = labelled(copyForm, new QLineEdit, "CopyText", QStringLiteral("&Your copy"));
  result_ = Named(new QLabel, "CopyResult", QStringLiteral("Result"));
  result_->setTextFormat(Qt::RichText);
  result_->setWordWrap(true);
  result_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  page->addWidget(result_);
  results_ = Named(new QTextEdit, "CopyResults", QStringLiteral("Results"));
  results_->setReadOnly(true);
  page->addWidget(results_, 1);
  auto* legend =
      new QLabel(QStringLiteral("<span style=\"color:#1a7f37\">right</span>, "
                                "<span style=\"color:#c62828;text-decoration:underline\">missed</span>, "
                                "<span style=\"color:#b35900\">wrong<sub>typed</sub></span>, "
                                "<span style=\"color:#6a1b9a;text-decoration:line-through\">extra</span>"));
  page->addWidget(legend);
  // Faults and warnings met during a run: a line of their own, which the progress does not overwrite.
  status_ = Named(new QLabel, "CopyStatus", QStringLiteral("Status"));
  status_->setWordWrap(true);
  page->addWidget(status_);
  auto* scoreForm = new QFormLayout;
  page->addLayout(scoreForm);
  score_ = labelled(scoreForm, new QLabel, "CopyScore", QStringLiteral("Score"));

  // Turns a member-function pointer into a slot that calls the method inside guarded, so each
  // connected handler below runs the same way.
  const auto handler = [this](void (CopyPracticeWindow::*method)()) {
    return [this, method] { guarded([this, method] { (this->*method)(); }); };
  };
  connect(start_, &QPushButton::clicked, this, handler(&CopyPracticeWindow::startClicked));
  connect(stop_, &QPushButton::clicked, this, handler(&CopyPracticeWindow::stopClicked));
  connect(repeat_, &QPushButton::clicked, this, handler(&CopyPracticeWindow::repeatClicked));
  connect(pause_, &QPushButton::clicked, this, handler(&CopyPracticeWindow::pauseClicked));
  // As the main window's Pause: Ctrl+P, also while typing the copy.
  connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_P), this), &QShortcut::activated, this,
          handler(&CopyPracticeWindow::pauseClicked));
  connect(copy_, &QLineEdit::returnPressed, this, handler(&CopyPracticeWindow::copyEntered));
  connect(material_, &QComboBox::activated, this, handler(&CopyPracticeWindow::materialChosen));
  // NoEcho only hides the text; copy_->text() still holds what was typed, so handIn scores it as
  // usual.
  connect(headCopy_, &QCheckBox::toggled, copy_,
          [this](bool on) { copy_->setEchoMode(on ? QLineEdit::NoEcho : QLineEdit::Normal); });
  // The answer time and the pause between items are checked only on these ticks, so they resolve
  // to within one TickMs (100 ms).
  ticker_.setInterval(TickMs);
  connect(&ticker_, &QTimer::timeout, this, handler(&CopyPracticeWindow::tick));
  // The player must go before the sound engine does; the window outlives the event loop.
  connect(qApp, &QCoreApplication::aboutToQuit, this, handler(&CopyPracticeWindow::stopClicked));
  resize(460, 540); // room for a run's results
  showState();
}

CopyPracticeWindow::~CopyPracticeWindow() {
  endRun(); // the window set closes the practice windows before the engine goes
}

// Only a bare Escape closes the window, and close goes through closeEvent, which stops any run.
void CopyPracticeWindow::keyPressEvent(QKeyEvent* event) {
  // As the other side windows: Esc closes, which ends a run as Stop does.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
    close();
  else
    QWidget::keyPressEvent(event);
}

void CopyPracticeWindow::closeEvent(QCloseEvent* event) {
  // Any run is stopped, and the close is always accepted, whatever happens in the stop.
  guarded([this] { stopClicked(); });
  event->accept();
}

MaterialKind CopyPracticeWindow::materialKind() const {
  // Reads back the int stored with each item when the box was filled.
  return static_cast<MaterialKind>(material_->currentData().toInt());
}

void CopyPracticeWindow::materialChosen() {
  // Choosing My List opens a file picker. On cancel or a failed read, the box falls back to
  // Callsigns only if no list was loaded before; otherwise the earlier list stays in use.
  if (materialKind() == MaterialKind::MyList) {
    const auto path = dialogs().openFileName();
    if (!path) {
      if (myList_.isEmpty())
        material_->setCurrentIndex(1);
      return;
    }
    ListItems list;
    try {
      list = ReadListFile(*path);
    } catch (...) {
      if (myList_.isEmpty())
        material_->setCurrentIndex(1);
      // The failure is passed on to guarded after the box has been put back.
      throw;
    }
    // The list is replaced only after a successful read.
    myList_ = list.items;
    // A box appears only when some lines were left out; the plural "s" is dropped for exactly one
    // item, as in "1 item loaded."
    if (!list.leftOut.isEmpty())
      dialogs().information(QStringLiteral("From \"%1\", %2 item%3 loaded. %4")
                                .arg(QDir::toNativeSeparators(*path))
                                .arg(myList_.size())
                                .arg(myList_.size() == 1 ? QString() : QStringLiteral("s"), list.leftOut));
  }
  showState();
}

std::vector<QString> CopyPracticeWindow::makeItems() {
  MaterialRequest request;
  request.kind = materialKind();
  request.items = items_->value();
  if (request.kind == MaterialKind::Callsigns) {
    // The learner's weak characters come up more often, this practice's own answers counted.
    recorder_->finishWrites();
    // Without a reader, no weights are set.
    if (auto* store = host_.record().reader())
      request.weights = record::weakCharacterWeights(*store);
  } else if (request.kind == MaterialKind::Sentences) {
    // Sentences come from the texts in the current directory.
    request.source = ReadPracticeTexts(QDir::currentPath());
  } else if (request.kind == MaterialKind::MyList) {
    request.source = myList_;
  }
  // The box counts only while it is enabled, which showState allows just for Words and Callsigns,
  // so a tick left over from another material is ignored. With no known characters the item list
  // comes back empty, and startClicked then reports that too few characters are known.
  if (knownOnly_->isChecked() && knownOnly_->isEnabled()) {
    auto* store = host_.record().reader();
    request.knownCharacters = store ? record::knownCharacters(*store) : QString();
    if (request.knownCharacters.isEmpty())
      return {};
  }
  // Seeded from the clock before each draw, so runs differ.
  RandomizeFromClock();
  std::vector<QString> items;
  // Each item is cut down to its playable characters, and items left empty are dropped, so a run
  // can be shorter than the Items box or have no items at all.
  for (const QString& item : MakeMaterial(request, RandomDraw))
    if (const QString playable = PlayableCopy(item); !playable.isEmpty())
      items.push_back(playable);
  return items;
}

void CopyPracticeWindow::startClicked() {
  // Start during a run does nothing.
  if (run_)
    return;
  // Speeds the engine cannot use stop the run before it starts, not at its first item.
  const SpeedResult speeds = SpeedsOf(host_.listening());
  std::vector<QString> items = makeItems();
  // The message names the known-characters filter only when that filter was in effect.
  if (items.empty()) {
    progress_->setText(
        knownOnly_->isChecked() && knownOnly_->isEnabled()
            ? QStringLiteral("Too few characters known for \"%1\": practise in Daily Practice first, or untick "
                             "\"Only characters I know\".")
                  .arg(material_->currentText())
            : QStringLiteral("There is nothing to copy in \"%1\" yet.").arg(material_->currentText()));
    return;
  }
  CopyRunOptions options;
  // Seconds to milliseconds: 10 becomes 10000, and 0 stays 0, meaning no limit.
  options.answerTimeMs = answerTime_->value() * 1000;
  // Speed mode starts at the listening character speed, rounded; CopyRun lifts it to its floor if
  // it is lower.
  if (speedMode_->isChecked() && speedMode_->isEnabled())
    options.startSpeed = qRound(speeds.charSpeed);
  run_.emplace(std::move(items), options);
  // Each run gets a fresh player, which endRun destroys.
  player_ = host_.makePlayer();
  // Only the tone end of the last queued character marks the item heard; tone ends of earlier
  // characters are ignored. The item is timed from the tick that signal carries.
  connect(player_.get(), &NonBlockingPlayer::toneEnded, this, [this](int id, std::uint32_t tick) {
    if (id == lastId_)
      guarded([this, tick] { itemHeard(tick); });
  });
  // Without a tone end (the output failed on it), the item counts as heard once it is done.
  connect(player_.get(), &NonBlockingPlayer::finished, this, [this](int id) {
    // If a tone end already came, this second call changes nothing, because heard acts only while
    // the item is Playing.
    if (id == lastId_)
      guarded([this] { itemHeard(clock().tickMs()); });
  });
  results_->clear();
  result_->clear();
  result_->setAccessibleDescription(QString());
  copy_->clear();
  status_->clear();
  host_.beginPractice(PracticeName, [this](const QString& text) { status_->setText(text); });
  recorder_->runStarted(material_->currentText());
  // The ticker starts before the first item, so the answer time is watched from the start.
  ticker_.start();
  copy_->setFocus();
  playItem();
  showState();
}

void CopyPracticeWindow::playItem() {
  ListeningSettings settings = host_.listening();
  // Speed mode sets both the character and the overall speed to the run's speed, so the item plays
  // at that wpm throughout.
  if (run_->speedMode())
    settings.charSpeedText = settings.overallSpeedText = QString::number(run_->speed());
  settings.spacing = static_cast<WordSpacing>(spacing_->currentData().toInt());
  const SpeedResult speeds = SpeedsOf(settings);
  // Kept for handIn, which records the speeds the item actually played at.
  itemCharWpm_ = speeds.charSpeed;
  itemOverallWpm_ = speeds.overallSpeed;
  // Rendered first, all or nothing, so that a bad tone setting fails here with nothing queued.
  std::vector<std::vector<std::int16_t>> sounds;
  // Characters with no pattern queue no sound.
  for (const QChar c : run_->item())
    if (const auto pattern = MaterialPattern(c))
      sounds.push_back(sound_.renderPattern(*pattern, speeds));
  // The old playback stops only after rendering has succeeded, so a repeat cuts off what is still
  // sounding.
  player_->stop();
  for (auto& samples : sounds)
    lastId_ = player_->queueSamples(std::move(samples));
}

void CopyPracticeWindow::itemHeard(std::uint32_t tick) {
  if (!run_)
    return;
  // heard only moves the run from Playing to Answering, which starts the answer clock.
  run_->heard(tick);
  showState();
}

void CopyPracticeWindow::repeatClicked() {
  // A repeat is taken only while Playing or Answering. The item plays again, and the answer clock
  // restarts once the repeat is heard.
  if (run_ && run_->repeat()) {
    playItem();
    copy_->setFocus();
  }
  showState();
}

void CopyPracticeWindow::copyEntered() {
  // Enter between items or after the run has finished is ignored.
  if (run_ && (run_->phase() == CopyRun::Phase::Playing || run_->phase() == CopyRun::Phase::Answering))
    handIn(false);
}

void CopyPracticeWindow::handIn(bool timedOut) {
  // Stops the rest of the item, in case the copy is handed in before it has finished playing.
  player_->stop();
  // Scores the copy and moves the run to Between, which starts the wait before the next item.
  const CopyItemResult& result = run_->submit(copy_->text(), timedOut, clock().tickMs());
  copy_->clear();
  recorder_->itemCopied(result, {material_->currentText(), itemCharWpm_, itemOverallWpm_,
                                 record::recordedConditions(liveConditions().settings())});
  const QString marks = DescribeMarks(result.alignment.marks);
  // An empty or all-blank copy shows as "nothing"; anything else is escaped, because result_ shows
  // rich text.
  const QString typed =
      result.typed.trimmed().isEmpty() ? QStringLiteral("nothing") : result.typed.toHtmlEscaped();
  // Plain text for screen readers: it is both announced and set as the result's accessible
  // description.
  const QString said = QStringLiteral("%1: %2. %3").arg(result.sent, marks, Percent(result.score));
  result_->setText(QStringLiteral("<big>%1</big> &nbsp; %2<br>You typed %3%4. %5")
                       .arg(MarksHtml(result.alignment.marks), Percent(result.score), typed,
                            timedOut ? QStringLiteral(" when the answer time ran out") : QString(),
                            marks.toHtmlEscaped()));
  result_->setAccessibleDescription(said);
  Announce(*this, said);
  // The index still points at this item, because next() has not run yet; adding 1 makes it count
  // from 1.
  QString line =
      QStringLiteral("%1. %2: %3 &nbsp; %4 &nbsp; %5")
          .arg(QString::number(run_->index() + 1), result.sent.toHtmlEscaped(),
               MarksHtml(result.alignment.marks), Percent(result.score), marks.toHtmlEscaped());
  if (result.repeats > 0)
    line += QStringLiteral(" (repeated %1)").arg(result.repeats);
  if (run_->speedMode())
    line += QStringLiteral(" at %1 wpm").arg(result.speed);
  results_->append(line);
  showState();
}

void CopyPracticeWindow::tick() {
  if (!run_)
    return;
  const std::uint32_t now = clock().tickMs();
  // On timeout, whatever is in the box counts as the copy. With a zero pause the next item can
  // start in the same tick.
  if (run_->answerTimeUp(now))
    handIn(true);
  if (run_->nextItemDue(now)) {
    run_->next();
    // After the last item, next() leaves the run Finished.
    if (run_->phase() == CopyRun::Phase::Finished)
      finishRun();
    else
      playItem();
  }
  showState();
}

void CopyPracticeWindow::finishRun() {
  // The run end is recorded before endRun clears the run, while its score is still there.
  recorder_->runEnded(qRound(run_->score()));
  // In speed mode the best is kept under one fixed name with the speed score; otherwise it is kept
  // per material with the rounded percentage.
  const BestScore score = run_->speedMode()
                              ? BestScore{QStringLiteral("Callsign speed mode"), run_->speedScore(), true}
                              : BestScore{material_->currentText(), qRound(run_->score()), false};
  // Stores the best in a file in the current directory and returns the earlier best, which
  // BestText compares with this run.
  const auto before = KeepBest(QDir::current().filePath(CopyBestFileName), score);
  endRun();
  // Set after endRun, because showState with no run leaves the progress text alone, so this
  // message stays.
  progress_->setText(QStringLiteral("Done. %1 Press Start for another run.").arg(BestText(score, before)));
}

void CopyPracticeWindow::pauseClicked() {
  if (!run_)
    return;
  // A pause holds the run once the current item is over; resume restarts the answer time or the
  // wait between items.
  if (run_->paused())
    run_->resume(clock().tickMs());
  else
    run_->pause();
  copy_->setFocus();
  showState();
}

void CopyPracticeWindow::stopClicked() {
  if (!run_)
    return;
  // Records the score so far as the run's rating.
  recorder_->runEnded(qRound(run_->score()));
  endRun();
  progress_->setText(QStringLiteral("Stopped."));
}

// Returns at once without a run, so the destructor, close, quit and finish may each call it.
void CopyPracticeWindow::endRun() {
  if (!run_)
    return;
  ticker_.stop();
  // Destroying the player drops any queued sound, and its signals go with it.
  player_.reset();
  host_.endPractice(PracticeName);
  // The final score is shown before the run is cleared, because showState without a run leaves the
  // score line as it is.
  score_->setText(ScoreText(*run_));
  run_.reset();
  showState();
}

void CopyPracticeWindow::showState() {
  const bool running = run_.has_value();
  // Speed mode is offered for Callsigns only, and the known-characters filter for Callsigns and
  // Words.
  const bool callsigns = materialKind() == MaterialKind::Callsigns;
  for (QWidget* setting : std::initializer_list<QWidget*>{material_, items_, spacing_, answerTime_})
    setting->setEnabled(!running);
  speedMode_->setEnabled(!running && callsigns);
  knownOnly_->setEnabled(!running && (callsigns || materialKind() == MaterialKind::Words));
  start_->setEnabled(!running);
  stop_->setEnabled(running);
  pause_->setEnabled(running);
  pause_->setText(running && run_->paused() ? QStringLiteral("Res&ume") : QStringLiteral("Pa&use"));
  pause_->setAccessibleName(running && run_->paused() ? QStringLiteral("Resume") : QStringLiteral("Pause"));
  repeat_->setEnabled(
      running && (run_->phase() == CopyRun::Phase::Playing || run_->phase() == CopyRun::Phase::Answering));
  if (!running)
    return;
  // The min keeps the display at "Item 20 of 20" when the index has reached the count.
  QString progress =
      QStringLiteral("Item %1 of %2").arg(std::min(run_->index() + 1, run_->count())).arg(run_->count());
  if (run_->speedMode())
    progress += QStringLiteral(" at %1 wpm").arg(run_->speed());
  switch (run_->phase()) {
  case CopyRun::Phase::Playing:
    progress += QStringLiteral(": listen");
    break;
  case CopyRun::Phase::Answering:
    progress += QStringLiteral(": type your copy and press Enter");
    break;
  default:
    break;
  }
  // Paused between items, the run is held now; paused during an item, it holds once that item is
  // done.
  if (run_->paused())
    progress += run_->phase() == CopyRun::Phase::Between
                    ? QStringLiteral(": paused, press Resume (Ctrl+P) to go on")
                    : QStringLiteral(" (the run holds after this item)");
  progress_->setText(progress);
  score_->setText(ScoreText(*run_));
}

// The factory captures the host by reference, so the host must outlive the window it makes.
void installCopyPractice(PracticeHost& host) {
  AddPracticeWindow(host, host.practiceMenu(), QStringLiteral("&Copy Practice…"), "CopyPracticeMenuItem",
                    [&host] { return new CopyPracticeWindow(host); });
}

} // namespace lerno
