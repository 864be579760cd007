// How well the sending-practice decoder reads synthetic learners: the 950 practice texts
// keyed at 5, 10, 20, 30 and 40 wpm with every mark and gap jittered by up to 15 % (uniform,
// fixed seed), with standard gaps and with stretched gaps. The decoder starts from a guess of
// 12 wpm and reads all texts of one keying in a row, as a learner's session would go on;
// each text starts one word gap after the last. A character is right when the alignment of
// the decoded text with the keyed one marks it right; blanks between words count as
// characters. Characters without a pattern are not keyed. Goal: 99 % right.
//
// Stretched gaps: characters at the higher of 18 wpm and the speed + 10, the gaps making up
// the speed. "standard Farnsworth" keeps character and word gaps in the ratio 3 : 7; "as the
// program plays" uses the program's own stretched spacing, whose word gap is shorter. A last
// keying with standard gaps and a jitter of 25 % shows the margin.
#include "copy/CopyScoring.h"
#include "sending/KeyingDecoder.h"
#include "sending/KeyingTiming.h"
#include "sound/MorseCode.h"
#include "timing/SpeedCalc.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <random>

namespace {

using namespace lerno;

QStringList PracticeTexts() {
  QStringList texts;
  for (int page = 0; page <= 9; ++page) {
    QFile file(QStringLiteral(LERNO_SOURCE_DATA_DIR "/P") + QString::number(page));
    if (!file.open(QIODevice::ReadOnly))
      qFatal("cannot read practice page %d", page);
    for (const QByteArray& line : file.readAll().split('\n'))
      if (!line.trimmed().isEmpty())
        texts << QString::fromLatin1(line.trimmed());
  }
  return texts;
}

// What a learner would key of a text: upper case, characters with a pattern, single blanks.
QString Keyable(const QString& text) {
  QString keyable;
  for (const QChar c : NormaliseCopy(text)) {
    const bool hasPattern = MorseCodeTable::contains(c.unicode()) && c != QLatin1Char(' ') &&
                            !MorseCodes[c.unicode()].empty();
    if (hasPattern || c == QLatin1Char(' '))
      keyable += c;
  }
  return NormaliseCopy(keyable);
}

struct Spacing {
  const char* name;
  KeyingStyle (*style)(int wpm);
  double jitter = 0.15;
};

KeyingStyle Standard(int wpm) { return {14400.0 / wpm}; }

int StretchedCharacterSpeed(int wpm) { return std::max(18, wpm + 10); }

KeyingStyle Farnsworth(int wpm) {
  const double c = StretchedCharacterSpeed(wpm);
  const double spare = 50.0 * c / wpm - 31.0; // dits of spacing in the standard word
  return {14400.0 / c, 0.0, 3.0, 3.0 * spare / 19.0, 7.0 * spare / 19.0};
}

KeyingStyle AsTheProgramPlays(int wpm) {
  SpeedInput input;
  input.charSpeedText = QString::number(StretchedCharacterSpeed(wpm));
  input.overallSpeedText = QString::number(wpm);
  const SpeedResult speed = CalculateSpeed(input);
  const double dit = speed.ditLen;
  // The renderer's silences: a dit after each element, then the character gap, then at a
  // blank the word gap as well.
  return {dit, 0.0, 3.0, 1.0 + speed.charGapLen / dit, 1.0 + (speed.charGapLen + speed.wordGapLen) / dit};
}

struct Score {
  long right = 0, characters = 0;
  int exactTexts = 0;
};

Score Read(const QStringList& texts, KeyingStyle style, double jitter, std::uint32_t seed) {
  style.jitter = jitter;
  std::mt19937 random(seed);
  KeyingDecoder decoder(1200.0);
  Score score;
  std::int64_t start = 0;
  for (const QString& text : texts) {
    const QString keyed = Keyable(text);
    const std::vector<ToneEdge> edges = KeyText(keyed, style, start, &random);
    const qsizetype before = decoder.Text().size();
    for (const ToneEdge& edge : edges)
      edge.down ? decoder.KeyDown(edge.at) : decoder.KeyUp(edge.at);
    start = edges.back().at + std::llround(style.wordGap * style.ditLength);
    decoder.AdvanceTo(start - 1);
    const CopyAlignment alignment = AlignCopy(keyed, decoder.Text().mid(before));
    score.right += std::count_if(alignment.marks.begin(), alignment.marks.end(),
                                 [](const CopyMark& mark) { return mark.kind == CopyMarkKind::Right; });
    score.characters += alignment.sentLength;
    score.exactTexts += alignment.distance == 0;
  }
  return score;
}

} // namespace

int main() {
  const QStringList texts = PracticeTexts();
  const Spacing spacings[] = {{"standard", Standard},
                              {"standard Farnsworth", Farnsworth},
                              {"as the program plays", AsTheProgramPlays},
                              {"standard, +-25 %", Standard, 0.25}};
  std::printf("%zu practice texts, jitter +-15 %%, decoder starting at 12 wpm\n\n",
              static_cast<std::size_t>(texts.size()));
  std::printf("%-22s %5s %6s %10s %9s %12s\n", "spacing", "wpm", "chars", "characters", "right", "exact texts");
  std::uint32_t seed = 1;
  for (const Spacing& spacing : spacings) {
    for (const int wpm : {5, 10, 20, 30, 40}) {
      const Score score = Read(texts, spacing.style(wpm), spacing.jitter, seed++);
      std::printf("%-22s %5d %6d %10ld %8.3f%% %8d/%zu\n", spacing.name, wpm,
                  spacing.style == &Standard ? wpm : StretchedCharacterSpeed(wpm), score.characters,
                  100.0 * static_cast<double>(score.right) / static_cast<double>(score.characters),
                  score.exactTexts, static_cast<std::size_t>(texts.size()));
    }
  }
  return 0;
}
