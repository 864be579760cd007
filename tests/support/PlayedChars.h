#pragma once
// Reads back which characters a capture output was given: every character from ' ' to 'Z'
// is rendered at the engine's current settings and each recorded segment is matched
// against them. Characters with identical samples read back as the first of them: '$' for
// '*', '"' for every other empty pattern. A segment that matches nothing reads as '?'.
// Characters that render to nothing (lower case, control characters) leave no segment.
#include "sound/CaptureBackend.h"
#include "sound/SoundUnit.h"

#include <QString>
#include <vector>

namespace lerno::test {

inline QString playedChars(const CaptureBackend& capture, const TfrmSoundUnit& sound) {
  std::vector<std::vector<std::int16_t>> rendered;
  for (char ch = ' '; ch <= 'Z'; ++ch)
    rendered.push_back(sound.renderSamples(ch));
  QString text;
  for (const auto& segment : capture.segments) {
    QChar found = u'?';
    for (std::size_t i = 0; i < rendered.size(); ++i) {
      if (rendered[i] == segment) {
        found = QChar(static_cast<char16_t>(u' ' + i));
        break;
      }
    }
    text += found;
  }
  return text;
}

} // namespace lerno::test
