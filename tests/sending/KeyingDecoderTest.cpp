#include "sending/KeyingDecoder.h"
#include "sending/KeyingTiming.h"

#include "copy/CopyScoring.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <random>

namespace lerno {
namespace {

double DitAt(double wpm) { return 14400.0 / wpm; }

// Feeds the edges and lets the clock run on until every word has closed.
QString Decode(KeyingDecoder& decoder, const std::vector<ToneEdge>& edges) {
  for (const ToneEdge& edge : edges) {
    if (edge.down)
      decoder.KeyDown(edge.at);
    else
      decoder.KeyUp(edge.at);
  }
  decoder.AdvanceTo(edges.back().at + 100 * 14400);
  return decoder.Text();
}

// The attempts of `keyed` (split at '|'), each keyed `pauseDits` after the last.
std::vector<ToneEdge> KeyAttempts(const QString& keyed, const KeyingStyle& style, double pauseDits,
                                  std::mt19937& random) {
  std::vector<ToneEdge> edges;
  std::int64_t start = 1000;
  for (const QString& attempt : keyed.split(QLatin1Char('|'))) {
    const std::vector<ToneEdge> more = KeyText(attempt, style, start, &random);
    edges.insert(edges.end(), more.begin(), more.end());
    start = edges.back().at + std::llround(pauseDits * style.ditLength);
  }
  return edges;
}

TEST(KeyingDecoder, ReadsJitteredDriftingAndStretchedKeying) {
  const QString text = QStringLiteral("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 CQ DE G4XYZ/P K");
  const struct {
    const char* name;
    KeyingStyle style;
    double startWpm = 12;
    std::pair<double, double> startGaps{3, 7}; // dits
    const char* expected = nullptr;            // the text when null
    const char* keyed = nullptr;               // the pangram when null
    double pauseDits = 0;                      // between the attempts of `keyed`, split at '|'
  } cases[] = {
      {"ideal 20 wpm", {DitAt(20)}},
      {"5 wpm, 15 %", {DitAt(5), 0, 3, 3, 7, 0.15}},
      {"12 wpm, 15 %", {DitAt(12), 0, 3, 3, 7, 0.15}},
      {"25 wpm, 15 %", {DitAt(25), 0, 3, 3, 7, 0.15}},
      {"40 wpm, 15 %", {DitAt(40), 0, 3, 3, 7, 0.15}},
      {"speeding up from 15 to 30 wpm, 10 %", {DitAt(15), DitAt(30), 3, 3, 7, 0.10}},
      {"slowing down from 30 to 10 wpm, 10 %", {DitAt(30), DitAt(10), 3, 3, 7, 0.10}},
      {"stretched gaps: 20 wpm characters at 6 wpm, 15 %", {DitAt(20), 0, 3, 3 * 8.86, 7 * 8.86, 0.15}, 20,
       {3 * 8.86, 7 * 8.86}},
      // Told nothing, the first gaps have only standard spacing to be judged against, until
      // the first word gap shows both kinds.
      {"stretched gaps, standard guess", {DitAt(20), 0, 3, 3 * 8.86, 7 * 8.86, 0.15}, 20, {3, 7},
       "T H E QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 CQ DE G4XYZ/P K"},
      {"heavy dahs and cramped gaps", {DitAt(18), 0, 4.2, 2.4, 5, 0.10}},
      // Weak characters sent one at a time: every gap is a word gap.
      {"characters one at a time", {DitAt(20), 0, 3, 3, 7, 0.15}, 20, {3, 7}, nullptr, "K M R S U A P T L O W I"},
      // Pauses between attempts are no measure of the word gap: the sentence after them
      // keeps its words apart.
      {"words with pauses between, then a sentence", {DitAt(20), 0, 3, 3, 7, 0.15}, 20, {3, 7}, nullptr,
       "CQ|TEST|DE|G4XYZ|CQ|TEST|CQ CQ DE G4XYZ K", 60},
  };
  for (const auto& c : cases) {
    std::mt19937 random(7);
    KeyingDecoder decoder(DitAt(c.startWpm), c.startGaps.first, c.startGaps.second);
    const QString keyed = c.keyed ? QString::fromLatin1(c.keyed) : text;
    const QString expected =
        c.expected ? QString::fromLatin1(c.expected) : QString(keyed).replace(QLatin1Char('|'), QLatin1Char(' '));
    EXPECT_EQ(Decode(decoder, KeyAttempts(keyed, c.style, c.pauseDits, random)), expected + QLatin1Char(' '))
        << c.name;
  }
}

// A session of keying: the text once in each style in turn, each time one word gap after the
// last, read by one decoder starting at 12 wpm. The alignment of each round.
std::vector<CopyAlignment> ReadRounds(const QString& text, const std::vector<KeyingStyle>& rounds) {
  std::mt19937 random(3);
  KeyingDecoder decoder(DitAt(12));
  std::vector<CopyAlignment> alignments;
  std::int64_t start = 0;
  for (const KeyingStyle& style : rounds) {
    const std::vector<ToneEdge> edges = KeyText(text, style, start, &random);
    const qsizetype before = decoder.Text().size();
    for (const ToneEdge& edge : edges)
      edge.down ? decoder.KeyDown(edge.at) : decoder.KeyUp(edge.at);
    const double lastDit = style.endDitLength > 0 ? style.endDitLength : style.ditLength;
    start = edges.back().at + std::llround(style.wordGap * lastDit);
    decoder.AdvanceTo(start - 1);
    alignments.push_back(AlignCopy(text, decoder.Text().mid(before)));
  }
  return alignments;
}

// Sixteen rounds, the speed drifting by `drift` either way: quicker over one round, slower
// over the next. The share of characters read right, as copy practice scores a run.
double ReadDrifting(const QString& text, const KeyingStyle& style, double drift) {
  std::vector<KeyingStyle> rounds(16, style);
  for (std::size_t round = 0; round < rounds.size(); ++round) {
    rounds[round].ditLength = style.ditLength / (round % 2 ? 1 + drift : 1 - drift);
    rounds[round].endDitLength = style.ditLength / (round % 2 ? 1 - drift : 1 + drift);
  }
  return RunScore(ReadRounds(text, rounds)) / 100.0;
}

const QString Pangram = QStringLiteral("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 CQ DE G4XYZ/P K");
// The program's own stretched spacing with characters at 18 wpm for 5 wpm: character and
// word gaps of 23.5 and 32.4 dits, so 15 % of jitter leaves less than 2 % between them; with
// characters at 20 wpm for 10 wpm: 10.9 and 15.5 dits.
const KeyingStyle AsPlayedAt5{DitAt(18), 0, 3, 23.53, 32.37, 0.15};
const KeyingStyle AsPlayedAt10{DitAt(20), 0, 3, 10.89, 15.52, 0.15};

TEST(KeyingDecoder, ReadsLongSessionsOfJitteredKeying) {
  const struct {
    const char* name;
    KeyingStyle style;
    double drift;
    double goal = 0.99;
  } cases[] = {
      {"as the program plays 5 wpm", AsPlayedAt5, 0},
      {"as the program plays 10 wpm, drifting", AsPlayedAt10, 0.15},
      {"40 wpm from a guess of 12, drifting", {DitAt(40), 0, 3, 3, 7, 0.15}, 0.15},
  };
  for (const auto& c : cases)
    EXPECT_GE(ReadDrifting(Pangram, c.style, c.drift), c.goal) << c.name;
}

TEST(KeyingDecoder, FollowsALearnerWhoStretchesTheSpacing) {
  std::vector<KeyingStyle> rounds(4, KeyingStyle{DitAt(20), 0, 3, 3, 7, 0.15});
  rounds.insert(rounds.end(), 4, AsPlayedAt10);
  const std::vector<CopyAlignment> alignments = ReadRounds(Pangram, rounds);
  // The first stretched round still reads some character gaps as word gaps.
  for (std::size_t round = 5; round < alignments.size(); ++round)
    EXPECT_EQ(alignments[round].distance, 0) << round;
}

TEST(KeyingDecoder, ShowsEachCharacterAfterItsGapAndEachWordAfterTheWordGap) {
  const double dit = DitAt(20);
  const std::vector<ToneEdge> edges = KeyText(QStringLiteral("PARIS"), {dit}, 0);
  KeyingDecoder decoder(dit);
  for (const ToneEdge& edge : edges)
    edge.down ? decoder.KeyDown(edge.at) : decoder.KeyUp(edge.at);
  const std::int64_t end = edges.back().at;
  // Between ideal element gaps of 1 and character gaps of 3 dits, the split lies at 1.5.
  EXPECT_DOUBLE_EQ(decoder.CharacterGapThreshold(), 1.5);
  decoder.AdvanceTo(end + std::llround(1.5 * dit) - 1);
  EXPECT_EQ(decoder.Text(), QStringLiteral("PARI"));
  decoder.AdvanceTo(end + std::llround(1.5 * dit));
  EXPECT_EQ(decoder.Text(), QStringLiteral("PARIS"));
  EXPECT_TRUE(decoder.TakeWords().empty());
  decoder.AdvanceTo(end + std::llround(7 * dit));
  EXPECT_EQ(decoder.Text(), QStringLiteral("PARIS "));
  const std::vector<DecodedWord> words = decoder.TakeWords();
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].text, QStringLiteral("PARIS"));
  // P: . - - . then a character gap, A: . -, ... : 14 marks, 9 element gaps, 4 character gaps.
  EXPECT_EQ(words[0].spans.size(), 27u);
  EXPECT_EQ(words[0].spans[1], (KeyedSpan{KeyedSpanKind::ElementGap, std::llround(dit)}));
  EXPECT_EQ(words[0].spans[7].kind, KeyedSpanKind::CharacterGap);
}

TEST(KeyingDecoder, WordsCarryTheGapBeforeThemButNotAPause) {
  KeyingDecoder decoder(1200);
  std::mt19937 random(1);
  Decode(decoder, KeyAttempts(QStringLiteral("EE T|T"), {1200}, 30, random));
  const std::vector<DecodedWord> words = decoder.TakeWords();
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[0].spans, (std::vector<KeyedSpan>{{KeyedSpanKind::Dit, 1200},
                                                      {KeyedSpanKind::CharacterGap, 3600},
                                                      {KeyedSpanKind::Dit, 1200}}));
  EXPECT_EQ(words[1].spans, (std::vector<KeyedSpan>{{KeyedSpanKind::WordGap, 8400}, {KeyedSpanKind::Dah, 3600}}));
  EXPECT_EQ(words[2].spans, (std::vector<KeyedSpan>{{KeyedSpanKind::Dah, 3600}}));
}

TEST(CharacterForPattern, LooksUpTheProgramsCodeTable) {
  const struct {
    const char* pattern;
    char expected;
  } cases[] = {{".-", 'A'}, {"--..", 'Z'}, {"-----", '0'}, {"..--..", '?'}, {"-..-.", '/'}, {"-.--.", '#'},
               {"...-.-", '$'}, {"..--", '*'}, {"........", '*'}, {"", '*'}, {".x", '*'}};
  for (const auto& c : cases)
    EXPECT_EQ(CharacterForPattern(QString::fromLatin1(c.pattern)), QLatin1Char(c.expected)) << c.pattern;
}

TEST(KeyingDecoder, AnUnknownPatternShowsAsAStarAndAGlitchTeachesNothing) {
  KeyingDecoder decoder(1200);
  std::vector<ToneEdge> edges;
  for (int i = 0; i < 8; ++i) // the error signal: eight dits
    edges.insert(edges.end(), {{2400 * i, true}, {2400 * i + 1200, false}});
  edges.insert(edges.end(), {{21600, true}, {21600, false}}); // a character gap later
  const std::vector<ToneEdge> word = KeyText(QStringLiteral("TEST"), {1200}, 25200);
  edges.insert(edges.end(), word.begin(), word.end());
  EXPECT_EQ(Decode(decoder, edges), QStringLiteral("*ETEST "));
  EXPECT_DOUBLE_EQ(decoder.DitLength(), 1200);

  // A bounce as the key first goes down: a glitch, then no gap at all before the dah.
  KeyingDecoder bounced(1200);
  std::vector<ToneEdge> bounce{{0, true}, {2, false}};
  const std::vector<ToneEdge> words = KeyText(QStringLiteral("TEST TEST"), {1200}, 2);
  bounce.insert(bounce.end(), words.begin(), words.end());
  EXPECT_EQ(Decode(bounced, bounce), QStringLiteral("AEST TEST "));
}

} // namespace
} // namespace lerno
