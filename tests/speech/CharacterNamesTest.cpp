/*
 * Tests how characters are named for speech and how speech audio is resampled. English names come
 * from englishName, and nameMarkup either says that name or spells the character inside say-as
 * markup, escaping markup characters. chooseVoiceLanguage maps a system locale onto the available
 * voices and falls back to "en". The resampler is checked with sine waves built by sine and
 * measured by rms, which skips a tenth of the samples at each end.
 */
#include "speech/CharacterNames.h"
#include "speech/Resample.h"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace lerno::speech {
namespace {

TEST(CharacterNames, EveryCharacterOfTheOrdersHasItsEnglishName) {
  const struct {
    char character;
    const char* name;
  } cases[] = {{'a', "A"}, {'Q', "Q"}, {'0', "zero"}, {'1', "one"}, {'9', "nine"}, {'.', "full stop"},
               {',', "comma"}, {'?', "question mark"}, {'/', "slash"}, {'=', "equals"}, {'+', "plus"}};
  for (const auto& c : cases)
    EXPECT_EQ(englishName(QLatin1Char(c.character)), QString::fromLatin1(c.name)) << c.character;
  // Letters, digits and the five marks in a scrambled order, some of them repeated; each one must
  // have a name.
  for (const QChar c : QStringLiteral("q7zg098o1jpwlram6bxdyckn23fu45vhsite.,?/kmrsuaptlowinjefyvg"))
    EXPECT_TRUE(englishName(c)) << c.toLatin1();
  EXPECT_FALSE(englishName(QLatin1Char('~')));
}

TEST(CharacterNames, MarkupSaysTheNameInTheVoicesLanguage) {
  // Spelling goes through this template; only English names other than single letters are said as
  // plain words.
  const QString spelt = QStringLiteral("<say-as interpret-as=\"characters\">%1</say-as>");
  const struct {
    char character;
    const char* voice;
    QString markup;
  } cases[] = {
      {'.', "en", QStringLiteral("full stop")},
      {'?', "en-us", QStringLiteral("question mark")},
      {'7', "en", QStringLiteral("seven")},
      // A letter alone would be read as a word: spelt.
      {'a', "en", spelt.arg(QLatin1Char('a'))},
      // Other languages name the character in their own words.
      {'.', "de", spelt.arg(QLatin1Char('.'))},
      {'7', "fr-fr", spelt.arg(QLatin1Char('7'))},
      // Markup characters stay text.
      {'&', "de", spelt.arg(QStringLiteral("&amp;"))},
      {'<', "en", spelt.arg(QStringLiteral("&lt;"))},
  };
  for (const auto& c : cases)
    EXPECT_EQ(nameMarkup(QLatin1Char(c.character), QString::fromLatin1(c.voice)), c.markup)
        << c.character << " " << c.voice;
}

// The cases show region variants falling back to the bare or nearest available voice (de_AT to de,
// en_AU to en-gb, fr_CA to fr-fr), and an unknown, "C" or empty locale giving "en" even though
// "en" is not in the list.
TEST(CharacterNames, ChoosesTheVoiceOfTheSystemsLanguage) {
  const QStringList available = {QStringLiteral("de"),    QStringLiteral("en-gb"), QStringLiteral("en-us"),
                                 QStringLiteral("fr-be"), QStringLiteral("fr-fr"), QStringLiteral("pt"),
                                 QStringLiteral("pt-br"), QStringLiteral("es-419")};
  const struct {
    const char* locale;
    const char* voice;
  } cases[] = {
      {"de_DE", "de"},    {"de_AT", "de"},    {"en_US", "en-us"}, {"en_AU", "en-gb"}, {"fr_CA", "fr-fr"},
      {"pt_BR", "pt-br"}, {"pt_PT", "pt"},    {"es_MX", "es-419"}, {"fi_FI", "en"},   {"C", "en"},
      {"", "en"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(chooseVoiceLanguage(QString::fromLatin1(c.locale), available), QString::fromLatin1(c.voice))
        << c.locale;
}

// Sample i is round(amplitude * sin(2*pi*hz*i/rate)); at 1000 Hz and 12000 Hz one cycle takes 12
// samples.
std::vector<std::int16_t> sine(double hz, int rate, int count, double amplitude = 20000) {
  std::vector<std::int16_t> s(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    s[static_cast<std::size_t>(i)] =
        static_cast<std::int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate)));
  return s;
}

// Root mean square away from the ends, where the filter runs out of input.
double rms(const std::vector<std::int16_t>& s) {
  double sum = 0;
  // For 12000 samples the edge is 1200, so the mean is taken over the middle 9600.
  const std::size_t edge = s.size() / 10;
  for (std::size_t i = edge; i < s.size() - edge; ++i)
    sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(s.size() - 2 * edge));
}

TEST(Resample, KeepsSpeechBandsAndStopsWhatWouldFoldBack) {
  // The RMS of a sine with peak 20000, about 14142.
  const double full = 20000 / std::sqrt(2.0);
  const struct {
    double hz;
    double minRms, maxRms;
  } cases[] = {
      {440, 0.99 * full, 1.01 * full},  // speech's body passes unchanged
      {4000, 0.99 * full, 1.01 * full}, // up to the top of the kept band
      {8000, 0, 0.001 * full},          // above the new Nyquist frequency: would alias to 4 kHz
      {10000, 0, 0.001 * full},
  };
  for (const auto& c : cases) {
    // One second of input at 22050 Hz must come out as one second, 12000 samples, at 12000 Hz.
    const auto out = resample(sine(c.hz, 22050, 22050), 22050, 12000);
    ASSERT_EQ(out.size(), 12000u);
    const double level = rms(out);
    EXPECT_GE(level, c.minRms) << c.hz;
    EXPECT_LE(level, c.maxRms) << c.hz;
  }
  // The tone stays where it was: compare with the same tone made at the new rate.
  const auto out = resample(sine(1000, 22050, 22050), 22050, 12000);
  const auto direct = sine(1000, 12000, 12000);
  // Samples from 1000 to below 11000 in steps of 997, clear of the ends, may differ by at most 60.
  for (std::size_t i = 1000; i < 11000; i += 997)
    EXPECT_NEAR(out[i], direct[i], 60) << i;
  // Empty input gives empty output.
  EXPECT_TRUE(resample({}, 22050, 12000).empty());
}

} // namespace
} // namespace lerno::speech
