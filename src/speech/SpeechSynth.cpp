#include "speech/SpeechSynth.h"

#include "sound/AudioFormat.h"
#include "speech/CharacterNames.h"
#include "speech/Resample.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <QHash>
#include <QLocale>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <sys/wait.h>
#include <unistd.h>

namespace lerno::speech {
namespace {

std::mutex espeakMutex; // the library and its voice list are process-wide

// The languages of the installed voices; none when espeak-ng's data is missing. Reading the
// voice files leaves the generator alone.
QStringList availableLanguages() {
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

// The child's exit statuses.
enum ChildStatus { Spoken = 0, NoLibrary = 3, NoVoice = 4, NoPipe = 5, NoSpeech = 6 };

std::vector<short>* childSamples = nullptr;

int collect(short* samples, int count, espeak_EVENT*) {
  if (samples && count > 0)
    childSamples->insert(childSamples->end(), samples, samples + count);
  return 0; // go on
}

bool writeAll(int fd, const void* data, std::size_t bytes) {
  const char* p = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t n = ::write(fd, p, bytes);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    p += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

// In the child: load the library afresh, speak, send the rate and the samples, and leave
// without running the parent's exit handlers.
[[noreturn]] void speakInChild(int fd, const QByteArray& voice, const QByteArray& markup) {
  std::vector<short> samples;
  childSamples = &samples;
  espeak_ng_InitializePath(nullptr);
  if (espeak_ng_Initialize(nullptr) != ENS_OK ||
      espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK)
    ::_exit(NoLibrary);
  espeak_SetSynthCallback(collect);
  espeak_VOICE wanted{};
  wanted.languages = voice.constData();
  if (espeak_ng_SetVoiceByProperties(&wanted) != ENS_OK)
    ::_exit(NoVoice);
  if (espeak_ng_Synthesize(markup.constData(), static_cast<std::size_t>(markup.size()) + 1, 0, POS_CHARACTER, 0,
                           espeakCHARS_UTF8 | espeakSSML, nullptr, nullptr) != ENS_OK ||
      espeak_ng_Synchronize() != ENS_OK)
    ::_exit(NoSpeech);
  const std::int32_t rate = espeak_ng_GetSampleRate();
  const bool sent = writeAll(fd, &rate, sizeof rate) && writeAll(fd, samples.data(), samples.size() * sizeof(short));
  ::_exit(sent ? Spoken : NoPipe);
}

QByteArray readAll(int fd) {
  QByteArray bytes;
  char block[16384];
  for (;;) {
    const ssize_t n = ::read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return bytes;
    bytes.append(block, n);
  }
}

QString childFailure(int status) {
  if (!WIFEXITED(status))
    return QStringLiteral("The speech synthesiser stopped unexpectedly");
  switch (WEXITSTATUS(status)) {
  case NoLibrary: return QStringLiteral("espeak-ng's speech data could not be loaded");
  case NoVoice: return QStringLiteral("espeak-ng has no voice for this language");
  case NoSpeech: return QStringLiteral("espeak-ng could not speak the text");
  default: return QStringLiteral("The speech synthesiser's output could not be read");
  }
}

} // namespace

SpeechSynth::SpeechSynth() : SpeechSynth(QLocale::system().name()) {}

SpeechSynth::SpeechSynth(const QString& localeName) {
  const std::lock_guard lock(espeakMutex);
  const QStringList languages = availableLanguages();
  if (languages.isEmpty())
    error_ = QStringLiteral("espeak-ng's voices were not found");
  else
    voice_ = chooseVoiceLanguage(localeName, languages);
}

std::vector<std::int16_t> SpeechSynth::speakName(QChar character) {
  return speak(nameMarkup(character, voice_));
}

std::vector<std::int16_t> SpeechSynth::speak(const QString& markup) {
  if (voice_.isEmpty())
    return {};
  const std::lock_guard lock(espeakMutex);
  int fds[2];
  if (::pipe(fds) != 0) {
    error_ = QStringLiteral("No pipe to the speech synthesiser: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
  }
  const QByteArray voice = voice_.toLatin1();
  const QByteArray text = markup.toUtf8();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    speakInChild(fds[1], voice, text);
  }
  ::close(fds[1]);
  if (child < 0) {
    ::close(fds[0]);
    error_ = QStringLiteral("The speech synthesiser could not be started: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
  }
  const QByteArray bytes = readAll(fds[0]);
  ::close(fds[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  std::int32_t rate = 0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != Spoken || bytes.size() < qsizetype(sizeof rate)) {
    error_ = childFailure(status);
    return {};
  }
  std::memcpy(&rate, bytes.constData(), sizeof rate);
  std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size() - qsizetype(sizeof rate)) / 2);
  std::memcpy(samples.data(), bytes.constData() + sizeof rate, samples.size() * 2);
  error_.clear();
  return rate == SampleRate ? samples : resample(samples, rate, SampleRate);
}

std::vector<std::int16_t> speakName(QChar character) {
  static SpeechSynth synth;
  static QHash<QChar, std::vector<std::int16_t>> spoken;
  if (const auto found = spoken.constFind(character); found != spoken.cend())
    return *found;
  auto samples = synth.speakName(character);
  if (!samples.empty())
    spoken.insert(character, samples);
  return samples;
}

} // namespace lerno::speech
