#pragma once
// The review file for practice away from the screen: today's due characters, each sent in
// Morse, then a pause in which to name it, then its name spoken.
#include "export/TextExport.h"
#include "review/Planner.h"

#include <functional>

namespace lerno::review {

// Silence between a character and its spoken name: time to name it first.
inline constexpr int NamePause = AnswerPause; // samples
// Silence after a name, before the next character.
inline constexpr int NextCharacterPause = 12000 * 3 / 2; // samples

struct ReviewAudioPart {
  enum Kind { Morse, Silence, Name };
  Kind kind = Silence;
  QChar character; // of Morse and Name
  int samples = 0; // of Silence
  bool operator==(const ReviewAudioPart&) const = default;
};

// The file's content, in order, for the characters due on request.today (dueCharacters);
// empty when nothing is due.
std::vector<ReviewAudioPart> planReviewAudio(const PlanRequest& request);

// The spoken name of a character at SampleRate; none when it could not be made.
using NameSpeaker = std::function<std::vector<std::int16_t>(QChar)>;

struct ReviewAudioOutcome {
  ExportOutcome outcome;
  QString unspoken; // the characters whose names `speak` did not give, in order
};

// Writes the parts to `path`, its type by extension: Morse as the text sender plays it at
// the listening settings, through the band conditions; names as `speak` gives them, in the
// clear, as loud as the tones. A name not given is left out, its pause kept. Throws an
// AppError for bad speed or tone settings; the file appears only when done.
ReviewAudioOutcome ExportReviewAudio(std::span<const ReviewAudioPart> parts, const QString& path,
                                     const ListeningSettings& listening, const NameSpeaker& speak);

} // namespace lerno::review
