// The code table, the wave table, tone elements and the character renderer, sample for
// sample.
#include "platform/Errors.h"
#include "sound/MorseCode.h"
#include "sound/ToneSynth.h"

#include <QFile>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>

namespace lerno {
namespace {

using Table = std::array<std::int16_t, WaveTableSize>;

Table waveTable(int harmonics, bool square = false) {
  Table table{};
  MakeWaveTable(table, harmonics, square);
  return table;
}

// The engine at the start values: 12 words per minute, 800 Hz, rise/fall 5 ms, harmonics 1.
struct StartValues {
  Table table = waveTable(1);
  SynthState state;
  StartValues() {
    state.DitLen = 1200;
    state.DahLen = 3600;
    state.CharGapLen = 2400;
    state.WordGapLen = 4800;
    state.Frequency = 800;
    state.RiseFallText = QStringLiteral("5");
    state.WaveTable = table.data();
  }
  std::vector<std::int16_t> render(char ch) {
    std::vector<std::int16_t> buffer(SampleBufferSize);
    const int bytes = RenderChar(buffer, static_cast<unsigned char>(ch), state);
    EXPECT_EQ(bytes % 2, 0);
    buffer.resize(static_cast<std::size_t>(bytes / 2));
    return buffer;
  }
  std::vector<std::int16_t> tone(int length) {
    std::vector<std::int16_t> buffer;
    int position = 0;
    AddTone(buffer, position, length, state);
    EXPECT_EQ(static_cast<std::size_t>(position), buffer.size());
    return buffer;
  }
};

// Runs of sound and silence: positive lengths are tone elements (first to last non-zero
// sample plus the zero ends), negative ones silence, as the renderer lays them out.
std::vector<int> silentRuns(const std::vector<std::int16_t>& samples, int minimum) {
  std::vector<int> runs;
  int run = 0;
  for (std::int16_t s : samples) {
    if (s == 0) {
      ++run;
    } else {
      if (run >= minimum)
        runs.push_back(run);
      run = 0;
    }
  }
  if (run >= minimum)
    runs.push_back(run);
  return runs;
}

TEST(MorseCodes, TableAsPublished) {
  const std::string letters[] = {".-",   "-...", "-.-.", "-..",  ".",   "..-.", "--.",  "....", "..",
                                 ".---", "-.-",  ".-..", "--",   "-.",  "---",  ".--.", "--.-", ".-.",
                                 "...",  "-",    "..-",  "...-", ".--", "-..-", "-.--", "--.."};
  for (int i = 0; i < 26; ++i)
    EXPECT_EQ(MorseCodes['A' + i], letters[i]) << char('A' + i);
  const std::string digits[] = {"-----", ".----", "..---", "...--", "....-",
                                ".....", "-....", "--...", "---..", "----."};
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(MorseCodes['0' + i], digits[i]) << char('0' + i);
  const std::pair<char, const char*> marks[] = {
      {'!', ".-..."}, {'"', ""},       {'#', "-.--."},  {'$', "...-.-"}, {'%', "...-."}, {'&', "-.-.-"},
      {'\'', ""},     {'(', ""},       {')', ""},       {'*', "...-.-"}, {'+', ".-.-."}, {',', "--..--"},
      {'-', "-....-"}, {'.', ".-.-.-"}, {'/', "-..-."}, {':', ""},       {';', ""},      {'<', ""},
      {'=', "-...-"}, {'>', ""},       {'?', "..--.."}, {'@', ".-.-"},   {' ', " "}};
  for (const auto& [ch, pattern] : marks)
    EXPECT_EQ(MorseCodes[ch], pattern) << ch;
}

TEST(WaveErrorText, Table) {
  const std::pair<int, const char*> cases[] = {
      {0, "no error"}, {6, "no device driver present"}, {7, " memory allocation error"},
      {32, "unsupported wave format"}, {34, "header not prepared"}, {64, "header not prepared"},
      {68, "port no longer connected"}, {166, "request not completed"}, {266, "file is unbuffered"},
      {100, "invalid parameter passed to error translation routine!"},
      {12, "invalid parameter passed to error translation routine!"},
      {65536 + 6, "no device driver present"}, // taken as a 16-bit number
  };
  for (const auto& [code, text] : cases)
    EXPECT_EQ(WaveErrorText(code), QString::fromLatin1(text)) << code;
}

TEST(WaveTable, ShapesAndPeaks) {
  const std::array<int, 4> peaks{32767, 30893, 30583, 30476};
  for (int h = 0; h <= 3; ++h) {
    const Table table = waveTable(h);
    EXPECT_EQ(table[0], 0) << h;
    EXPECT_EQ(*std::max_element(table.begin(), table.end()), peaks[h]) << h;
    EXPECT_EQ(*std::min_element(table.begin(), table.end()), -peaks[h]) << h;
  }
  EXPECT_EQ(waveTable(0)[8192], 32767);
  EXPECT_EQ(waveTable(1)[8192], 21845);
}

TEST(WaveTable, SquareWaveHoldsOnlyTheLevelWithTheSineSign) {
  const Table sine = waveTable(2);
  const Table square = waveTable(2, true);
  for (std::size_t j = 0; j < square.size(); ++j) {
    const int expected = sine[j] > 0 ? 25736 : sine[j] < 0 ? -25736 : 0; // 32767 * pi / 4
    ASSERT_EQ(square[j], expected) << j;
  }
  EXPECT_EQ(square[0], 0);
  EXPECT_EQ(square[16384], 0);
}

TEST(AddTone, ElementAtStartValues) {
  StartValues engine;
  const auto tone = engine.tone(1200);
  ASSERT_EQ(tone.size(), 1260u);
  EXPECT_EQ(tone.front(), 0);
  EXPECT_EQ(tone.back(), 0);
  const int bound = static_cast<int>(0.6 * 30893);
  for (std::int16_t s : tone)
    ASSERT_LE(std::abs(s), bound);
  // The rise reaches full gain after 60 samples: the steady part peaks near 0.6 of the table.
  const auto steadyPeak = std::max_element(tone.begin() + 60, tone.begin() + 1199);
  EXPECT_GT(*steadyPeak, 0.59 * 30893);
  EXPECT_LT(*std::max_element(tone.begin(), tone.begin() + 30), 0.6 * 30893 / 2);
  EXPECT_EQ(engine.tone(3600).size(), 3660u);
}

// The gain after `ups` rising and `downs` falling steps, accumulated as the tone does.
double gainAfter(int ups, int downs, double step) {
  double gain = 0.0;
  for (int k = 0; k < ups; ++k)
    gain += step;
  for (int k = 0; k < downs; ++k)
    gain -= step;
  return gain;
}

// A sine at 3000 Hz steps a quarter turn per sample: entries 0, +32767, 0, -32767 for the
// samples i = 1, 2, 3, 4, so every second sample shows the gain it got.
struct QuarterTurnTone : StartValues {
  QuarterTurnTone(const char* riseFall) {
    table = waveTable(0);
    state.Frequency = 3000;
    state.RiseFallText = QString::fromLatin1(riseFall);
  }
  static std::int16_t at(int i, double gain) {
    const int entry = i % 4 == 2 ? 32767 : i % 4 == 0 ? -32767 : 0;
    return static_cast<std::int16_t>(entry * gain);
  }
};

TEST(AddTone, EnvelopeFollowsTheComputedRiseTime) {
  // 9 ms gives R just below 108: the rise covers samples 1 to 107, the fall starts at
  // sample length + 1.
  QuarterTurnTone engine("9");
  const auto tone = engine.tone(1200);
  ASSERT_EQ(tone.size(), 1308u);
  const double step = 0.6 / ((9.0 / 1000.0) * 12000.0);
  EXPECT_EQ(tone[106 - 1], engine.at(106, gainAfter(105, 0, step)));
  EXPECT_EQ(tone[110 - 1], engine.at(110, gainAfter(107, 0, step)));
  EXPECT_EQ(tone[1200 - 1], engine.at(1200, gainAfter(107, 0, step)));
  EXPECT_EQ(tone[1202 - 1], engine.at(1202, gainAfter(107, 1, step)));
  EXPECT_EQ(tone[1260 - 1], engine.at(1260, gainAfter(107, 59, step)));
}

TEST(AddTone, TaperIsRepeatedTruncatingDivision) {
  QuarterTurnTone engine("1"); // R = 12
  const auto tone = engine.tone(200);
  ASSERT_EQ(tone.size(), 212u);
  const double step = 0.6 / 12.0;
  const auto taper = [](int c, int times) {
    for (int k = 0; k < times; ++k)
      c = (8 * c) / 9;
    return c;
  };
  // i = 2: the entry tapered 31 times, then one step of gain. i = 210: tapered 31 times
  // at the end, 10 steps into the fall. i = 32 and i = 180: untouched by the taper.
  EXPECT_EQ(tone[2 - 1], static_cast<std::int16_t>(taper(32767, 31) * gainAfter(1, 0, step)));
  EXPECT_EQ(tone[210 - 1], static_cast<std::int16_t>(taper(32767, 31) * gainAfter(12, 10, step)));
  EXPECT_EQ(tone[32 - 1], engine.at(32, gainAfter(12, 0, step)));
  EXPECT_EQ(tone[180 - 1], engine.at(180, gainAfter(12, 0, step)));
  // i = 4, a negative entry: truncation toward zero, not down.
  EXPECT_EQ(tone[4 - 1], static_cast<std::int16_t>(taper(-32767, 29) * gainAfter(3, 0, step)));
  EXPECT_EQ(tone.back(), 0);
}

TEST(AddTone, RiseFallTextFailures) {
  StartValues engine;
  const std::pair<const char*, const char*> cases[] = {
      {"abc", "\"abc\" is an invalid float"}, {"", "\"\" is an invalid float"}, {"0", "Division by zero"}};
  for (const auto& [text, message] : cases) {
    engine.state.RiseFallText = QString::fromLatin1(text);
    std::vector<std::int16_t> buffer;
    int position = 0;
    try {
      AddTone(buffer, position, 1200, engine.state);
      ADD_FAILURE() << text;
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), QString::fromLatin1(message));
    }
    EXPECT_EQ(position, 0) << text;
  }
  // A rise/fall so negative that no tone is left renders nothing; its rounding would
  // overflow the integers if it were reached.
  for (const char* text : {"-1000", "-111111111111111111111111111111111147"}) {
    engine.state.RiseFallText = QString::fromLatin1(text);
    std::vector<std::int16_t> buffer;
    int position = 0;
    AddTone(buffer, position, 1200, engine.state);
    EXPECT_EQ(position, 0) << text;
  }
  // A space renders no tone, so a bad rise/fall text does not stop it.
  engine.state.RiseFallText = QStringLiteral("abc");
  EXPECT_EQ(engine.render(' ').size(), 4800u);
}

TEST(RenderChar, WorkedExamplesAndEdges) {
  StartValues engine;
  struct Case {
    char ch;
    std::size_t samples;
    std::vector<int> silences; // runs of silence of at least 32 samples, in order
  };
  const Case cases[] = {
      {'A', 9720, {1200, 3600}},
      {'E', 4860, {3600}},
      {' ', 4800, {4800}},
      {'(', 8400, {8400}},
      {'"', 2400, {2400}},
      {'a', 0, {}},
      {'\r', 0, {}},
      {'\n', 0, {}},
      {'[', 0, {}},
  };
  for (const Case& c : cases) {
    const auto samples = engine.render(c.ch);
    EXPECT_EQ(samples.size(), c.samples) << int(c.ch);
    // Within a tone the wave passes zero for single samples only; silences are long runs
    // that each take the tone's zero end samples too, so compare with a tolerance of the ends.
    const auto runs = silentRuns(samples, 100);
    ASSERT_EQ(runs.size(), c.silences.size()) << int(c.ch);
    for (std::size_t i = 0; i < runs.size(); ++i)
      EXPECT_NEAR(runs[i], c.silences[i], 40) << int(c.ch) << " run " << i;
  }
  EXPECT_EQ(engine.render('$'), engine.render('*'));
  // A's runs exactly: tone 1260 (zero ends inside it), 1200 silence, tone 3660, 3600 silence.
  const auto a = engine.render('A');
  EXPECT_EQ(std::vector<std::int16_t>(a.begin(), a.begin() + 1260), engine.tone(1200));
  EXPECT_EQ(std::vector<std::int16_t>(a.begin() + 2460, a.begin() + 6120), engine.tone(3600));
  EXPECT_TRUE(std::all_of(a.begin() + 1260, a.begin() + 2460, [](auto s) { return s == 0; }));
  EXPECT_TRUE(std::all_of(a.begin() + 6120, a.end(), [](auto s) { return s == 0; }));
  EXPECT_EQ(AudibleEnd(a), 6119u); // a tone's last sample has the gain 0
}

TEST(RenderChar, GoldenSamplesOfA) {
  StartValues engine;
  const auto samples = engine.render('A');
  QFile file(QStringLiteral(LERNO_TEST_DATA "/A-start-values.s16le"));
  if (std::getenv("LERNO_WRITE_GOLDEN")) {
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(samples.data()), static_cast<qint64>(samples.size() * 2));
    return;
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "missing golden file";
  const QByteArray bytes = file.readAll();
  std::vector<std::int16_t> golden(static_cast<std::size_t>(bytes.size() / 2));
  std::memcpy(golden.data(), bytes.data(), golden.size() * 2);
  ASSERT_EQ(samples.size(), golden.size());
  const auto [ours, theirs] = std::mismatch(samples.begin(), samples.end(), golden.begin());
  EXPECT_TRUE(ours == samples.end()) << "first difference at sample " << (ours - samples.begin()) << ": "
                                     << *ours << " instead of " << *theirs;
}

TEST(RenderChar, LongCharactersAreRenderedWhole) {
  StartValues engine;
  std::vector<std::int16_t> buffer(SampleBufferSize);
  const std::int16_t* before = buffer.data();
  engine.state.WordGapLen = 220022; // a space with spacing compression
  EXPECT_EQ(RenderChar(buffer, ' ', engine.state), 2 * 220022);
  EXPECT_GE(buffer.size(), 220022u);
  EXPECT_NE(buffer.data(), before);
  // Rise/fall 200 ms: ',' at 12 words per minute runs far past the normal buffer.
  engine.state.WordGapLen = 4800;
  engine.state.RiseFallText = QStringLiteral("200");
  const int bytes = RenderChar(buffer, ',', engine.state);
  EXPECT_EQ(bytes / 2, 4 * (3600 + 2400) + 2 * (1200 + 2400) + 6 * 1200 + 2400);
  // Once grown, an ordinary character reuses the buffer.
  const std::int16_t* grown = buffer.data();
  engine.state.RiseFallText = QStringLiteral("5");
  RenderChar(buffer, 'A', engine.state);
  EXPECT_EQ(buffer.data(), grown);
}

} // namespace
} // namespace lerno
