#pragma once
// Reads back which characters a capture output was given: every character from ' ' to 'Z'
// is rendered at the engine's current settings and each recorded segment is matched
// against them. Characters with identical samples read back as the first of them: '$' for
// '*', '"' for every other empty pattern. A segment that matches nothing reads as '?'.
// Characters that render to nothing (lower case, control characters) leave no segment.
#include "sound/CaptureBackend.h"
#include "sound/SoundUnit.h"

#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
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

// The samples of `text` rendered at the engine's current settings, back to back.
inline std::vector<std::int16_t> renderedText(const TfrmSoundUnit& sound, const char* text) {
  std::vector<std::int16_t> all;
  for (const char* p = text; *p; ++p) {
    const auto samples = sound.renderSamples(*p);
    all.insert(all.end(), samples.begin(), samples.end());
  }
  return all;
}

// The device played `expected` from its first sample, and after it only silence.
inline void expectPlayedExactly(const std::vector<std::int16_t>& played, const std::vector<std::int16_t>& expected) {
  ASSERT_GE(played.size(), expected.size());
  const auto [ours, theirs] = std::mismatch(expected.begin(), expected.end(), played.begin());
  EXPECT_TRUE(ours == expected.end()) << "first difference at sample " << (ours - expected.begin());
  EXPECT_TRUE(std::all_of(theirs, played.end(), [](auto s) { return s == 0; }));
}

} // namespace lerno::test
