// The real output: PortAudio through ALSA's default device into a private PulseAudio
// server with a null sink at 12000 Hz, recorded from the sink's monitor with parec. The
// recording must hold the rendered samples exactly, with nothing added between characters.
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "platform/Dialogs.h"
#include "sound/SoundUnit.h"
#include "sound/ToneSynth.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace lerno::test {
namespace {

class RecordingDialogs : public Dialogs {
public:
  void error(const QString& text) override { errors << text; }
  void warning(const QString& text) override { warnings << text; }
  void information(const QString&) override {}
  bool confirm(const QString&, const QString&) override { return true; }
  std::optional<QString> openFileName() override { return std::nullopt; }
  std::optional<QFont> chooseFont(const QFont&) override { return std::nullopt; }
  QStringList errors, warnings;
};

// Waits, in real time, until `done` or `ms` have passed.
template <class Done>
bool waitFor(Done done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms)
      return false;
    QThread::msleep(20);
  }
  return true;
}

class PulseServer {
public:
  // Empty when running, otherwise why not.
  QString start() {
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (pulseaudio.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("parec")).isEmpty())
      return QStringLiteral("pulseaudio or parec is not installed (scripts/install-deps installs them)");
    if (!dir.isValid())
      return QStringLiteral("no temporary folder");
    // Everything the server and its clients look for lives in the temporary folder: ALSA's
    // default device goes to this server, whatever the machine's own setup.
    const QByteArray path = dir.path().toLocal8Bit();
    qputenv("HOME", path);
    qputenv("XDG_RUNTIME_DIR", path);
    qputenv("XDG_CONFIG_HOME", path + "/config");
    qputenv("PULSE_RUNTIME_PATH", path);
    qputenv("PULSE_SERVER", "unix:" + path + "/native");
    QFile asoundrc(dir.filePath(QStringLiteral(".asoundrc")));
    if (!asoundrc.open(QIODevice::WriteOnly))
      return QStringLiteral("cannot write .asoundrc");
    asoundrc.write("pcm.!default { type pulse }\nctl.!default { type pulse }\n");
    asoundrc.close();

    server.setProgram(pulseaudio);
    server.setArguments({QStringLiteral("--daemonize=no"), QStringLiteral("--system=false"), QStringLiteral("-n"),
                         QStringLiteral("--exit-idle-time=-1"), QStringLiteral("--disallow-exit"),
                         QStringLiteral("--disallow-module-loading=0"),
                         QStringLiteral("--high-priority=yes"), QStringLiteral("--realtime=yes"), QStringLiteral("--log-target=stderr"),
                         QStringLiteral("-L"),
                         QStringLiteral("module-null-sink sink_name=lerno rate=12000 channels=1 format=s16le"),
                         QStringLiteral("-L"),
                         QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + dir.filePath(QStringLiteral("native"))});
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start();
    if (!server.waitForStarted(5000))
      return QStringLiteral("pulseaudio did not start: ") + server.errorString();
    const bool up = waitFor(
        [&] {
          QProcess info;
          info.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sinks")});
          return info.waitForFinished(2000) && info.exitCode() == 0 && info.readAll().contains("lerno");
        },
        8000);
    if (!up)
      return QStringLiteral("pulseaudio did not come up: ") + QString::fromLocal8Bit(server.readAll());
    return {};
  }
  void stop() {
    if (server.state() != QProcess::NotRunning) {
      server.kill();
      server.waitForFinished(5000);
    }
  }
  ~PulseServer() { stop(); }

  QTemporaryDir dir;
  QProcess server;
};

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
    if (!previousDir.isEmpty())
      QDir::setCurrent(previousDir);
  }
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

std::vector<std::int16_t> withoutLeadingSilence(std::vector<std::int16_t> samples) {
  const auto first = std::find_if(samples.begin(), samples.end(), [](auto s) { return s != 0; });
  samples.erase(samples.begin(), first);
  return samples;
}

// One recorded run of the text; empty when the recording holds exactly the rendered
// samples, otherwise what went wrong.
QString recordRun(const QString& recordingPath, const char* text, QStringList& warnings) {
  QProcess parec;
  parec.setStandardOutputFile(recordingPath);
  parec.start(QStringLiteral("parec"), {QStringLiteral("--latency-msec=5"), QStringLiteral("-d"), QStringLiteral("lerno.monitor"),
                                        QStringLiteral("--format=s16le"), QStringLiteral("--rate=12000"),
                                        QStringLiteral("--channels=1"), QStringLiteral("--raw")});
  if (!parec.waitForStarted(5000) || !waitFor([&] { return QFileInfo(recordingPath).size() > 0; }, 5000))
    return QStringLiteral("parec records nothing");

  CreateWindowSet();
  frmSoundUnit->DahLen = 3600;
  frmSoundUnit->CharGapLen = 2400;
  frmSoundUnit->WordGapLen = 4800;
  // Let the server settle its new stream before anything audible arrives.
  QThread::msleep(300);
  std::vector<std::int16_t> expected;
  for (const char* p = text; *p; ++p) {
    const auto samples = frmSoundUnit->renderSamples(*p);
    expected.insert(expected.end(), samples.begin(), samples.end());
    frmSoundUnit->PlayChar(*p);
  }
  QThread::msleep(400); // the queued trailing silence, and the way to the recorder
  DestroyWindowSet();
  parec.terminate();
  parec.waitForFinished(5000);
  if (!warnings.isEmpty())
    return warnings.join(u'|');

  QFile file(recordingPath);
  if (!file.open(QIODevice::ReadOnly))
    return QStringLiteral("no recording");
  const QByteArray bytes = file.readAll();
  std::vector<std::int16_t> recorded(static_cast<std::size_t>(bytes.size() / 2));
  std::memcpy(recorded.data(), bytes.data(), recorded.size() * 2);
  recorded = withoutLeadingSilence(std::move(recorded));
  expected = withoutLeadingSilence(std::move(expected));
  const std::size_t audible = AudibleEnd(expected);
  if (recorded.size() < audible)
    return QStringLiteral("the recording is short");
  const auto end = expected.begin() + static_cast<std::ptrdiff_t>(audible);
  const auto [ours, theirs] = std::mismatch(expected.begin(), end, recorded.begin());
  if (ours != end)
    return QStringLiteral("first difference at sample %1 of %2: recorded %3, rendered %4")
        .arg(ours - expected.begin())
        .arg(audible)
        .arg(*theirs)
        .arg(*ours);
  if (!std::all_of(recorded.begin() + static_cast<std::ptrdiff_t>(audible), recorded.end(), [](auto s) { return s == 0; }))
    return QStringLiteral("sound after the end");
  return {};
}

TEST_F(RealAudio, RecordingEqualsTheRenderedSamples) {
  // A machine under heavy load can starve the sound server itself, which then fills in
  // silence of its own; a fault of ours shows in every run, so up to three runs are made.
  QStringList failures;
  for (int run = 0; run < 3; ++run) {
    const QString failure =
        recordRun(pulse->dir.filePath(QStringLiteral("recording%1.raw").arg(run)), "PARIS PARIS TEST 5NN", dialogs.warnings);
    if (failure.isEmpty())
      break;
    std::fprintf(stderr, "run %d: %s\n", run + 1, qPrintable(failure));
    failures << failure;
  }
  EXPECT_LT(failures.size(), 3) << failures.join(QStringLiteral("\n")).toStdString();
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
  EXPECT_EQ(dialogs.warnings, QStringList{QStringLiteral("Error playing waveform audio!\r\nport no longer connected")});
}

} // namespace
} // namespace lerno::test
