#pragma once
// Speech through espeak-ng: a text or a character's name as 16-bit mono samples at the
// program's rate, in the voice of the system's language where espeak-ng has one.
//
// espeak-ng carries part of its generator's state from one utterance to the next, so the
// same text spoken twice comes out a few samples different. Each utterance is therefore made
// in a short-lived child process by a freshly loaded library: the same text and voice always
// give the same samples.
#include <QString>
#include <cstdint>
#include <vector>

namespace lerno::speech {

class SpeechSynth {
public:
  // The voice for the system's language, or English where espeak-ng has none.
  SpeechSynth();
  // The voice for a locale such as "de_DE".
  explicit SpeechSynth(const QString& localeName);

  // The voice's language ("en", "de", "pt-br"); empty when espeak-ng's voices were not found.
  QString voice() const { return voice_; }
  // Empty when the last speech was made, otherwise why it could not be.
  QString error() const { return error_; }

  // The samples at SampleRate, no silence trimmed; empty when nothing could be spoken.
  std::vector<std::int16_t> speakName(QChar character);
  // Speech markup (SSML) or plain text.
  std::vector<std::int16_t> speak(const QString& markup);

private:
  QString voice_;
  QString error_;
};

// The spoken name of a character ("A", "one", "full stop"), in the system's language, at
// SampleRate; kept once made. Empty when speech is not available. For the window's thread.
std::vector<std::int16_t> speakName(QChar character);

} // namespace lerno::speech
