#include "sound/SoundUnit.h"

#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "conditions/LiveConditions.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/MessageLoop.h"
#include "sending/Sidetone.h"
#include "sound/MorseCode.h"
#include "sound/NonBlockingPlayer.h"
#include "sound/PortAudioBackend.h"
#include "sound/ToneSynth.h"

#include <QCheckBox>
#include <QSpinBox>
#include <array>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

namespace {

TfrmSoundUnit::BackendFactory backendFactory;

std::unique_ptr<lerno::AudioBackend> openedBackend() {
  if (backendFactory)
    return backendFactory();
  return std::make_unique<lerno::PortAudioBackend>();
}

// What the renderer reads, taken afresh for every character: the lengths and pitch, and
// the rise/fall box's text as it stands.
lerno::SynthState synthState(const TfrmSoundUnit& unit) {
  lerno::SynthState state;
  state.DitLen = unit.DitLen;
  state.DahLen = unit.DahLen;
  state.CharGapLen = unit.CharGapLen;
  state.WordGapLen = unit.WordGapLen;
  state.Frequency = unit.Frequency;
  state.RiseFallText = frmTester->SpinEdit2->text();
  state.WaveTable = unit.WaveTable.get();
  state.Phase = unit.Phase;
  return state;
}

} // namespace

void TfrmSoundUnit::setBackendFactory(BackendFactory factory) { backendFactory = std::move(factory); }

TfrmSoundUnit::TfrmSoundUnit() {
  setObjectName(QStringLiteral("frmSoundUnit"));
  setWindowTitle(QStringLiteral("Zadav Udididu"));
  setFixedSize(124, 61);
  restTimer_.setSingleShot(true);
  restTimer_.setInterval(RestAfterMs);
  connect(&restTimer_, &QTimer::timeout, this, &TfrmSoundUnit::restOutput);
  edgeTimer_.setInterval(EdgeDeliveryMs);
  connect(&edgeTimer_, &QTimer::timeout, this, &TfrmSoundUnit::keyingTick);
}

TfrmSoundUnit::~TfrmSoundUnit() = default;

namespace {
const QString SoundBackText = QStringLiteral("Sound is back.");

QString outputFault(int code) {
  return QStringLiteral("Error playing waveform audio: %1. Going on without sound until it is back.")
      .arg(lerno::WaveErrorText(code));
}
} // namespace

void TfrmSoundUnit::FormCreate() {
  // The window keeps the application's icon; it is never shown.
  WaveHeader = std::make_unique<TWaveHeader>();
  BufferSize = 2 * lerno::SampleBufferSize;
  SampleBuffer.assign(lerno::SampleBufferSize, 0);
  WaveOutHandle.reset();
  WaveTable = std::make_unique<std::int16_t[]>(lerno::WaveTableSize);
  Playing = false;

  WaveFormat = {1, 1, lerno::SampleRate, 2 * lerno::SampleRate, 2, 16, 0};

  player_ = std::make_unique<lerno::NonBlockingPlayer>(*this);
  player_->setPracticeName(QStringLiteral("the main window"));
  auto backend = openedBackend();
  // The sidetone runs the band conditions after (or around) itself.
  backend->setOutputProcessor(&lerno::sidetone());
  const int code = backend->open();
  if (code == 0) {
    WaveOutHandle = std::move(backend);
    restTimer_.start();
  } else if (code == lerno::AudioBackend::OpenPending) {
    // The device has not answered yet: silent running until it does.
    failedOutput_ = std::move(backend);
    opening_ = openingAtStart_ = true;
    openAsked_.start();
    reopen_.failed(lerno::clock().tickMs());
  } else {
    backend->close();
    failedOutput_ = std::move(backend);
    lerno::dialogs().warning(QStringLiteral("Error opening waveform audio!\r\n") + lerno::WaveErrorText(code));
  }

  DitLen = 1200;
  Frequency = 800;
  MakeWaveTable();
}

void TfrmSoundUnit::FormDestroy() {
  stopKeying();
  restTimer_.stop();
  player_.reset();
  holder_ = nullptr;
  practices_.clear();
  lerno::liveConditions().setPractising(false);
  if (WaveOutHandle) {
    WaveOutHandle->close();
    WaveOutHandle.reset();
  }
}

void TfrmSoundUnit::PlayChar(char ch, lerno::PlayUntil until) {
  toneEndTick_.reset();
  unheardMs_ = 0;
  *WaveHeader = {SampleBuffer.data(), BufferSize, 1};
  lerno::SynthState state = synthState(*this);
  lerno::liveConditions().setPitch(Frequency); // the filter and the other station follow the tone
  const int bytes = lerno::RenderChar(SampleBuffer, static_cast<unsigned char>(ch), state);
  Phase = state.Phase;
  BufferSize = static_cast<std::int32_t>(2 * SampleBuffer.size());
  *WaveHeader = {SampleBuffer.data(), bytes, 1};
  if (bytes == 0)
    return;
  // Another practice's item is heard whole first; this character then, never skipped.
  waitForOutput();
  while (outputComing())
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // No output: return at once.
  if (!WaveOutHandle || Playing) {
    if (failedOutput_ && reopen_.lost()) {
      unheardMs_ = static_cast<std::uint32_t>(bytes / 2 * 1000 / lerno::SampleRate);
      lastAskedAt_ += unheardMs_; // the run goes on meanwhile, unheard
    }
    return;
  }
  const auto played = player_->playAndWait({SampleBuffer.data(), SampleBuffer.data() + bytes / 2}, until);
  toneEndTick_ = played.toneEndTick;
}

void TfrmSoundUnit::PlaySilence(std::uint32_t ms, const std::function<bool()>& ended) {
  // Each piece leaves the next one time to follow, as a character's trailing silence does.
  constexpr std::uint32_t PieceMs = 250;
  std::uint32_t left = ms;
  while (left > 0 && !ended()) {
    waitForOutput();
    while (outputComing())
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (!WaveOutHandle || Playing) {
      lerno::WaitResponsively(left, ended);
      return;
    }
    // No short last piece: the output must not run dry before the next character.
    const std::uint32_t piece = left < 2 * PieceMs ? left : PieceMs;
    const std::size_t samples = piece * static_cast<std::size_t>(lerno::SampleRate / 1000);
    if (!player_->playAndWait(std::vector<std::int16_t>(samples, 0), lerno::PlayUntil::NextCharacterDue).sounded)
      continue; // the rest of the wait is only time
    left -= piece;
    lerno::ProcessMessages();
  }
}

lerno::AudioBackend* TfrmSoundUnit::beginPlaying() {
  // A stream that died by itself (the sound server went away) is found here too.
  if (WaveOutHandle && WaveOutHandle->failed())
    outputFailed();
  reopenWhenDue(true);
  if (!WaveOutHandle || Playing)
    return nullptr;
  restTimer_.stop();
  Playing = true;
  return WaveOutHandle.get();
}

bool TfrmSoundUnit::endPlaying(bool sounded) {
  Playing = false;
  lastAskedAt_ = lerno::clock().tickMs();
  if (!sounded) {
    if (WaveOutHandle)
      outputFailed();
    return false;
  }
  if (reopen_.lost()) {
    // The status line still says the sound went.
    if (onNews)
      onNews(SoundBackText);
    else if (frmTester)
      frmTester->SetStatusText(SoundBackText);
  }
  reopen_.recovered();
  restTimer_.start();
  return true;
}

bool TfrmSoundUnit::takeOutput(lerno::NonBlockingPlayer& player) {
  if (!holder_ || holder_ == &player) {
    holder_ = &player;
    return true;
  }
  if (waiterNoted_ != &player) {
    waiterNoted_ = &player;
    notice(QStringLiteral("Waiting for %1 to finish playing").arg(holder_->practiceName()));
  }
  return false;
}

void TfrmSoundUnit::releaseOutput(lerno::NonBlockingPlayer& player) {
  if (holder_ == &player)
    holder_ = nullptr;
  if (waiterNoted_ == &player)
    waiterNoted_ = nullptr;
}

void TfrmSoundUnit::waitForOutput() {
  if (!holder_ || holder_ == player_.get())
    return;
  notice(QStringLiteral("Waiting for %1 to finish playing").arg(holder_->practiceName()));
  // The holder's timer would feed it too; fed here, the wait does not depend on it.
  while (holder_ && holder_ != player_.get()) {
    lerno::NonBlockingPlayer* holder = holder_;
    holder->feed();
    if (holder_ == holder)
      holder->pause();
    lerno::ProcessMessages();
  }
}

void TfrmSoundUnit::notice(const QString& text) {
  if (onNotice)
    onNotice(text);
  else if (frmTester)
    frmTester->SetStatusText(text);
}

void TfrmSoundUnit::outputFailed() {
  // Characters go on silently meanwhile, as with no device. Said in the status line, not in
  // a box: a practice goes on, and no box takes the learner's keys.
  WaveOutHandle->close();
  failedOutput_ = std::move(WaveOutHandle);
  if (!reopen_.lost())
    notice(outputFault(68));
  reopen_.failed(lerno::clock().tickMs());
}

bool TfrmSoundUnit::outputComing() {
  reopenWhenDue(true);
  return opening_ && !openAsked_.hasExpired(OpenWaitMs);
}

void TfrmSoundUnit::reopenWhenDue(bool forSound) {
  // An output that could not be opened at start-up stays silent; one that failed while
  // playing (a sound server restarted, a device stalled) is tried again: when the back-off
  // allows, and at once for the first sound after a quiet while, which may be a new run
  // after the server came back.
  const std::uint32_t now = lerno::clock().tickMs();
  const bool newRun = forSound && now - lastAskedAt_ >= NewRunAfterMs;
  if (forSound)
    lastAskedAt_ = now;
  if (WaveOutHandle || !failedOutput_)
    return;
  int code = lerno::AudioBackend::OpenPending;
  if (opening_) {
    code = failedOutput_->openResult();
  } else if (reopen_.due(now) || (reopen_.lost() && newRun)) {
    openAsked_.start();
    code = failedOutput_->open();
  } else {
    return;
  }
  opening_ = code == lerno::AudioBackend::OpenPending;
  if (opening_)
    return;
  if (code == 0) {
    openingAtStart_ = false;
    WaveOutHandle = std::move(failedOutput_);
    outputReopened();
    return;
  }
  if (std::exchange(openingAtStart_, false))
    notice(QStringLiteral("Error opening waveform audio: %1").arg(lerno::WaveErrorText(code)));
  failedOutput_->close();
  reopen_.failed(lerno::clock().tickMs());
}

void TfrmSoundUnit::outputReopened() {
  if (keying())
    WaveOutHandle->setLowLatency(true);
  restTimer_.start();
  outputSoundChanged();
}

void TfrmSoundUnit::restOutput() {
  if (!WaveOutHandle)
    return;
  if (!outputMayRest()) {
    restTimer_.start(); // ask again later
    return;
  }
  WaveOutHandle->rest();
}

void TfrmSoundUnit::outputSoundChanged() {
  if (WaveOutHandle && !outputMayRest()) {
    WaveOutHandle->wake();
    restTimer_.start();
  }
}

// Band noise sounds between characters too, and a key may go down at any moment in sending
// practice, so the output keeps running meanwhile.
bool TfrmSoundUnit::outputMayRest() const { return !lerno::sidetone().active(); }

lerno::Sidetone& TfrmSoundUnit::startKeying() {
  lerno::Sidetone& tone = lerno::sidetone();
  tone.discardEdges(); // what the last practice left: its window is gone
  sidetoneTone_.reset();
  followToneSettings();
  tone.onConditionsOn = [this](bool on) {
    if (on)
      practiceStarted(QStringLiteral("sidetone"));
    else
      practiceStopped(QStringLiteral("sidetone"));
  };
  tone.setListening(true);
  if (WaveOutHandle)
    WaveOutHandle->setLowLatency(true);
  silentKeyingAt_ = lerno::clock().tickMs();
  edgeTimer_.start();
  outputSoundChanged(); // starts the output, which the new stream needs anyway
  return tone;
}

// The learner may change the pitch, rise/fall time or wave in the main window meanwhile. The
// box's value, not its text: a half-typed text must not stop the sidetone.
void TfrmSoundUnit::followToneSettings() {
  if (!WaveTable)
    return;
  const SidetoneTone now{Frequency, frmTester->SpinEdit2->value(), waveTableVersion_};
  if (sidetoneTone_ == now)
    return;
  sidetoneTone_ = now;
  lerno::sidetone().setTone(Frequency, lerno::RiseFallSamples(QString::number(now.riseFallMs)),
                            std::span<const std::int16_t, lerno::WaveTableSize>(WaveTable.get(), lerno::WaveTableSize));
}

void TfrmSoundUnit::keyingTick() {
  // No character may come to find a failed output, nor to open it again.
  if (WaveOutHandle && WaveOutHandle->failed())
    outputFailed();
  reopenWhenDue(false);
  followToneSettings();
  keySilently();
  lerno::sidetone().deliverEdges();
}

// Without an output (none could be opened, or it failed and waits to be opened again) the
// sidetone still keys, silently, on the clock's time: the keys are still decoded. Only while
// no stream exists, so the audio thread never runs it at the same time.
void TfrmSoundUnit::keySilently() {
  const std::uint32_t now = lerno::clock().tickMs();
  const std::uint32_t elapsedMs = now - silentKeyingAt_;
  silentKeyingAt_ = now;
  if (WaveOutHandle)
    return;
  std::array<std::int16_t, lerno::SampleRate / 100> block{}; // 10 ms
  for (std::uint32_t ms = 0; ms + 10 <= elapsedMs; ms += 10) {
    block.fill(0);
    lerno::sidetone().process(block);
  }
  silentKeyingAt_ -= elapsedMs % 10; // the rest comes with the next tick
}

void TfrmSoundUnit::stopKeying() {
  if (!keying())
    return;
  lerno::Sidetone& tone = lerno::sidetone();
  tone.stop();
  tone.setConditionsOn(false);
  tone.setListening(false);
  tone.onConditionsOn = nullptr;
  tone.onKeyed = nullptr; // the window that took the edges may go now
  edgeTimer_.stop();
  if (WaveOutHandle) {
    WaveOutHandle->setLowLatency(false);
    restTimer_.start();
  }
  outputSoundChanged(); // the band may still sound for another practice
}

void TfrmSoundUnit::practiceStarted(const QString& what) {
  ++practices_[what];
  lerno::liveConditions().setPractising(true);
  outputSoundChanged();
}

void TfrmSoundUnit::practiceStopped(const QString& what) {
  const auto practice = practices_.find(what);
  if (practice == practices_.end())
    return;
  if (--practice->second == 0)
    practices_.erase(practice);
  lerno::liveConditions().setPractising(practising());
  // The band fades out; the output rests a while later, as after a character.
  if (WaveOutHandle && !practising())
    restTimer_.start();
}

void TfrmSoundUnit::PlayNote() {
  for (int i = 0; i < 3; ++i)
    PlayChar('(');
}

void TfrmSoundUnit::MakeWaveTable() {
  ++waveTableVersion_;
  lerno::MakeWaveTable(std::span<std::int16_t, lerno::WaveTableSize>(WaveTable.get(), lerno::WaveTableSize),
                       frmTester->SpinEdit3->value(), frmTester->CheckBox3->isChecked());
}

namespace {
std::vector<std::int16_t> renderAside(char ch, lerno::SynthState state) {
  std::vector<std::int16_t> samples;
  const int bytes = lerno::RenderChar(samples, static_cast<unsigned char>(ch), state);
  samples.resize(static_cast<std::size_t>(bytes / 2));
  return samples;
}
} // namespace

std::vector<std::int16_t> TfrmSoundUnit::renderSamples(char ch) const { return renderAside(ch, synthState(*this)); }

std::vector<std::int16_t> TfrmSoundUnit::renderSamples(char ch, const lerno::SpeedResult& lengths) const {
  lerno::SynthState state = synthState(*this);
  lerno::SetLengths(state, lengths);
  return renderAside(ch, state);
}

std::vector<std::int16_t> TfrmSoundUnit::renderPattern(std::string_view pattern,
                                                       const lerno::SpeedResult& lengths) const {
  lerno::SynthState state = synthState(*this);
  lerno::SetLengths(state, lengths);
  std::vector<std::int16_t> samples;
  samples.resize(static_cast<std::size_t>(lerno::RenderPattern(samples, pattern, state) / 2));
  return samples;
}

std::vector<std::int16_t> TfrmSoundUnit::renderBeep(std::uint32_t ms) const {
  std::vector<std::int16_t> samples;
  lerno::SynthState state = synthState(*this);
  int position = 0;
  lerno::AddTone(samples, position, static_cast<int>(ms * lerno::SampleRate / 1000), state);
  samples.resize(static_cast<std::size_t>(position));
  return samples;
}
