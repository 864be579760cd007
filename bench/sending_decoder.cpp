// How well the sending-practice decoder reads synthetic learners, side by side with libcw's
// adaptive receiver on the very same keyings: the 950 practice texts keyed at 5, 10, 20, 30
// and 40 wpm with every mark and gap jittered by up to 15 % (uniform, fixed seed), with
// standard gaps and with stretched gaps, each at a steady and at a drifting speed. Both
// decoders start from a guess of 12 wpm with standard gaps and read all texts of one keying
// in a row, as a learner's session would go on; each text starts one word gap after the
// last. Both are asked at the start of each mark and once just before the next text starts,
// so neither loses anything to the moment it is asked. libcw's patterns are looked up in
// this program's code table ('*' when it has none), so only the reading of the timing
// differs. Characters are scored as copy practice scores a run: the alignment of the
// decoded text with the keyed one, 100 (1 - errors / the longer length), where missed, wrong
// and extra characters are errors and blanks between words count as characters: a word run
// into the next or split in two costs one. Characters without a pattern are not keyed.
// Goal: 99 % right.
//
// Stretched gaps: characters at the higher of 18 wpm and the speed + 10, the gaps making up
// the speed. "standard Farnsworth" keeps character and word gaps in the ratio 3 : 7; "as the
// program plays" uses the program's own stretched spacing, whose word gap is shorter (at
// 5 wpm 23.5 and 32.4 dits: 15 % of jitter leaves less than 2 % between them). Drifting: the
// learner's speed runs evenly from 15 % slower to 15 % quicker over one text and back over
// the next. A keying with standard gaps and a jitter of 25 % shows the margin. "Wordsworth"
// is the program's stretched spacing with the character gaps kept at the character speed and
// all the stretch in the word gaps (at 5 wpm word gaps of 137 dits, read as pauses).
//
// Human fists (bench_sending_decoder fists [NAME]): the fists of tests/support/HumanFists.h,
// each span jittered on a bell curve, keying 300 practice-page lines and 150 callsign and QSO
// lines at each of 5, 10, 15, 20, 25, 30, 35 and 40 wpm, both decoders started afresh at the
// true speed for each speed (libcw adaptive). Printed: characters right over all speeds, and
// the worst speed.
//
//   build/bench/bench_sending_decoder [SPACING]   only the spacings whose name holds SPACING
#include "copy/CopyScoring.h"
#include "material/Material.h"
#include "support/HumanFists.h"
#include "sending/KeyingDecoder.h"
#include "sending/KeyingTiming.h"
#include "sound/MorseCode.h"
#include "timing/SpeedCalc.h"

#include <QFile>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <random>

#ifdef LERNO_HAVE_LIBCW
#include <libcw2.h>
#endif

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
  bool drifting = false;
  double jitter = 0.15;
};

KeyingStyle Standard(int wpm) { return {DitSamplesAtOneWpm / wpm}; }

int StretchedCharacterSpeed(int wpm) { return std::max(18, wpm + 10); }

KeyingStyle Farnsworth(int wpm) {
  const double c = StretchedCharacterSpeed(wpm);
  const double spare = 50.0 * c / wpm - 31.0; // dits of spacing in the standard word
  return {DitSamplesAtOneWpm / c, 0.0, 3.0, 3.0 * spare / 19.0, 7.0 * spare / 19.0};
}

KeyingStyle AsPlayed(int wpm, WordSpacing spacing) {
  SpeedInput input;
  input.charSpeedText = QString::number(StretchedCharacterSpeed(wpm));
  input.overallSpeedText = QString::number(wpm);
  const SpeedResult speed = WithWordSpacing(CalculateSpeed(input), spacing);
  const double dit = speed.ditLen;
  // The renderer's silences: a dit after each element, then the character gap, then at a
  // blank the word gap as well.
  return {dit, 0.0, 3.0, 1.0 + speed.charGapLen / dit, 1.0 + (speed.charGapLen + speed.wordGapLen) / dit};
}

KeyingStyle AsTheProgramPlays(int wpm) { return AsPlayed(wpm, WordSpacing::Standard); }
KeyingStyle Wordsworth(int wpm) { return AsPlayed(wpm, WordSpacing::Wordsworth); }

// The style of the `index`th text: drifting alternately quicker and slower.
KeyingStyle StyleOfText(KeyingStyle style, const Spacing& spacing, qsizetype index) {
  style.jitter = spacing.jitter;
  if (spacing.drifting) {
    constexpr double Drift = 0.15;
    const double slow = style.ditLength / (1.0 - Drift), quick = style.ditLength / (1.0 + Drift);
    style.ditLength = index % 2 ? quick : slow;
    style.endDitLength = index % 2 ? slow : quick;
  }
  return style;
}

// A decoder under test: fed edges, asked for its text so far at a moment.
class Reader {
public:
  virtual ~Reader() = default;
  virtual void Edge(const ToneEdge& edge) = 0;
  virtual QString TextAt(std::int64_t now) = 0;
};

class OwnReader final : public Reader {
public:
  explicit OwnReader(double ditLength = DitSamplesAtOneWpm / 12.0) : decoder_(ditLength) {}
  void Edge(const ToneEdge& edge) override { edge.down ? decoder_.KeyDown(edge.at) : decoder_.KeyUp(edge.at); }
  QString TextAt(std::int64_t now) override {
    decoder_.AdvanceTo(now);
    return decoder_.Text();
  }

private:
  KeyingDecoder decoder_;
};

#ifdef LERNO_HAVE_LIBCW
// libcw's receiver as its polling interface is meant to be used: before each mark (and at the
// end) it is asked for a finished character and whether a word gap followed it, and the
// character is then cleared from its buffer.
class LibcwReader final : public Reader {
public:
  explicit LibcwReader(int wpm = 12) : receiver_(cw_rec_new()) {
    if (!receiver_)
      qFatal("libcw: no receiver");
    cw_rec_set_speed(receiver_, wpm);
    cw_rec_enable_adaptive_mode(receiver_);
  }
  ~LibcwReader() override { cw_rec_delete(&receiver_); }
  LibcwReader(const LibcwReader&) = delete;
  LibcwReader& operator=(const LibcwReader&) = delete;

  void Edge(const ToneEdge& edge) override {
    const timeval at = Time(edge.at);
    if (edge.down) {
      Poll(edge.at);
      cw_rec_mark_begin(receiver_, &at);
    } else {
      cw_rec_mark_end(receiver_, &at);
    }
  }
  QString TextAt(std::int64_t now) override {
    Poll(now);
    return text_;
  }

private:
  static timeval Time(std::int64_t samples) {
    const std::int64_t micro = samples * 1000000 / 12000;
    return {static_cast<time_t>(micro / 1000000), static_cast<suseconds_t>(micro % 1000000)};
  }
  void Poll(std::int64_t now) {
    const timeval at = Time(now);
    char representation[64] = {};
    bool endOfWord = false, error = false;
    if (cw_rec_poll_representation(receiver_, &at, representation, &endOfWord, &error) != CW_SUCCESS)
      return;
    text_ += error ? QChar(QLatin1Char('*')) : CharacterForPattern(QString::fromLatin1(representation));
    if (endOfWord)
      text_ += QLatin1Char(' ');
    cw_rec_reset_state(receiver_);
  }

  cw_rec_t* receiver_;
  QString text_;
};
#endif

struct Score {
  int errors = 0, longer = 0, exactTexts = 0;
  double Right() const { return 100.0 * (1.0 - static_cast<double>(errors) / std::max(longer, 1)); }
};

// Each reader reads the edges of one text, asked just before `next`; the score of what it
// read since `before` is added to its own.
void ReadText(const QString& keyed, const std::vector<ToneEdge>& edges, std::int64_t next,
              const std::vector<Reader*>& readers, std::vector<qsizetype>& before, std::vector<Score>& scores) {
  for (std::size_t r = 0; r < readers.size(); ++r) {
    for (const ToneEdge& edge : edges)
      readers[r]->Edge(edge);
    const QString text = readers[r]->TextAt(next - 1);
    const CopyAlignment alignment = AlignCopy(keyed, text.mid(before[r]));
    before[r] = text.size();
    scores[r].errors += alignment.distance;
    scores[r].longer += std::max(alignment.sentLength, alignment.typedLength);
    scores[r].exactTexts += alignment.distance == 0;
  }
}

// Keys every text and reads it with each reader; one score per reader.
std::vector<Score> Read(const QStringList& texts, const Spacing& spacing, int wpm, std::uint32_t seed,
                        const std::vector<Reader*>& readers) {
  std::mt19937 random(seed);
  std::vector<Score> scores(readers.size());
  std::vector<qsizetype> before(readers.size(), 0);
  std::int64_t start = 0;
  for (qsizetype i = 0; i < texts.size(); ++i) {
    const QString keyed = Keyable(texts[i]);
    const KeyingStyle style = StyleOfText(spacing.style(wpm), spacing, i);
    const std::vector<ToneEdge> edges = KeyText(keyed, style, start, &random);
    const double lastDit = style.endDitLength > 0.0 ? style.endDitLength : style.ditLength;
    start = edges.back().at + std::llround(style.wordGap * lastDit);
    ReadText(keyed, edges, start, readers, before, scores);
  }
  return scores;
}

// 300 lines of the practice pages (every third) and 150 callsigns and QSO phrases, drawn
// with a fixed seed.
QStringList FistTexts() {
  const QStringList pages = PracticeTexts();
  QStringList texts;
  for (qsizetype i = 0; i < pages.size() && texts.size() < 300; i += 3)
    texts << Keyable(pages[i]);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> even(0.0, 1.0);
  const DrawSource draw = [&] { return even(random); };
  for (const MaterialKind kind : {MaterialKind::Callsigns, MaterialKind::QsoPhrases}) {
    MaterialRequest request;
    request.kind = kind;
    request.items = 75;
    for (const QString& item : MakeMaterial(request, draw))
      texts << Keyable(item);
  }
  texts.removeAll(QString());
  return texts;
}

// Keys every text with the fist and reads it with each reader, as Read does.
std::vector<Score> ReadFist(const QStringList& texts, const fists::Fist& fist, int wpm, std::uint32_t seed,
                            const std::vector<Reader*>& readers) {
  std::mt19937 random(seed);
  const double dit = DitSamplesAtOneWpm / wpm;
  std::vector<Score> scores(readers.size());
  std::vector<qsizetype> before(readers.size(), 0);
  std::int64_t start = 0;
  for (const QString& keyed : texts) {
    const std::vector<ToneEdge> edges = fists::KeyWithFist(keyed, fist, dit, start, random);
    start = edges.back().at + std::llround(fist.wordGap[1] * dit);
    ReadText(keyed, edges, start, readers, before, scores);
  }
  return scores;
}

int Fists(const QString& only) {
  const QStringList texts = FistTexts();
  std::printf("%zu texts per speed (practice pages, callsigns, QSO phrases), 5-40 wpm,\n"
              "both decoders started at the true speed; characters right as copy practice scores\n\n",
              static_cast<std::size_t>(texts.size()));
  std::printf("%-14s %8s %14s %8s %14s\n", "fist", "ours", "(worst wpm)", "libcw", "(worst wpm)");
  std::vector<fists::Fist> all = fists::Fists();
  all.insert(all.end(), fists::DecoderOnlyFists().begin(), fists::DecoderOnlyFists().end());
  std::uint32_t seed = 100;
  for (const fists::Fist& fist : all) {
    if (!only.isEmpty() && !QString::fromLatin1(fist.name).contains(only))
      continue;
    std::vector<Score> total(2);
    std::vector<std::pair<double, int>> worst(2, {101.0, 0});
    for (int wpm = 5; wpm <= 40; wpm += 5) {
      OwnReader own(DitSamplesAtOneWpm / wpm);
      std::vector<Reader*> readers{&own};
#ifdef LERNO_HAVE_LIBCW
      LibcwReader libcw(wpm);
      readers.push_back(&libcw);
#endif
      const std::vector<Score> scores = ReadFist(texts, fist, wpm, seed++, readers);
      for (std::size_t r = 0; r < scores.size(); ++r) {
        total[r].errors += scores[r].errors;
        total[r].longer += scores[r].longer;
        if (scores[r].Right() < worst[r].first)
          worst[r] = {scores[r].Right(), wpm};
      }
    }
    std::printf("%-14s %7.2f%% %8.2f%% @%2d", fist.name, total[0].Right(), worst[0].first, worst[0].second);
#ifdef LERNO_HAVE_LIBCW
    std::printf(" %7.2f%% %8.2f%% @%2d", total[1].Right(), worst[1].first, worst[1].second);
#endif
    std::printf("\n");
    std::fflush(stdout);
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc > 1 && QByteArray(argv[1]) == "fists")
    return Fists(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
  const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  const QStringList texts = PracticeTexts();
  const Spacing spacings[] = {{"standard", Standard},
                              {"standard, drifting", Standard, true},
                              {"standard Farnsworth", Farnsworth},
                              {"Farnsworth, drifting", Farnsworth, true},
                              {"as the program plays", AsTheProgramPlays},
                              {"as it plays, drifting", AsTheProgramPlays, true},
                              {"standard, +-25 %", Standard, false, 0.25},
                              {"Wordsworth", Wordsworth}};
  std::printf("%zu practice texts, jitter +-15 %%, both decoders starting at 12 wpm\n",
              static_cast<std::size_t>(texts.size()));
#ifdef LERNO_HAVE_LIBCW
  std::printf("right: characters right, as copy practice scores; exact: texts read without an error\n\n");
  std::printf("%-22s %4s %5s %9s %9s %9s %9s\n", "spacing", "wpm", "chars", "right", "exact", "libcw", "exact");
#else
  std::printf("libcw: not built in (libcw-dev was missing)\n\n");
  std::printf("%-22s %4s %5s %9s %9s\n", "spacing", "wpm", "chars", "right", "exact");
#endif
  std::uint32_t seed = 1;
  for (const Spacing& spacing : spacings) {
    for (const int wpm : {5, 10, 20, 30, 40}) {
      const std::uint32_t keyingSeed = seed++;
      if (!only.isEmpty() && !QString::fromLatin1(spacing.name).contains(only))
        continue;
      OwnReader own;
      std::vector<Reader*> readers{&own};
#ifdef LERNO_HAVE_LIBCW
      LibcwReader libcw;
      readers.push_back(&libcw);
#endif
      const int characterSpeed = spacing.style == &Standard ? wpm : StretchedCharacterSpeed(wpm);
      std::printf("%-22s %4d %5d", spacing.name, wpm, characterSpeed);
      for (const Score& score : Read(texts, spacing, wpm, keyingSeed, readers))
        std::printf(" %8.3f%% %5d/%zu", score.Right(), score.exactTexts, static_cast<std::size_t>(texts.size()));
      std::printf("\n");
      std::fflush(stdout);
    }
  }
  return 0;
}
