// The real output: PortAudio through ALSA's default device into a private PulseAudio
// server with a null sink at 12000 Hz, recorded from the sink's monitor with parec. The
// recording must hold the rendered samples exactly, with nothing added between characters.
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "conditions/LiveConditions.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "drill/DrillRecorder.h"
#include "record/RecordStore.h"
#include "record/QueryRecord.h"
#include "sending/Sidetone.h"
#include "sound/NonBlockingPlayer.h"
#include "sound/OutputRecovery.h"
#include "sound/PortAudioBackend.h"
#include "sound/SoundUnit.h"
#include "sound/ToneSynth.h"
#include "RealAudioSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <functional>
#include <memory>

namespace lerno::test {
namespace {

struct Piece;

class RealAudio : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    pulse = new PulseServer;
    whyNot = new QString(pulse->start());
    if (!whyNot->isEmpty())
      std::fprintf(stderr, "\n*** REAL-AUDIO TEST SKIPPED: %s ***\n\n", qPrintable(*whyNot));
  }
  static void TearDownTestSuite() {
    delete pulse;
    delete whyNot;
  }
  void SetUp() override {
    if (!whyNot->isEmpty())
      GTEST_SKIP() << "REAL-AUDIO TEST SKIPPED: " << whyNot->toStdString();
    previousDir = QDir::currentPath();
    QDir::setCurrent(pulse->dir.path());
    setDialogs(&dialogs);
    TfrmSoundUnit::setBackendFactory(nullptr); // the program's own output
  }
  void TearDown() override {
    if (frmSoundUnit)
      DestroyWindowSet();
    setDialogs(nullptr);
    setClock(nullptr);
    if (!previousDir.isEmpty())
      QDir::setCurrent(previousDir);
  }
  void expectRecorded(const std::vector<Piece>& pieces, const QStringList& expectedWarnings = {});
  static void startValues() {
    frmSoundUnit->DahLen = 3600;
    frmSoundUnit->CharGapLen = 2400;
    frmSoundUnit->WordGapLen = 4800;
  }

  static inline PulseServer* pulse = nullptr;
  static inline QString* whyNot = nullptr;
  RecordingDialogs dialogs;
  QString previousDir;
};


// What a recorded run plays: something done first (a stall, a rest), then a text, through
// PlayChar or the non-blocking player.
struct Piece {
  std::function<void()> before;
  const char* text;
  bool throughPlayer = false;
};

// Queues `text` and lets the window's event loop run until it has played.
void playWithoutBlocking(const char* text) {
  lerno::NonBlockingPlayer player(*frmSoundUnit);
  player.queue(text);
  QElapsedTimer timer;
  timer.start();
  while (!player.idle() && timer.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}

// Empty when the recording holds exactly the rendered samples of each piece, with nothing
// but silence between pieces and nothing added inside one; otherwise what went wrong.
QString compareRecording(const std::vector<std::int16_t>& recorded, const std::vector<std::vector<std::int16_t>>& pieces) {
  std::size_t at = 0;
  for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
    const std::vector<std::int16_t> expected = withoutLeadingSilence(pieces[piece]);
    while (at < recorded.size() && recorded[at] == 0)
      ++at;
    const std::size_t audible = AudibleEnd(expected);
    if (recorded.size() - at < audible)
      return QStringLiteral("piece %1: the recording is short").arg(piece + 1);
    const auto end = expected.begin() + static_cast<std::ptrdiff_t>(audible);
    const auto [ours, theirs] = std::mismatch(expected.begin(), end, recorded.begin() + static_cast<std::ptrdiff_t>(at));
    if (ours != end)
      return QStringLiteral("piece %1: first difference at sample %2 of %3: recorded %4, rendered %5")
          .arg(piece + 1)
          .arg(ours - expected.begin())
          .arg(audible)
          .arg(*theirs)
          .arg(*ours);
    at += audible;
  }
  if (!std::all_of(recorded.begin() + static_cast<std::ptrdiff_t>(at), recorded.end(), [](auto s) { return s == 0; }))
    return QStringLiteral("sound after the end");
  return {};
}

// One recorded run; empty when the recording and the warnings are as expected, otherwise
// what went wrong.
QString recordRun(const QString& recordingPath, const std::vector<Piece>& pieces, QStringList& warnings,
                  const QStringList& expectedWarnings) {
  Recorder recorder;
  if (!recorder.start(recordingPath))
    return QStringLiteral("parec records nothing");

  CreateWindowSet();
  frmSoundUnit->onNotice = [&warnings](const QString& text) { warnings << text; };
  frmSoundUnit->DahLen = 3600;
  frmSoundUnit->CharGapLen = 2400;
  frmSoundUnit->WordGapLen = 4800;
  // Let the server settle its new stream before anything audible arrives.
  QThread::msleep(300);
  std::vector<std::vector<std::int16_t>> expected;
  for (const Piece& piece : pieces) {
    if (piece.before)
      piece.before();
    expected.emplace_back();
    for (const char* p = piece.text; *p; ++p) {
      const auto samples = frmSoundUnit->renderSamples(*p);
      expected.back().insert(expected.back().end(), samples.begin(), samples.end());
      if (!piece.throughPlayer)
        frmSoundUnit->PlayChar(*p);
    }
    if (piece.throughPlayer)
      playWithoutBlocking(piece.text);
  }
  QThread::msleep(400); // the queued trailing silence, and the way to the recorder
  DestroyWindowSet();
  const std::vector<std::int16_t> recorded = recorder.stop();
  if (warnings != expectedWarnings)
    return QStringLiteral("warnings: ") + warnings.join(u'|');
  return compareRecording(recorded, expected);
}

void RealAudio::expectRecorded(const std::vector<Piece>& pieces, const QStringList& expectedWarnings) {
  // A machine under heavy load can starve the sound server itself, which then fills in
  // silence of its own; a fault of ours shows in every run, so up to five runs are made.
  constexpr int Runs = 5;
  QStringList failures;
  for (int run = 0; run < Runs; ++run) {
    dialogs.warnings.clear();
    const QString failure = recordRun(pulse->dir.filePath(QStringLiteral("recording%1.raw").arg(run)), pieces,
                                      dialogs.warnings, expectedWarnings);
    if (failure.isEmpty())
      break;
    std::fprintf(stderr, "run %d: %s\n", run + 1, qPrintable(failure));
    failures << failure;
  }
  EXPECT_LT(failures.size(), Runs) << failures.join(QStringLiteral("\n")).toStdString();
}

TEST_F(RealAudio, RecordingEqualsTheRenderedSamples) { expectRecorded({{nullptr, "PARIS PARIS TEST 5NN"}}); }

TEST_F(RealAudio, NonBlockingPlayerLeavesNoGapEither) {
  expectRecorded({{nullptr, "PARIS PARIS TEST 5NN", true}, {nullptr, "ABC"}});
}

TEST_F(RealAudio, OutputRestsAndStartsAgainWithTheFirstCharacterWhole) {
  const auto rest = [] {
    QThread::msleep(300); // the trailing silence
    frmSoundUnit->restOutput();
    QThread::msleep(500);
  };
  expectRecorded({{nullptr, "PARIS"}, {rest, "TEST 5NN"}});
}

TEST_F(RealAudio, StalledOutputComesBackWithTheNextCharacterWhole) {
  // With another program keeping the sink running, as on a desktop, and with none; the
  // output is opened again as soon as the back-off allows, which a manual clock brings
  // forward.
  for (const bool otherStream : {true, false}) {
    SCOPED_TRACE(otherStream ? "another program plays" : "nothing else plays");
    std::optional<SilencePlayer> otherProgram;
    if (otherStream) {
      ASSERT_TRUE(otherProgram.emplace().start());
    }
    ManualClock manual;
    setClock(&manual);
    const auto stall = [&] {
      QThread::msleep(300); // the trailing silence
      QProcess::execute(QStringLiteral("pactl"),
                        {QStringLiteral("suspend-sink"), QStringLiteral("lerno"), QStringLiteral("1")});
      frmSoundUnit->PlayChar('T'); // gives up after its length and a second
      QProcess::execute(QStringLiteral("pactl"),
                        {QStringLiteral("suspend-sink"), QStringLiteral("lerno"), QStringLiteral("0")});
      manual.advance(ReopenBackoff::FirstDelayMs);
    };
    expectRecorded({{nullptr, "E"}, {stall, "PARIS"}}, {QStringLiteral("Error playing waveform audio: port no longer connected. Going on without sound until it is back.")});
    setClock(nullptr);
  }
}

// With noise on, a run of the text: empty when the noise ran on from before the first
// character to after the last, never a gap of silence, otherwise what went wrong.
QString recordNoisyRun(const QString& recordingPath, const char* text, QStringList& warnings) {
  Recorder recorder;
  if (!recorder.start(recordingPath))
    return QStringLiteral("parec records nothing");
  CreateWindowSet(); // puts the working folder's saved conditions (none) on the output
  ConditionSettings noise;
  noise.noise = true;
  noise.snrDb = 20;
  liveConditions().setSettings(noise);
  frmSoundUnit->practiceStarted(QStringLiteral("test"));
  frmSoundUnit->DahLen = 3600;
  frmSoundUnit->CharGapLen = 2400;
  frmSoundUnit->WordGapLen = 4800;
  QThread::msleep(300);
  std::size_t length = 0; // samples
  for (const char* p = text; *p; ++p) {
    length += frmSoundUnit->renderSamples(*p).size();
    frmSoundUnit->PlayChar(*p);
  }
  QThread::msleep(400);
  DestroyWindowSet();
  liveConditions().setSettings(ConditionSettings{});
  const std::vector<std::int16_t> recorded = withoutLeadingSilence(recorder.stop());
  if (!warnings.isEmpty())
    return warnings.join(u'|');
  if (recorded.size() < length)
    return QStringLiteral("the recording is short");
  // Exact zeros come only from silence: the noise is thousands of steps strong.
  std::size_t run = 0;
  for (std::size_t n = 0; n < length; ++n) {
    run = recorded[n] == 0 ? run + 1 : 0;
    if (run >= 3)
      return QStringLiteral("silence at sample %1 of %2").arg(n).arg(length);
  }
  return {};
}

TEST_F(RealAudio, NoiseRunsOnBetweenCharacters) {
  constexpr int Runs = 5;
  QStringList failures;
  for (int run = 0; run < Runs; ++run) {
    const QString failure =
        recordNoisyRun(pulse->dir.filePath(QStringLiteral("noisy%1.raw").arg(run)), "PARIS TEST", dialogs.warnings);
    if (failure.isEmpty())
      break;
    std::fprintf(stderr, "run %d: %s\n", run + 1, qPrintable(failure));
    failures << failure;
  }
  EXPECT_LT(failures.size(), Runs) << failures.join(QStringLiteral("\n")).toStdString();
}

// A drill at the given speeds, answered by a robot that finds each character's last tone in
// the recording and types the right key `answerMs` after it was heard. Returns what the
// learning record says of each answer less `answerMs`, or why it could not.
std::optional<std::vector<int>> reactionErrors(int charWpm, int overallWpm, const std::vector<int>& answerMs,
                                               QString& whyNot) {
  TimedRecorder recorder;
  if (!recorder.start()) {
    whyNot = QStringLiteral("parec records nothing");
    return std::nullopt;
  }
  QFile::remove(QString::fromLatin1(record::RecordFileName));
  CreateWindowSet();
  TfrmTester& t = *frmTester;
  t.show(); // the speed calculation
  t.SpeedScrollBar->setValue(charWpm);
  t.CSpeedScrollbar->setValue(overallWpm);
  t.StartNumEdit->setText(QStringLiteral("2"));
  t.LernoButtonClick();
  t.LernoSendButtonClick();
  QThread::msleep(300);
  for (const int ms : answerMs) {
    t.Timer2Timer(); // plays one character
    const char key = t.CharOrder.at(t.CurrentChar - 1).toLatin1();
    // The character's last tone, once the recording holds a little silence after it.
    std::size_t toneEnd = 0;
    const bool found = waitFor(
        [&] {
          const auto samples = recorder.samples();
          const auto last = std::find_if(samples.rbegin(), samples.rend(), [](auto s) { return s != 0; });
          if (last == samples.rend() || last - samples.rbegin() < 600)
            return false;
          toneEnd = static_cast<std::size_t>(samples.rend() - last) - 1;
          return true;
        },
        3000);
    if (!found) {
      whyNot = QStringLiteral("no tone recorded");
      break;
    }
    std::this_thread::sleep_until(recorder.soundedAt(toneEnd) + std::chrono::milliseconds(ms));
    char typed = key;
    t.FormKeyPress(typed);
    t.Timer1Timer(); // the answered character's cycle end
  }
  t.LearningRecord->record().finishWrites();
  const QStringList rows =
      queryRecord(QString::fromLatin1(record::RecordFileName), "SELECT reaction_ms FROM answers ORDER BY id");
  DestroyWindowSet();
  if (!whyNot.isEmpty())
    return std::nullopt;
  if (rows.size() != static_cast<qsizetype>(answerMs.size())) {
    whyNot = QStringLiteral("answers recorded: ") + rows.join(u',');
    return std::nullopt;
  }
  std::vector<int> errors;
  for (std::size_t i = 0; i < answerMs.size(); ++i)
    errors.push_back(rows[static_cast<qsizetype>(i)].toInt() - answerMs[i]);
  return errors;
}

TEST_F(RealAudio, ReactionTimesCountFromTheLastToneHeard) {
  // Within 10 ms at any speed; a machine under load can delay the robot's own key, so a run
  // may be repeated, but a fault of ours shows in every run.
  constexpr int Runs = 5;
  const std::vector<int> answers{200, 600, 1000, 200, 1200};
  for (const auto& [charWpm, overallWpm] : {std::pair{12, 12}, std::pair{20, 10}}) {
    QStringList failures;
    for (int run = 0; run < Runs; ++run) {
      QString failure;
      const auto errors = reactionErrors(charWpm, overallWpm, answers, failure);
      QStringList figures;
      if (errors)
        for (int e : *errors)
          figures << QString::number(e);
      std::fprintf(stderr, "%d/%d wpm, run %d: reaction time errors (ms) %s %s\n", charWpm, overallWpm, run + 1,
                   qPrintable(figures.join(u' ')), qPrintable(failure));
      if (errors && std::all_of(errors->begin(), errors->end(), [](int e) { return std::abs(e) <= 10; }))
        break;
      failures << (errors ? figures.join(u' ') : failure);
    }
    EXPECT_LT(failures.size(), Runs) << charWpm << "/" << overallWpm << " wpm: "
                                     << failures.join(QStringLiteral("; ")).toStdString();
  }
}

// The tones of a recording: each stretch of sound with its samples, split at silences
// longer than `gap` samples.
std::vector<std::vector<std::int16_t>> tonesOf(const std::vector<std::int16_t>& recorded, std::size_t gap,
                                              std::vector<std::size_t>* starts = nullptr) {
  std::vector<std::vector<std::int16_t>> tones;
  std::size_t n = 0;
  while (n < recorded.size()) {
    while (n < recorded.size() && recorded[n] == 0)
      ++n;
    if (n == recorded.size())
      break;
    std::size_t end = n, silent = 0;
    for (std::size_t k = n; k < recorded.size() && silent <= gap; ++k) {
      silent = recorded[k] == 0 ? silent + 1 : 0;
      if (recorded[k] != 0)
        end = k + 1;
    }
    tones.emplace_back(recorded.begin() + static_cast<std::ptrdiff_t>(n), recorded.begin() + static_cast<std::ptrdiff_t>(end));
    if (starts)
      starts->push_back(n);
    n = end;
  }
  return tones;
}

TEST_F(RealAudio, TextRunGoesOnThroughAServerStallAndSoundsWholeAfter) {
  // "e " over and over while the sound server stalls for 4 s, nothing else playing: one
  // warning, every E heard whole, and the run goes on once the server is back.
  constexpr int Pairs = 16;
  Recorder recorder;
  ASSERT_TRUE(recorder.start(pulse->dir.filePath(QStringLiteral("stall.raw"))));
  CreateWindowSet();
  QStringList notices;
  frmSoundUnit->onNotice = [&notices](const QString& text) { notices << text; };
  frmTester->show();
  QThread::msleep(300);
  const auto e = withoutLeadingSilence(frmSoundUnit->renderSamples('E'));
  frmTester->Memo1->setPlainText(QStringLiteral("e ").repeated(Pairs));
  QProcess::startDetached(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("sleep 2; pactl suspend-sink lerno 1; "
                                                                                       "sleep 4; pactl suspend-sink lerno 0")});
  QElapsedTimer timer;
  timer.start();
  frmTester->btnSendText->click();
  const qint64 runMs = timer.elapsed();
  QThread::msleep(400);
  DestroyWindowSet();
  const auto tones = tonesOf(recorder.stop(), 100);
  EXPECT_EQ(notices, QStringList{QStringLiteral("Error playing waveform audio: port no longer connected. Going on without sound until it is back.")});
  EXPECT_TRUE(dialogs.warnings.isEmpty()) << "no box takes the keys";
  // 16 pairs take 12.96 s; the stall costs the characters it covers, not the rest of the run.
  EXPECT_GE(runMs, Pairs * 810 - 500);
  const std::size_t audible = AudibleEnd(e);
  int whole = 0;
  QStringList damaged;
  for (std::size_t i = 0; i < tones.size(); ++i) {
    if (tones[i] == std::vector<std::int16_t>(e.begin(), e.begin() + static_cast<std::ptrdiff_t>(audible)))
      ++whole;
    else
      damaged << QStringLiteral("tone %1: %2 samples of %3").arg(i + 1).arg(tones[i].size()).arg(audible);
  }
  std::fprintf(stderr, "server stall: %zu of %d E heard, run %lld ms\n", tones.size(), Pairs, static_cast<long long>(runMs));
  EXPECT_TRUE(damaged.isEmpty()) << damaged.join(QStringLiteral(", ")).toStdString();
  EXPECT_GE(whole, Pairs - 8) << "heard " << whole << " of " << Pairs;
}

// "PARIS" keyed on the paddles (Iambic A, 20 wpm) through the sidetone, recorded from the
// sink: empty when every mark is the renderer's dit or dah sample for sample (no gap, no
// click, the exact length) and the marks spell the word; otherwise what went wrong.
QString recordKeyedWord(const QString& recordingPath) {
  Recorder recorder;
  if (!recorder.start(recordingPath))
    return QStringLiteral("parec records nothing");
  CreateWindowSet();
  constexpr int Wpm = 20;
  const std::int32_t dit = KeyerDitLength(Wpm);
  frmSoundUnit->DitLen = dit;
  frmSoundUnit->DahLen = 3 * dit;
  const auto toneOf = [](char ch) {
    const auto samples = withoutLeadingSilence(frmSoundUnit->renderSamples(ch));
    return std::vector<std::int16_t>(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(AudibleEnd(samples)));
  };
  const std::vector<std::int16_t> ditTone = toneOf('E'), dahTone = toneOf('T');
  Sidetone& tone = frmSoundUnit->startKeying();
  tone.setKeyer(KeyerMode::IambicA, Wpm);
  QThread::msleep(300);
  // Each paddle tapped once: memory makes it one element. The next tap comes in the middle
  // of its space, so the elements of a character follow each other exactly; a character's
  // first tap comes four dits after the last element, when the keyer has fallen idle.
  using Clock = std::chrono::steady_clock;
  const auto ditTime = std::chrono::microseconds(1000000LL * dit / SampleRate);
  Clock::time_point start = Clock::now(), pressAt = start; // of the element under way
  for (const char* code : {".--.", ".-", ".-.", "..", "..."}) {
    for (const char* e = code; *e; ++e) {
      const KeyInput paddle = *e == '.' ? KeyInput::Dit : KeyInput::Dah;
      std::this_thread::sleep_until(pressAt);
      tone.press(paddle);
      QThread::msleep(10);
      tone.release(paddle);
      const auto toneEnd = start + (*e == '.' ? 1 : 3) * ditTime;
      pressAt = toneEnd + ditTime / 2;
      start = toneEnd + ditTime;
    }
    pressAt = start = start + 3 * ditTime;
  }
  QThread::msleep(400);
  const auto* output = dynamic_cast<PortAudioBackend*>(frmSoundUnit->WaveOutHandle.get());
  const std::uint64_t underflows = output ? output->underflows() : 0;
  frmSoundUnit->stopKeying();
  DestroyWindowSet();

  std::vector<std::size_t> starts;
  const auto marks = tonesOf(recorder.stop(), static_cast<std::size_t>(dit / 2), &starts);
  QString keyed;
  for (std::size_t m = 0; m < marks.size(); ++m) {
    if (m > 0 && starts[m] - starts[m - 1] - marks[m - 1].size() > static_cast<std::size_t>(2 * dit))
      keyed += u' ';
    if (marks[m] == ditTone)
      keyed += u'.';
    else if (marks[m] == dahTone)
      keyed += u'-';
    else {
      const std::vector<std::int16_t>& nearest = marks[m].size() < (ditTone.size() + dahTone.size()) / 2 ? ditTone : dahTone;
      const auto [ours, theirs] = std::mismatch(marks[m].begin(), marks[m].end(), nearest.begin(), nearest.end());
      return QStringLiteral("mark %1: %2 samples (a dit sounds %3, a dah %4); first difference at sample %5; "
                            "underflows reported: %6")
          .arg(m + 1)
          .arg(marks[m].size())
          .arg(ditTone.size())
          .arg(dahTone.size())
          .arg(ours - marks[m].begin())
          .arg(underflows);
    }
  }
  if (keyed != QStringLiteral(".--. .- .-. .. ..."))
    return QStringLiteral("keyed: ") + keyed;
  return {};
}

TEST_F(RealAudio, KeyedWordSoundsThroughTheSidetoneWithExactMarks) {
  constexpr int Runs = 5; // a loaded machine may starve the sound server; a fault of ours shows every time
  QStringList failures;
  for (int run = 0; run < Runs; ++run) {
    const QString failure = recordKeyedWord(pulse->dir.filePath(QStringLiteral("keyed%1.raw").arg(run)));
    if (failure.isEmpty())
      break;
    std::fprintf(stderr, "run %d: %s\n", run + 1, qPrintable(failure));
    failures << failure;
  }
  EXPECT_LT(failures.size(), Runs) << failures.join(QStringLiteral("\n")).toStdString();
  EXPECT_TRUE(dialogs.warnings.isEmpty()) << dialogs.warnings.join(u'|').toStdString();
}

TEST_F(RealAudio, NoServerWarnsOnceAndPlaysPromptly) {
  const QByteArray server = qgetenv("PULSE_SERVER");
  qputenv("PULSE_SERVER", "unix:" + pulse->dir.path().toLocal8Bit() + "/nobody-here");
  CreateWindowSet();
  qputenv("PULSE_SERVER", server);
  ASSERT_EQ(dialogs.warnings.size(), 1);
  EXPECT_EQ(dialogs.warnings[0], QStringLiteral("Error opening waveform audio!\r\nno device driver present"));
  startValues();
  QElapsedTimer timer;
  timer.start();
  for (char ch : {'P', 'A', 'R', 'I', 'S', ' ', '0'})
    frmSoundUnit->PlayChar(ch);
  // These characters sound for over 10 s; with no output they take no time at all.
  EXPECT_LT(timer.elapsed(), 2000);
  EXPECT_EQ(dialogs.warnings.size(), 1);
}

} // namespace
} // namespace lerno::test

namespace lerno::test {
namespace {

// Runs last: it takes the server down.
TEST_F(RealAudio, ServerKilledWhilePlayingWarnsOnceAndGoesOnSilently) {
  CreateWindowSet();
  QStringList notices;
  frmSoundUnit->onNotice = [&notices](const QString& text) { notices << text; };
  ASSERT_TRUE(dialogs.warnings.isEmpty());
  startValues();
  frmSoundUnit->PlayChar('E');
  pulse->stop();
  QElapsedTimer timer;
  timer.start();
  for (char ch : {'T', 'E', 'S', 'T'})
    frmSoundUnit->PlayChar(ch);
  // T sounds for 0.6 s: it may wait that plus one second, and the rest not at all.
  EXPECT_LT(timer.elapsed(), 2600);
  EXPECT_EQ(notices, QStringList{QStringLiteral("Error playing waveform audio: port no longer connected. Going on without sound until it is back.")});
  EXPECT_TRUE(dialogs.warnings.isEmpty());
}

} // namespace
} // namespace lerno::test
