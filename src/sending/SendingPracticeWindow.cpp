/*
 * Runs the sending-practice dialog. Keys from the keying area go through held_ to the keying
 * output, unless the key thread has already keyed them. The output's tone edges feed decoder_, and
 * a 10 ms timer closes characters and words as the silence grows. Each closed word is matched
 * against the target, shown with marks, timing and fist rating, and passed to log. The output,
 * direct keys and key thread exist only between showEvent and hideEvent, which take the keyer and
 * hand it back in reverse order. Each change to a control goes through settingsChanged, which
 * copies the controls into settings_ and saves them.
 */
#include "sending/SendingPracticeWindow.h"

#include "material/Material.h"
#include "material/MaterialCode.h"
#include "platform/Accessibility.h"
#include "platform/AccessibleNames.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "sending/KeyingArea.h"
#include "sending/KeyingPicture.h"
#include "sending/KeyThread.h"
#include "sending/SendingKeysDialog.h"
#include "sound/AudioFormat.h"
#include "sound/NonBlockingPlayer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>
#include <utility>

namespace lerno {

namespace {

// These bound the speed box, and the speed taken on opening is clamped into them: a characterSpeed
// of 80 shows as 60, and one of 3 shows as 5.
constexpr int LowestWpm = 5, HighestWpm = 60;
// A Words target takes up to five drawn words at once; a callsign or QSO phrase target takes one.
constexpr int WordsPerTarget = 5;
constexpr int DecodedShown = 2000; // characters of the decoded text kept on screen

// The colon is added here, and the buddy ties the label's mnemonic to the control.
QLabel* Buddy(const QString& caption, QWidget* control) {
  auto* label = new QLabel(caption + QLatin1Char(':'));
  label->setBuddy(control);
  return label;
}

} // namespace

SendingPracticeWindow::SendingPracticeWindow(const QString& settingsPath, QWidget* parent)
    : QDialog(parent), settingsPath_(settingsPath), settings_(LoadSendingSettings(settingsPath, &unreadable_)) {
  setObjectName(QStringLiteral("SendingPracticeWindow"));
  setWindowTitle(QStringLiteral("Sending Practice"));
  auto* page = new QVBoxLayout(this);

  auto* keyer = new QGridLayout;
  // Items are added in KeyerMode order, because mode() casts the current index straight back to
  // KeyerMode and settings_.mode is cast to an index below.
  modeBox_ = Named(new QComboBox, "SendingMode", QStringLiteral("Mode"));
  for (const KeyerMode mode : {KeyerMode::Straight, KeyerMode::IambicA, KeyerMode::IambicB})
    modeBox_->addItem(KeyerModeName(mode));
  modeBox_->setCurrentIndex(static_cast<int>(settings_.mode));
  // The speed is not taken from settings_; showEvent sets it from characterSpeed each time the
  // window opens.
  speed_ = Named(new QSpinBox, "SendingSpeed", QStringLiteral("Keyer speed, wpm"));
  speed_->setRange(LowestWpm, HighestWpm);
  swap_ = Named(new QCheckBox(QStringLiteral("Swap Paddles")), "SwapPaddles", QStringLiteral("Swap Paddles"));
  swap_->setChecked(settings_.swapPaddles);
  conditions_ = Named(new QCheckBox(QStringLiteral("Conditions on sidetone")), "ConditionsOnSidetone",
                      QStringLiteral("Conditions on sidetone"));
  conditions_->setChecked(settings_.conditionsOnSidetone);
  keys_ = Named(new QPushButton(QStringLiteral("Keys…")), "SendingKeys", QStringLiteral("Keys…"));
  keys_->setAutoDefault(false); // Return in the keying area opens nothing
  keyer->addWidget(Buddy(QStringLiteral("Mode"), modeBox_), 0, 0);
  keyer->addWidget(modeBox_, 0, 1);
  keyer->addWidget(Buddy(QStringLiteral("Keyer speed, wpm"), speed_), 0, 2);
  keyer->addWidget(speed_, 0, 3);
  keyer->addWidget(swap_, 1, 0, 1, 2);
  keyer->addWidget(conditions_, 1, 2, 1, 2);
  keyer->addWidget(keys_, 0, 4);
  page->addLayout(keyer);

  auto* target = new QHBoxLayout;
  // These five items must stay in SendingTargetKind order, since the current index is cast to that
  // enum throughout.
  targetKind_ = Named(new QComboBox, "SendingTarget", QStringLiteral("Target"));
  targetKind_->addItems({QStringLiteral("Weak Characters"), QStringLiteral("Words"),
                         QStringLiteral("Callsigns"), QStringLiteral("QSO Phrases"),
                         QStringLiteral("Typed Text")});
  // A saved index outside the list is clamped, so a stored 9 opens on Typed Text and a negative
  // one on Weak Characters.
  targetKind_->setCurrentIndex(std::clamp(settings_.target, 0, targetKind_->count() - 1));
  targetText_ = Named(new QLineEdit, "SendingTargetText", QStringLiteral("Send"));
  next_ = Named(new QPushButton(QStringLiteral("Next")), "SendingNext", QStringLiteral("Next"));
  next_->setAutoDefault(false);
  // Alt+L: Ctrl is a paddle.
  listen_ = Named(new QPushButton(QStringLiteral("&Listen")), "SendingListen", QStringLiteral("Listen"));
  listen_->setAutoDefault(false);
  target->addWidget(Buddy(QStringLiteral("Target"), targetKind_));
  target->addWidget(targetKind_);
  target->addWidget(Buddy(QStringLiteral("Send"), targetText_));
  target->addWidget(targetText_, 1);
  target->addWidget(next_);
  target->addWidget(listen_);
  page->addLayout(target);

  key_ = new KeyingArea;
  page->addWidget(key_);

  auto* results = new QFormLayout;
  decoded_ = Named(new QPlainTextEdit, "SendingDecoded", QStringLiteral("Decoded"));
  decoded_->setReadOnly(true);
  decoded_->setMaximumHeight(60);
  judged_ = Named(new QLabel, "SendingWords", QStringLiteral("Words sent"));
  judged_->setTextFormat(Qt::RichText);
  QFont big = judged_->font();
  big.setPointSizeF(big.pointSizeF() * 1.5);
  judged_->setFont(big);
  rating_ = Named(new QLabel(QStringLiteral("–")), "FistRating", QStringLiteral("Fist rating"));
  rating_->setFont(big);
  timing_ = Named(new QPlainTextEdit, "SendingTiming", QStringLiteral("Timing"));
  timing_->setReadOnly(true);
  timing_->setFixedHeight(timing_->fontMetrics().lineSpacing() * 6);
  picture_ = new KeyingPicture;
  results->addRow(Buddy(QStringLiteral("Decoded"), decoded_), decoded_);
  results->addRow(Buddy(QStringLiteral("Words sent"), judged_), judged_);
  results->addRow(Buddy(QStringLiteral("Fist rating"), rating_), rating_);
  results->addRow(Buddy(QStringLiteral("Timing"), timing_), timing_);
  results->addRow(new QLabel(QStringLiteral("Picture:")), picture_);
  page->addLayout(results);
  status_ = Named(new QLabel, "SendingStatus", QStringLiteral("Status"));
  status_->setWordWrap(true);
  page->addWidget(status_);

  // Both key directions go through guardedKey, whose result tells the keying area whether the key
  // was a keying key and should go no further.
  key_->pressed = [this](const KeyStroke& stroke, bool repeat) { return guardedKey(stroke, repeat, true); };
  key_->released = [this](const KeyStroke& stroke, bool repeat) { return guardedKey(stroke, repeat, false); };
  // Losing focus releases every held key, so a paddle held while the learner clicks elsewhere does
  // not go on keying.
  key_->focusLost = [this] { releaseAll(); };
  // Regaining focus re-arms the direct keys that releaseAll disarmed.
  key_->focusGained = [this] {
    if (direct_)
      direct_->arm(true);
  };
  decodeTimer_.setInterval(DecodeIntervalMs);
  // keyed starts this timer, and decodeTick stops it once the decoder is idle.
  connect(&decodeTimer_, &QTimer::timeout, this, [this] { guarded([this] { decodeTick(); }); });

  // Turns a member function into a slot that runs it inside guarded.
  const auto handler = [this](void (SendingPracticeWindow::*call)()) {
    return [this, call] { guarded([this, call] { (this->*call)(); }); };
  };
  connect(modeBox_, &QComboBox::currentIndexChanged, this, handler(&SendingPracticeWindow::keyerChanged));
  connect(speed_, &QSpinBox::valueChanged, this, handler(&SendingPracticeWindow::keyerChanged));
  connect(swap_, &QCheckBox::toggled, this, handler(&SendingPracticeWindow::settingsChanged));
  connect(conditions_, &QCheckBox::toggled, this, [this](bool on) {
    guarded([this, on] {
      if (output_)
        output_->setConditionsOn(on);
      settingsChanged();
    });
  });
  // A window still open when the program ends closes first, so that its session ends.
  connect(qApp, &QCoreApplication::aboutToQuit, this, &QDialog::close);
  connect(targetKind_, &QComboBox::currentIndexChanged, this, [this] {
    guarded([this] {
      settingsChanged();
      newTarget();
    });
  });
  connect(next_, &QPushButton::clicked, this, handler(&SendingPracticeWindow::newTarget));
  connect(listen_, &QPushButton::clicked, this, handler(&SendingPracticeWindow::listen));
  // The learner's edits become the target at once and start a new attempt; setText from code does
  // not emit textEdited, so setTargetText does the same by hand.
  connect(targetText_, &QLineEdit::textEdited, this, [this](const QString& text) {
    target_ = SendingTarget(text);
    freshTarget_ = true;
  });
  connect(keys_, &QPushButton::clicked, this, handler(&SendingPracticeWindow::editKeys));
  // Shows the key hint for the loaded mode and bindings before any change is made.
  describeKeys();
}

SendingPracticeWindow::~SendingPracticeWindow() {
  // A window destroyed while open still hands the keyer back; after hideEvent output_ is null, so
  // stopKeying is not called twice.
  if (output_ && stopKeying)
    stopKeying();
}

KeyerMode SendingPracticeWindow::mode() const {
  return static_cast<KeyerMode>(modeBox_->currentIndex());
}
int SendingPracticeWindow::keyerWpm() const {
  return speed_->value();
}

void SendingPracticeWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  guarded([this] {
    {
      // The signals are blocked so setting the speed does not run keyerChanged and save settings
      // before the output exists; keyerChanged is called explicitly below.
      const QSignalBlocker quiet(speed_);
      speed_->setValue(std::clamp(characterSpeed(), LowestWpm, HighestWpm));
    }
    // The output is taken once per opening: hideEvent resets output_, and a repeated show while it
    // is set keeps the same one.
    if (!output_) {
      output_ = &startKeying();
      output_->onKeyed = [this](const ToneEdge& edge) { keyed(edge); };
      // The direct keys wrap the output and the key thread is handed them, so the output comes
      // first and the bindings are set up before the thread starts.
      direct_ = std::make_unique<DirectKeys>(*output_);
      setUpDirectKeys();
      keyThread_ = StartKeyThread(winId(), *direct_);
    }
    output_->setConditionsOn(conditions_->isChecked());
    keyerChanged();
    // Reopening keeps an unfinished target; a new one is drawn only when there is none, and never
    // over typed text.
    if (target_.words().isEmpty() &&
        static_cast<SendingTargetKind>(targetKind_->currentIndex()) != SendingTargetKind::TypedText)
      newTarget();
    // An empty status still carries the notice about unreadable settings.
    if (!unreadable_.isEmpty())
      say(QString());
    key_->setFocus();
  });
}

void SendingPracticeWindow::hideEvent(QHideEvent* event) {
  guarded([this] {
    // If the window was hidden without having been shown, nothing was taken.
    if (!output_)
      return;
    // Teardown runs in reverse of showEvent: held keys are released, then the key thread that was
    // handed *direct_ goes, then the direct keys built on *output_, and only then is the output
    // stopped and handed back.
    releaseAll();
    keyThread_.reset();
    direct_.reset();
    // The player goes while the sound engine is still there.
    player_.reset();
    setListening(false);
    output_->stop();
    // This is cleared before the output is handed back, so no later edge reaches this window.
    output_->onKeyed = nullptr;
    output_ = nullptr;
    stopKeying();
    // The word under way when the window closes still counts.
    decoder_.AdvanceTo(std::numeric_limits<std::int64_t>::max() / 2);
    decodeTick();
    // The timer is stopped after the final tick, which may already have stopped it if the decoder
    // is idle.
    decodeTimer_.stop();
    if (log)
      log->practiceEnded();
  });
  QDialog::hideEvent(event);
}

bool SendingPracticeWindow::guardedKey(const KeyStroke& stroke, bool autoRepeat, bool down) {
  bool taken = false;
  guarded([&] {
    const QString name = KeyName(stroke);
    // held_ is updated even while no output is open, so each key's down and up stay paired.
    const std::optional<KeyInput> input = InputForKey(settings_.keys, mode(), swap_->isChecked(), name);
    const KeyAction action = down ? held_.down(name, input, autoRepeat) : held_.up(name, input, autoRepeat);
    taken = action.taken;
    // A key the key thread read has keyed already.
    if (!output_ || (keyThread_ && DirectStroke(stroke.nativeScanCode, stroke.nativeVirtualKey)))
      return;
    if (action.press)
      output_->press(*action.press);
    if (action.release)
      output_->release(*action.release);
  });
  return taken;
}

void SendingPracticeWindow::releaseAll() {
  if (direct_)
    direct_->arm(false);
  // held_.releaseAll returns every input still down, and each is released on the output when there
  // is one.
  for (const KeyInput input : held_.releaseAll())
    if (output_)
      output_->release(input);
}

bool SendingPracticeWindow::decoderIdle() const {
  return decoder_.Idle();
}

// Words already closed by the old decoder are judged, and its text kept, before it is replaced, so
// nothing keyed is lost.
void SendingPracticeWindow::restartDecoder(double ditLength) {
  for (const DecodedWord& word : decoder_.TakeWords())
    judge(word);
  // Only the last 2000 characters of the combined text are kept.
  decodedBefore_ = QString(decodedBefore_ + decoder_.Text()).right(DecodedShown);
  decoder_ = KeyingDecoder(ditLength);
}

void SendingPracticeWindow::keyed(const ToneEdge& edge) {
  // The decoder is fed the edge times in the output's sample clock.
  edge.down ? decoder_.KeyDown(edge.at) : decoder_.KeyUp(edge.at);
  lastEdgeAt_ = edge.at;
  // The edge's sample time, together with the clock tick at which it arrived, lets outputNow
  // extrapolate the output clock between edges.
  lastEdgeTick_ = clock().tickMs();
  keyIsDown_ = edge.down;
  key_->setTone(edge.down);
  // The timer runs only while the window is shown; hideEvent finishes decoding by itself.
  if (isVisible())
    decodeTimer_.start();
}

std::int64_t SendingPracticeWindow::outputNow() const {
  // For example, a lastEdgeTick_ of 4294967290 and a tick of 6 give since = 12 ms, which adds 12 ×
  // SampleRate / 1000 samples to the last edge.
  const std::uint32_t since = clock().tickMs() - lastEdgeTick_; // the tick wraps; the difference does not
  return lastEdgeAt_ + static_cast<std::int64_t>(since) * SampleRate / 1000;
}

void SendingPracticeWindow::decodeTick() {
  // Silence grows only while the key is up; while it is down, the decoder waits for the up edge.
  if (!keyIsDown_)
    decoder_.AdvanceTo(outputNow());
  const QString text = QString(decodedBefore_ + decoder_.Text()).right(DecodedShown);
  // The timer fires every 10 ms, and the text box is rewritten only when its text has changed.
  if (decoded_->toPlainText() != text)
    decoded_->setPlainText(text);
  for (const DecodedWord& word : decoder_.TakeWords())
    judge(word);
  // Idle means no key is down and every word is closed; the next edge starts the timer again.
  if (decoderIdle())
    decodeTimer_.stop();
}

void SendingPracticeWindow::judge(const DecodedWord& word) {
  // The unreadable-settings notice lasts until the first word is judged.
  unreadable_.clear();
  // match returns the part of the target this keyed word lands on, or an empty string when it
  // lands nowhere.
  WordFeedback feedback = FeedbackOf(target_.match(word.text), word);
  // The first word after a new target starts fresh marks and a fresh timing attempt.
  if (std::exchange(freshTarget_, false)) {
    judgedHtml_.clear();
    attemptSpans_.clear();
  }
  // The fist is rated over the whole attempt so far: a word of one character alone shows
  // neither a ratio nor a spread.
  attemptSpans_.insert(attemptSpans_.end(), word.spans.begin(), word.spans.end());
  feedback.timing.fistRating = AnalyseTiming(attemptSpans_).fistRating;
  // When there is no target part to compare, the decoded text is shown as it is, escaped for the
  // rich-text label.
  const QString marks =
      feedback.target.isEmpty() ? feedback.decoded.toHtmlEscaped() : MarksHtml(feedback.alignment.marks);
  judgedHtml_ += (judgedHtml_.isEmpty() ? QString() : QStringLiteral(" &nbsp; ")) + marks;
  judged_->setText(judgedHtml_);
  judged_->setAccessibleDescription(WordDescription(feedback));
  Announce(*this, judged_->accessibleDescription());
  timing_->setPlainText(TimingText(feedback.timing));
  // A dash stands in for a rating the timing could not measure.
  rating_->setText(feedback.timing.measured ? QString::number(feedback.timing.fistRating)
                                            : QStringLiteral("–"));
  picture_->setWord(feedback);
  if (log)
    log->wordSent(feedback, mode());
  // Only a finished, non-empty target moves on.
  if (!target_.done() || target_.words().isEmpty())
    return;
  // The whole target was keyed: the next one, or the same typed text again.
  if (static_cast<SendingTargetKind>(targetKind_->currentIndex()) == SendingTargetKind::TypedText)
    setTargetText(targetText_->text());
  else
    newTarget();
  freshTarget_ = true;
}

void SendingPracticeWindow::say(const QString& text) {
  // Settings that could not be read are named until the first word is keyed; the defaults
  // are saved in their place.
  const QString notice = unreadable_.isEmpty() ? QString() : UnreadableSettingsMessage(settingsPath_, unreadable_);
  // The pattern "." keeps only non-empty entries, so a missing notice leaves no stray space: an
  // empty notice and the text "X" give "X".
  status_->setText(QStringList{notice, text}.filter(QRegularExpression(QStringLiteral("."))).join(QLatin1Char(' ')));
}

void SendingPracticeWindow::setTargetText(const QString& text) {
  targetText_->setText(text);
  // target_ and freshTarget_ are set here because setText does not emit textEdited.
  target_ = SendingTarget(text);
  freshTarget_ = true;
}

void SendingPracticeWindow::newTarget() {
  const auto kind = static_cast<SendingTargetKind>(targetKind_->currentIndex());
  // This clears the previous message; the unreadable notice, if any, stays.
  say(QString());
  if (kind == SendingTargetKind::TypedText) {
    setTargetText(targetText_->text());
    say(QStringLiteral("Type what you want to send in the \"Send\" box."));
    return;
  }
  if (kind == SendingTargetKind::WeakCharacters) {
    const std::optional<QString> groups = weakCharacters();
    if (!groups)
      say(QStringLiteral("Nothing recorded yet: run a drill first, or pick another target."));
    // With nothing recorded, the target is empty, and an empty SendingTarget counts as done at
    // once.
    setTargetText(groups.value_or(QString()));
    return;
  }
  // Material is drawn in a batch and kept in pending_; it is drawn again when used up or when
  // another kind is picked, so switching back does not resume the old batch.
  if (pending_.empty() || pendingKind_ != kind) {
    MaterialRequest request;
    request.kind = kind == SendingTargetKind::Words       ? MaterialKind::Words
                   : kind == SendingTargetKind::Callsigns ? MaterialKind::Callsigns
                                                          : MaterialKind::QsoPhrases;
    // The weights make the learner's weak characters come up more often in the drawn material.
    request.weights = weakWeights();
    const std::vector<QString> items = MakeMaterial(request, draw);
    pending_.assign(items.begin(), items.end());
    pendingKind_ = kind;
  }
  if (pending_.empty()) {
    say(QStringLiteral("There is no material of this kind: pick another target."));
    setTargetText(QString());
    return;
  }
  // Words come a few at a time; a callsign or a phrase of a contact is a target of its own.
  QStringList items;
  const int count = kind == SendingTargetKind::Words ? WordsPerTarget : 1;
  // For example, with 3 words left in pending_, a Words target has those 3, and the next Next
  // draws a fresh batch.
  while (!pending_.empty() && items.size() < count) {
    items << pending_.front();
    pending_.pop_front();
  }
  setTargetText(items.join(QLatin1Char(' ')));
}

void SendingPracticeWindow::listen() {
  if (!makePlayer || !renderPattern)
    return;
  SpeedInput speed;
  // Character speed and overall speed are both the keyer's, given as text the way CalculateSpeed
  // takes them.
  speed.charSpeedText = speed.overallSpeedText = QString::number(keyerWpm());
  const SpeedResult lengths = CalculateSpeed(speed);
  // Rendered first, all or nothing, so that a bad tone setting fails here with nothing queued.
  std::vector<std::vector<std::int16_t>> sounds;
  // Each character of the target that has a pattern is rendered separately; characters without one
  // are skipped.
  for (const QChar c : target_.words().join(QLatin1Char(' ')))
    if (const auto pattern = MaterialPattern(c))
      sounds.push_back(renderPattern(*pattern, lengths));
  if (sounds.empty()) {
    say(QStringLiteral("There is nothing to listen to: pick a target first."));
    return;
  }
  if (!player_) {
    player_ = makePlayer();
    // Listen counts as over only when finished arrives with the player idle.
    connect(player_.get(), &NonBlockingPlayer::finished, this, [this] {
      if (player_->idle())
        guarded([this] { setListening(false); });
    });
  }
  player_->stop(); // a second Listen starts again
  for (auto& samples : sounds)
    player_->queueSamples(std::move(samples));
  setListening(true);
  key_->setFocus();
}

void SendingPracticeWindow::setListening(bool on) {
  // The band is switched only on a change, so a second Listen while playing does not call it
  // again.
  if (std::exchange(listening_, on) != on && bandWhileListening)
    bandWhileListening(on);
}

void SendingPracticeWindow::keyerChanged() {
  if (output_)
    output_->setKeyer(mode(), keyerWpm());
  // Nothing under way: the decoder's first guess is the keyer's speed.
  if (decoderIdle())
    restartDecoder(KeyerDitLength(keyerWpm()));
  settingsChanged();
  describeKeys();
}

void SendingPracticeWindow::settingsChanged() {
  // Copies the controls into settings_ and saves the whole set on every change.
  settings_.mode = mode();
  settings_.swapPaddles = swap_->isChecked();
  settings_.conditionsOnSidetone = conditions_->isChecked();
  settings_.target = targetKind_->currentIndex();
  // The direct keys get the new mode, swap and bindings at once.
  setUpDirectKeys();
  const QString failure = SaveSendingSettings(settingsPath_, settings_);
  // Said once per opening of the window; keying goes on.
  if (!failure.isEmpty() && !std::exchange(saveFailureShown_, true))
    dialogs().warning(failure);
  describeKeys();
}

void SendingPracticeWindow::setUpDirectKeys() {
  if (direct_)
    direct_->setup({settings_.keys, mode(), swap_->isChecked()});
}

void SendingPracticeWindow::describeKeys() {
  const KeyBindings& keys = settings_.keys;
  QString text;
  if (mode() == KeyerMode::Straight) {
    text = QStringLiteral("Straight key: %1").arg(keys.straight.join(QStringLiteral(" or ")));
  } else {
    // Swapping shows the dah keys as Dit: with dit bound to A and dah to B, the swapped hint reads
    // "Dit: B. Dah: A."
    const bool swapped = swap_->isChecked();
    text = QStringLiteral("Dit: %1. Dah: %2.")
               .arg((swapped ? keys.dah : keys.dit).join(QStringLiteral(" or ")),
                    (swapped ? keys.dit : keys.dah).join(QStringLiteral(" or ")));
  }
  key_->keysText = text;
  key_->showHint();
}

void SendingPracticeWindow::editKeys() {
  // Keys still held when the dialog takes focus are released first.
  releaseAll();
  auto* dialog = new SendingKeysDialog(settings_.keys, this);
  // The dialog deletes itself on close; open() shows it window-modal and returns at once.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Chosen bindings go through settingsChanged, which saves them and passes them to the direct
  // keys and the hint.
  dialog->chosen = [this](const KeyBindings& keys) {
    settings_.keys = keys;
    settingsChanged();
  };
  // Whatever the outcome, focus goes back to the keying area.
  connect(dialog, &QDialog::finished, key_, [this] { key_->setFocus(); });
  dialog->open();
}

} // namespace lerno
