#pragma once
// What the real-audio test and the playback benchmark share: a private PulseAudio server
// with a null sink "lerno" at 12000 Hz mono s16le reached through ALSA's default device, a
// recorder of its monitor, and dialogs that only remember.
#include "platform/Dialogs.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace lerno::test {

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
inline bool waitFor(Done done, int ms) {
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

// What a measurement on the real output starts from: a private server whose folder is the
// working folder, and dialogs that remember. `failure` says why not, when it could not.
struct RealOutputSetup {
  RealOutputSetup() {
    failure = pulse.start();
    if (!failure.isEmpty())
      return;
    QDir::setCurrent(pulse.dir.path());
    setDialogs(&dialogs);
  }
  ~RealOutputSetup() { setDialogs(nullptr); }
  RealOutputSetup(const RealOutputSetup&) = delete;
  RealOutputSetup& operator=(const RealOutputSetup&) = delete;

  PulseServer pulse;
  RecordingDialogs dialogs;
  QString failure;
};

// Records the null sink's monitor with parec into a file.
class Recorder {
public:
  bool start(const QString& path) {
    path_ = path;
    parec_.setStandardOutputFile(path);
    parec_.start(QStringLiteral("parec"), {QStringLiteral("--latency-msec=5"), QStringLiteral("-d"), QStringLiteral("lerno.monitor"),
                                           QStringLiteral("--format=s16le"), QStringLiteral("--rate=12000"),
                                           QStringLiteral("--channels=1"), QStringLiteral("--raw")});
    return parec_.waitForStarted(5000) && waitFor([&] { return QFileInfo(path_).size() > 0; }, 5000);
  }
  qint64 processId() const { return parec_.processId(); }
  // Stops recording and returns what was recorded.
  std::vector<std::int16_t> stop() {
    parec_.terminate();
    parec_.waitForFinished(5000);
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly))
      return {};
    const QByteArray bytes = file.readAll();
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size() / 2));
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
  }

private:
  QString path_;
  QProcess parec_;
};

// Plays silence into the sink, keeping it running as a sound card's sink runs. An idle null
// sink starts a new stream only after up to two seconds.
class SilencePlayer {
public:
  bool start() {
    pacat_.start(QStringLiteral("pacat"), {QStringLiteral("--playback"), QStringLiteral("-d"), QStringLiteral("lerno"),
                                           QStringLiteral("--format=s16le"), QStringLiteral("--rate=12000"),
                                           QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20"),
                                           QStringLiteral("/dev/zero")});
    return pacat_.waitForStarted(5000);
  }
  ~SilencePlayer() {
    pacat_.kill();
    pacat_.waitForFinished(5000);
  }

private:
  QProcess pacat_;
};

// Records the sink's monitor as it sounds, noting when each piece arrived on the steady
// clock, so that a recorded sample can be given the moment it was heard.
class TimedRecorder {
public:
  bool start() {
    int fds[2];
    if (pipe(fds) != 0)
      return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const char* argv[] = {"parec", "--latency-msec=5", "-d", "lerno.monitor", "--format=s16le", "--rate=12000",
                          "--channels=1", "--raw", nullptr};
    const int spawned =
        posix_spawnp(&pid_, "parec", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
      ::close(fds[0]);
      return false;
    }
    fd_ = fds[0];
    reader_ = std::thread([this] { read(); });
    return waitFor([&] { return size() > 0; }, 5000);
  }
  ~TimedRecorder() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (reader_.joinable())
      reader_.join();
    if (fd_ >= 0)
      ::close(fd_);
  }
  std::size_t size() {
    const std::lock_guard lock(mutex_);
    return samples_.size();
  }
  std::vector<std::int16_t> samples() {
    const std::lock_guard lock(mutex_);
    return samples_;
  }
  // When recorded sample `index` sounded, on the steady clock: a sample cannot arrive before
  // it sounded, so the earliest arrival of any piece, counted back at the sample rate, times
  // the whole recording.
  std::chrono::steady_clock::time_point soundedAt(std::size_t index) {
    const std::lock_guard lock(mutex_);
    return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(
        firstAtNs_ + static_cast<std::int64_t>(index) * 1000000000 / 12000));
  }

private:
  void read() {
    std::int16_t buffer[256];
    std::size_t carried = 0; // bytes of a sample split between reads
    auto* bytes = reinterpret_cast<char*>(buffer);
    for (;;) {
      const ssize_t n = ::read(fd_, bytes + carried, sizeof buffer - carried);
      if (n <= 0)
        return;
      const std::int64_t now =
          std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
              .count();
      const std::size_t total = carried + static_cast<std::size_t>(n);
      const std::size_t whole = total / 2;
      const std::lock_guard lock(mutex_);
      samples_.insert(samples_.end(), buffer, buffer + whole);
      const std::int64_t firstAt =
          now - static_cast<std::int64_t>(samples_.size() - 1) * 1000000000 / 12000;
      firstAtNs_ = samples_.size() == whole ? firstAt : std::min(firstAtNs_, firstAt);
      carried = total % 2;
      if (carried)
        bytes[0] = bytes[total - 1];
    }
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::vector<std::int16_t> samples_;
  std::int64_t firstAtNs_ = 0;
};

inline std::vector<std::int16_t> withoutLeadingSilence(std::vector<std::int16_t> samples) {
  const auto first = std::find_if(samples.begin(), samples.end(), [](auto s) { return s != 0; });
  samples.erase(samples.begin(), first);
  return samples;
}

} // namespace lerno::test
