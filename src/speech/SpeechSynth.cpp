#include "speech/SpeechSynth.h"

#include "sound/AudioFormat.h"
#include "speech/CharacterNames.h"
#include "speech/Resample.h"
#include "speech/SpeechAudio.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <QCoreApplication>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <cstring>
#include <mutex>

namespace lerno::speech {
namespace {

std::mutex espeakMutex; // the library's voice list is process-wide

// The languages of the installed voices; none when espeak-ng's data is missing. Only the
// voice files are read: nothing is spoken in this process.
QStringList availableLanguages() {
  const std::lock_guard lock(espeakMutex);
  QStringList found;
  espeak_ng_InitializePath(nullptr);
  const espeak_VOICE** voices = espeak_ListVoices(nullptr);
  for (int i = 0; voices && voices[i]; ++i) {
    // Each entry: a priority byte, then the language, ended by a zero; a zero byte ends them.
    for (const char* entry = voices[i]->languages; entry && *entry; entry += std::strlen(entry + 1) + 2)
      found.push_back(QString::fromLatin1(entry + 1).toLower());
  }
  return found;
}

QString defaultProgram() {
  const QString chosen = qEnvironmentVariable(SpeechProgramVariable);
  if (!chosen.isEmpty())
    return chosen;
  const QString found = QStandardPaths::findExecutable(QStringLiteral("espeak-ng"));
  return found.isEmpty() ? QStringLiteral("espeak-ng") : found;
}

} // namespace

SpeechSynth::SpeechSynth(QObject* parent) : SpeechSynth(QLocale::system().name(), parent) {}

SpeechSynth::SpeechSynth(const QString& localeName, QObject* parent) : QObject(parent), program_(defaultProgram()) {
  const QStringList languages = availableLanguages();
  if (languages.isEmpty())
    error_ = QStringLiteral("espeak-ng's voices were not found");
  else
    voice_ = chooseVoiceLanguage(localeName, languages);
  timeLimit_.setSingleShot(true);
  timeLimit_.setInterval(SpeechTimeLimitMs);
  connect(&timeLimit_, &QTimer::timeout, this, &SpeechSynth::timeUp);
}

SpeechSynth::~SpeechSynth() {
  endProcess();
}

void SpeechSynth::setProgram(const QString& program) {
  program_ = program;
  made_.clear();
}

std::vector<std::int16_t> SpeechSynth::name(QChar character) {
  if (const auto found = made_.constFind(character); found != made_.cend())
    return *found;
  // Wanted now: next in turn, after the one being made.
  if (queue_.size() > 1 && queue_.indexOf(character) > 1)
    queue_.move(queue_.indexOf(character), 1);
  prepare(QString(character));
  return {};
}

void SpeechSynth::prepare(const QString& characters) {
  if (voice_.isEmpty()) {
    if (!told_.contains(error_)) {
      told_.insert(error_);
      Q_EMIT problem(error_);
    }
    return;
  }
  const bool idle = queue_.isEmpty();
  for (const QChar c : characters)
    if (!made_.contains(c) && !queue_.contains(c))
      queue_.push_back(c);
  if (idle && !queue_.isEmpty())
    startNext();
}

void SpeechSynth::startNext() {
  auto* process = new QProcess(this);
  process_ = process;
  process->setProgram(program_);
  // The markup goes in on the input, so no name can be read as an option.
  process->setArguments({QStringLiteral("--stdout"), QStringLiteral("--stdin"), QStringLiteral("-m"),
                         QStringLiteral("-v"), voice_});
  connect(process, &QProcess::finished, this, [this, process] {
    if (process == process_)
      processEnded();
  });
  connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
    if (process == process_ && error == QProcess::FailedToStart)
      fail(QStringLiteral("the speech synthesiser \"%1\" could not be started").arg(program_));
  });
  timeLimit_.start();
  process->start();
  if (process == process_) {
    process->write(nameMarkup(queue_.front(), voice_).toUtf8());
    process->closeWriteChannel();
  }
}

void SpeechSynth::timeUp() {
  if (process_)
    fail(QStringLiteral("the speech synthesiser did not answer within %1 s").arg(timeLimit_.interval() / 1000.0));
}

void SpeechSynth::processEnded() {
  QProcess& process = *process_;
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    const QString said = QString::fromLocal8Bit(process.readAllStandardError()).trimmed().section(QLatin1Char('\n'), 0, 0);
    fail(process.exitStatus() != QProcess::NormalExit
             ? QStringLiteral("the speech synthesiser stopped unexpectedly")
             : QStringLiteral("the speech synthesiser failed (status %1)%2")
                   .arg(process.exitCode())
                   .arg(said.isEmpty() ? QString() : QStringLiteral(": ") + said));
    return;
  }
  auto decoded = decodeWav(process.readAllStandardOutput());
  if (const auto* why = std::get_if<QString>(&decoded)) {
    fail(*why);
    return;
  }
  auto& pcm = std::get<Pcm>(decoded);
  const QChar character = queue_.front();
  made_.insert(character, pcm.rate == SampleRate ? std::move(pcm.samples) : resample(pcm.samples, pcm.rate, SampleRate));
  error_.clear();
  Q_EMIT nameMade(character);
  done();
}

void SpeechSynth::fail(const QString& why) {
  // The names waiting behind this one would fail the same way, one time limit each: they
  // fail now, and are asked for again when next wanted.
  const QList<QChar> dropped = std::exchange(queue_, {});
  endProcess();
  error_ = why;
  for (const QChar c : dropped)
    Q_EMIT nameFailed(c, why);
  if (!told_.contains(why)) {
    told_.insert(why);
    Q_EMIT problem(why);
  }
  Q_EMIT settled();
}

void SpeechSynth::done() {
  endProcess();
  queue_.pop_front();
  if (!queue_.isEmpty())
    startNext();
  else
    Q_EMIT settled();
}

void SpeechSynth::endProcess() {
  timeLimit_.stop();
  QProcess* process = std::exchange(process_, nullptr);
  if (!process)
    return;
  process->disconnect(this);
  if (process->state() == QProcess::NotRunning) {
    process->deleteLater();
    return;
  }
  process->kill(); // a stopped process dies too
  connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

SpeechSynth& spokenNames() {
  // Goes with the application, before the event loop's objects it uses.
  static QPointer<SpeechSynth> synth;
  if (!synth)
    synth = new SpeechSynth(QCoreApplication::instance());
  return *synth;
}

std::vector<std::int16_t> speakName(QChar character) {
  return spokenNames().name(character);
}

} // namespace lerno::speech
