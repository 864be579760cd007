/*
 * Builds and writes an audio track for reviewing the characters due today: each one's Morse, a
 * pause, then its spoken name, with a longer pause between characters. The export feeds every part
 * through one TextRenderer. Its sink writes samples to the file and, while a Morse part renders,
 * also keeps them in `tone`, so that the name after it can match that tone's loudness. Writing
 * stops at the first error. Names the speaker cannot produce are skipped and returned in
 * `unspoken`.
 */
#include "review/ReviewAudio.h"

#include "export/AudioFile.h"
#include "speech/SpeechAudio.h"

namespace lerno::review {

std::vector<ReviewAudioPart> planReviewAudio(const PlanRequest& request) {
  std::vector<ReviewAudioPart> parts;
  for (const QChar character : dueCharacters(request)) {
    // The pause goes only between characters, so the track starts straight on Morse; with nothing
    // due there are no parts.
    if (!parts.empty())
      parts.push_back({ReviewAudioPart::Silence, {}, NextCharacterPause});
    parts.push_back({ReviewAudioPart::Morse, character, 0});
    parts.push_back({ReviewAudioPart::Silence, {}, NamePause});
    parts.push_back({ReviewAudioPart::Name, character, 0});
  }
  return parts;
}

ReviewAudioOutcome ExportReviewAudio(std::span<const ReviewAudioPart> parts, const QString& path,
                                     const ListeningSettings& listening, const NameSpeaker& speak) {
  // The file type comes from the path; with none, the export fails before anything is opened.
  const auto type = AudioFileTypeFor(path);
  if (!type)
    return {{ExportOutcome::Failed, QStringLiteral("\"%1\" is not a %2 file").arg(path, SupportedAudioFiles())}, {}};
  AudioFileWriter file;
  QString error;
  QString unspoken;
  std::vector<std::int16_t> tone; // the last character's sound, whose loudness its name matches
  bool inMorse = false;
  // Once an error is set, later samples still collect in tone but are never written, so the first
  // error is the one reported.
  const auto write = [&](std::span<const std::int16_t> samples) {
    if (inMorse)
      tone.insert(tone.end(), samples.begin(), samples.end());
    if (error.isEmpty())
      error = file.write(samples);
  };
  ExportSettings settings;
  settings.listening = listening;
  TextRenderer renderer(settings, write);
  error = file.open(path, *type);
  for (const auto& part : parts) {
    if (!error.isEmpty())
      break;
    switch (part.kind) {
    case ReviewAudioPart::Morse: {
      const char byte = part.character.toLatin1();
      // Tone is cleared and inMorse is set only around the feed, so tone holds this character's
      // samples and nothing from the silences or earlier characters.
      tone.clear();
      inMorse = true;
      renderer.feed({&byte, 1});
      inMorse = false;
      break;
    }
    case ReviewAudioPart::Silence:
      renderer.silence(part.samples);
      break;
    case ReviewAudioPart::Name:
      if (const auto name = speak(part.character); !name.empty()) {
        // A level of 0, from no tone or a silent one, leaves the name at its spoken loudness.
        const double level = speech::activeRms(tone);
        write(level > 0 ? speech::matchLoudness(name, level) : name);
      } else {
        unspoken += part.character;
      }
      break;
    }
  }
  // Finish runs only when nothing has failed; the unspoken characters are returned on failure as
  // well.
  if (error.isEmpty())
    error = file.finish();
  if (!error.isEmpty())
    return {{ExportOutcome::Failed, error}, unspoken};
  return {{}, unspoken};
}

} // namespace lerno::review
