#pragma once
// Spoken character names, in the voice of the system's language where espeak-ng has one.
//
// Each name is made by the synthesiser program (espeak-ng, writing a WAV to its output) in a
// process of its own, started and read through the event loop: nothing of this process is
// copied into it, the window never waits for it, and a fresh process per utterance gives the
// same samples for the same name every time (espeak-ng carries part of its generator's state
// from one utterance to the next). A process that does not finish within the time limit, a
// stopped one included, is killed and the name is left unspoken.
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <vector>

class QProcess;

namespace lerno::speech {

// The environment variable that names another synthesiser program (taking espeak-ng's
// arguments and writing a WAV to its output); espeak-ng on the PATH when unset.
inline constexpr const char* SpeechProgramVariable = "LERNO_SPEECH_PROGRAM";
// How long one name may take.
inline constexpr int SpeechTimeLimitMs = 5000;

class SpeechSynth : public QObject {
  Q_OBJECT
public:
  // The voice for the system's language, or English where espeak-ng has none.
  explicit SpeechSynth(QObject* parent = nullptr);
  // The voice for a locale such as "de_DE".
  explicit SpeechSynth(const QString& localeName, QObject* parent = nullptr);
  ~SpeechSynth() override;

  // The voice's language ("en", "de", "pt-br"); empty when espeak-ng's voices were not found.
  QString voice() const { return voice_; }
  // Why speech is not available, or why the last name failed; empty when all went well.
  QString error() const { return error_; }
  QString program() const { return program_; }
  // Another synthesiser: the names made are made again by it.
  void setProgram(const QString& program);

  // The name's samples at SampleRate once made; until then (or when it cannot be made) none,
  // and the name is asked of the synthesiser in the background, before the others waiting.
  // Never waits.
  std::vector<std::int16_t> name(QChar character);
  // The name's samples when made, without asking for them; none otherwise.
  std::vector<std::int16_t> made(QChar character) const { return made_.value(character); }
  // Asks for each name not yet made or asked, in turn.
  void prepare(const QString& characters);
  // A name is being made or waits its turn.
  bool busy() const { return !queue_.isEmpty(); }
  // The time limit of the name being made (tests fire it through timeUp()).
  QTimer& timeLimit() { return timeLimit_; }
  void timeUp();

Q_SIGNALS:
  void nameMade(QChar character);
  void nameFailed(QChar character, const QString& why);
  // Nothing left to make.
  void settled();
  // A reason names are not spoken, the first time each is met.
  void problem(const QString& why);

private:
  void startNext();
  void processEnded();
  void fail(const QString& why);
  void done();
  void endProcess();

  QString voice_;
  QString error_;
  QString program_;
  QHash<QChar, std::vector<std::int16_t>> made_;
  QList<QChar> queue_; // the first is being made
  QProcess* process_ = nullptr;
  QTimer timeLimit_;
  QSet<QString> told_;
};

// The process-wide synthesiser of the window's thread.
SpeechSynth& spokenNames();
// spokenNames().name(character): the samples when made, otherwise none, and asks for them.
std::vector<std::int16_t> speakName(QChar character);

} // namespace lerno::speech
