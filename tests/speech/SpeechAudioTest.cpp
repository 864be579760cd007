#include "speech/SpeechAudio.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace lerno::speech {
namespace {

QByteArray le32(std::uint32_t v) {
  QByteArray b(4, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
QByteArray le16(std::uint16_t v) {
  QByteArray b(2, '\0');
  qToLittleEndian(v, b.data());
  return b;
}
// A WAV header as a program writing to a pipe leaves it: the sizes are placeholders.
QByteArray wav(std::uint16_t channels, std::uint16_t bits, const QByteArray& data) {
  return "RIFF" + le32(0x7ffff024) + "WAVE" + "fmt " + le32(16) + le16(1) + le16(channels) + le32(22050) +
         le32(44100) + le16(2) + le16(bits) + "data" + le32(0x7ffff000) + data;
}

TEST(SpeechAudio, ReadsTheSynthesisersWav) {
  const QByteArray three = le16(1) + le16(0xffff) + le16(0x7fff);
  const auto read = decodeWav(wav(1, 16, three + "\x01")); // an odd byte at the end is dropped
  ASSERT_TRUE(std::holds_alternative<Pcm>(read));
  EXPECT_EQ(std::get<Pcm>(read).rate, 22050);
  EXPECT_EQ(std::get<Pcm>(read).samples, (std::vector<std::int16_t>{1, -1, 32767}));

  const struct {
    QByteArray bytes;
    const char* why;
  } bad[] = {
      {"", "the synthesiser's output is not a WAV file"},
      {"Could not open voice\n", "the synthesiser's output is not a WAV file"},
      {wav(2, 16, three), "the synthesiser's output is not 16-bit mono PCM"},
      {wav(1, 8, three), "the synthesiser's output is not 16-bit mono PCM"},
      {wav(1, 16, three).left(30), "the synthesiser's output was cut short"},
      {"RIFF" + le32(4) + "WAVE", "the synthesiser's output was cut short"},
  };
  for (const auto& c : bad) {
    const auto result = decodeWav(c.bytes);
    ASSERT_TRUE(std::holds_alternative<QString>(result)) << c.bytes.toStdString();
    EXPECT_EQ(std::get<QString>(result), QString::fromLatin1(c.why));
  }
}

// Speech-like: bursts of a buzz with sharp peaks (a crest factor near speech's), apart by
// silences, at the level espeak-ng gives (active RMS about 3,600, peaks near 22,000).
std::vector<std::int16_t> spokenWord() {
  std::vector<std::int16_t> s(12000, 0);
  for (int i = 0; i < 12000; ++i) {
    const bool voiced = (i > 1000 && i < 4000) || (i > 6000 && i < 9000);
    double v = 0;
    for (int h = 1; h <= 12; ++h)
      v += std::sin(2 * std::numbers::pi * 120 * h * i / 12000);
    s[std::size_t(i)] = voiced ? static_cast<std::int16_t>(std::lround(1500 * v)) : 0;
  }
  return s;
}

TEST(SpeechAudio, MatchesTheTonesLoudnessWithoutClipping) {
  const auto word = spokenWord();
  const double before = activeRms(word);
  ASSERT_NEAR(before, 3600, 1000);
  for (const double target : {14650.0, 2000.0}) {
    const auto louder = matchLoudness(word, target);
    ASSERT_EQ(louder.size(), word.size());
    EXPECT_NEAR(20 * std::log10(activeRms(louder) / target), 0, 1.0) << target << " dB off";
    const auto peak = std::max_element(louder.begin(), louder.end(),
                                       [](std::int16_t a, std::int16_t b) { return std::abs(a) < std::abs(b); });
    EXPECT_LE(std::abs(*peak), 32000) << "the peaks are brought down, never cut off";
    // The silences stay silent, and the sound keeps its shape: no sample changes sign.
    for (std::size_t i = 0; i < word.size(); ++i)
      ASSERT_TRUE(word[i] == 0 ? louder[i] == 0 : louder[i] * word[i] >= 0) << i;
  }
  EXPECT_EQ(matchLoudness(std::vector<std::int16_t>(100, 0), 14650), std::vector<std::int16_t>(100, 0));
  EXPECT_EQ(activeRms({}), 0);
  // A steady tone's level is its own: a sine's RMS, whatever silence is around it.
  std::vector<std::int16_t> tone(24000, 0);
  for (std::size_t i = 6000; i < 18000; ++i)
    tone[i] = static_cast<std::int16_t>(std::lround(20000 * std::sin(2 * std::numbers::pi * 800 * double(i) / 12000)));
  EXPECT_NEAR(activeRms(tone), 20000 / std::sqrt(2.0), 50);
}

} // namespace
} // namespace lerno::speech
