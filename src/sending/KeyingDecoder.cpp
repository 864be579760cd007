#include "sending/KeyingDecoder.h"

#include "sound/MorseCode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <optional>

namespace lerno {

namespace {

constexpr double ElementGapFollow = 0.03, CharacterGapFollow = 0.08;
constexpr double LeastWordSplit = 1.1, LeastWordSplitDits = 2.2; // usual character gaps, dits of the pace
constexpr double LeastCharacterSplit = 1.2; // dits
constexpr double MinimalGapRatio = 1.3; // character gaps at least this much longer than element gaps
// The latest marks and gaps inside words kept to tell their two kinds apart, and how many
// tell; a dah is at least 1.8 dits, a character gap 1.7 element gaps.
constexpr std::size_t LatestMarks = 40, LatestInnerGaps = 60, FewestLatest = 12;
constexpr double DistinctMarkRatio = 1.8, DistinctInnerGapRatio = 1.7;
// A mark outside these bounds of the usual dit and dah is a stray.
constexpr double StrayDit = 0.5, StrayDah = 1.6;
// The marks after a stray that tell a new speed, and how much better they must fit it.
constexpr int MarksToTellASpeed = 3;
constexpr double BetterFit = 0.4;
constexpr int SettledElements = 16; // before, a stray tells a new speed at once
constexpr double Follow = 0.15;      // share of a new mark taken into the dit length
constexpr double FollowRatio = 0.25; // share of a new dah taken into the dah/dit ratio
constexpr double LowestDahRatio = 2.0, HighestDahRatio = 5.0;
// A long memory of gaps, since word gaps come only every few characters and the split
// between the two kinds must be sure to a few per cent.
constexpr std::size_t GapsRemembered = 384;
// The pace follows the latest elements at this share each (about the last 20 elements), and
// the remembered gaps are measured against the mean of the elements on either side.
constexpr double PaceFollow = 0.05;
constexpr std::int64_t ElementsAroundGap = 30;
constexpr double RatioFollow = 0.02; // share of a new dah or element gap taken into its ratio to the pace
// Of the latest 16 gaps, this many word gaps mean that the spacing has changed.
constexpr std::size_t LatestGaps = 16;
constexpr std::uint32_t LatestGapsMask = (1u << LatestGaps) - 1;
constexpr int WordGapsOfChange = 12;
constexpr double DistinctGapRatio = 1.3;     // word gaps at least this much longer than character gaps
constexpr double OneKindRatio = 1.6;         // the split this far from gaps all of one kind
// A silence this many times the split between character and word gaps is a pause (three
// word gaps at standard spacing), unless pauses keep coming with single characters between
// them: then they are the learner's spacing.
constexpr double PauseFromSplit = 4.5;
constexpr std::size_t PausesOfChange = 3;
constexpr int LongestPattern = 6;
constexpr double ShortestMarkLearnt = 12.0; // samples, a millisecond

// A pattern of up to six elements as 1 followed by its elements, dah = 1.
int PatternIndex(const QString& pattern) {
  if (pattern.isEmpty() || pattern.size() > LongestPattern)
    return -1;
  int index = 1;
  for (const QChar symbol : pattern) {
    if (symbol != QLatin1Char('.') && symbol != QLatin1Char('-'))
      return -1;
    index = 2 * index + (symbol == QLatin1Char('-') ? 1 : 0);
  }
  return index;
}

// The first character of the table wins a shared pattern ('$' before '*').
const std::array<QChar, 2 << LongestPattern>& PatternCharacters() {
  static const auto table = [] {
    std::array<QChar, 2 << LongestPattern> characters{};
    characters.fill(QLatin1Char('*'));
    std::array<bool, 2 << LongestPattern> taken{};
    for (int code = MorseCodeTable::First + 1; code <= MorseCodeTable::Last; ++code) {
      const std::string_view pattern = MorseCodes[code];
      const int index = PatternIndex(QString::fromLatin1(pattern.data(), static_cast<qsizetype>(pattern.size())));
      if (index < 0 || taken[static_cast<std::size_t>(index)])
        continue;
      taken[static_cast<std::size_t>(index)] = true;
      characters[static_cast<std::size_t>(index)] = QChar(code);
    }
    return characters;
  }();
  return table;
}

} // namespace

QChar CharacterForPattern(const QString& pattern) {
  const int index = PatternIndex(pattern);
  return index < 0 ? QLatin1Char('*') : PatternCharacters()[static_cast<std::size_t>(index)];
}

KeyingDecoder::KeyingDecoder(double startDitLength, double characterGap, double wordGap)
    : ditMark_(startDitLength), characterGap_(characterGap), pace_(startDitLength),
      startWordGapThreshold_(std::sqrt(characterGap * wordGap)), wordGapThreshold_(startWordGapThreshold_) {}

double SplitBetween(double shorter, double longer) { return 2.0 * shorter * longer / (shorter + longer); }

namespace {

// The split between the two kinds among the latest spans, when they show two.
std::optional<double> LatestSplit(const std::deque<double>& latest, std::size_t fewest, double ratio) {
  if (latest.size() < fewest)
    return std::nullopt;
  const TwoKinds kinds = SplitIntoTwoKinds(std::vector<double>(latest.begin(), latest.end()));
  if (!kinds.Distinct(ratio))
    return std::nullopt;
  return SplitBetween(kinds.shorter, kinds.longer);
}

void Remember(std::deque<double>& latest, double length, std::size_t kept) {
  latest.push_back(length);
  if (latest.size() > kept)
    latest.pop_front();
}

} // namespace

// The latest marks and gaps, when they show both kinds, tell them apart better than the
// usual lengths learnt one after the other: a few misjudged ones cannot pull the split after
// them, as they can pull a running average.
double KeyingDecoder::DahFrom() const {
  return LatestSplit(latestMarks_, FewestLatest, DistinctMarkRatio).value_or(ditMark_ * SplitBetween(1.0, dahRatio_));
}

double KeyingDecoder::CharacterGapFrom() const {
  // Never shorter than a dit and a bit: misjudged gaps must not pull the split into the
  // element gaps, where it would find more of them.
  return std::max(LatestSplit(latestInnerGaps_, FewestLatest, DistinctInnerGapRatio)
                      .value_or(CharacterGapThreshold() * pace_),
                  LeastCharacterSplit * ditMark_);
}

double KeyingDecoder::CharacterGapThreshold() const { return SplitBetween(elementGap_, characterGap_); }

void KeyingDecoder::LearnInnerGap(double length, bool characterGap) {
  if (length < ShortestMarkLearnt)
    return;
  Remember(latestInnerGaps_, length, LatestInnerGaps);
  double& usual = characterGap ? characterGap_ : elementGap_;
  // The first character gaps replace the guess quickly: stretched spacing is far from it.
  const double follow = characterGap ? std::max(CharacterGapFollow, 1.0 / static_cast<double>(++characterGapsLearnt_))
                                     : ElementGapFollow;
  usual += follow * (length / pace_ - usual);
  // The two kinds never swap sides.
  characterGap_ = std::max(characterGap_, MinimalGapRatio * elementGap_);
}

void KeyingDecoder::KeyDown(std::int64_t at) {
  if (keyDown_)
    return;
  AdvanceTo(at);
  if (started_) {
    const std::int64_t gap = at - lastEdge_;
    if (characterOpen_) {
      characterSpans_.push_back({KeyedSpanKind::ElementGap, gap});
    } else if (!wordOpen_ && IsPause(gap)) {
      // Learnt from, a pause would become the measure of a word gap, and word gaps would
      // then read as character gaps. Nor is it the next word's word gap.
      RememberPause(gap);
    } else {
      if (wordOpen_)
        LearnInnerGap(static_cast<double>(gap), true);
      RememberGap(gap, !wordOpen_);
      word_.spans.push_back({wordOpen_ ? KeyedSpanKind::CharacterGap : KeyedSpanKind::WordGap, gap});
    }
  }
  keyDown_ = started_ = characterOpen_ = wordOpen_ = true;
  lastEdge_ = at;
}

void KeyingDecoder::KeyUp(std::int64_t at) {
  if (!keyDown_)
    return;
  const std::int64_t mark = at - lastEdge_;
  LearnMark(static_cast<double>(mark));
  characterSpans_.push_back({KeyedSpanKind::Dit, mark});
  keyDown_ = false;
  lastEdge_ = at;
}

void KeyingDecoder::AdvanceTo(std::int64_t now) {
  if (keyDown_ || !started_)
    return;
  const double silence = static_cast<double>(now - lastEdge_);
  if (characterOpen_ && silence >= CharacterGapFrom())
    CloseCharacter();
  if (!characterOpen_ && wordOpen_ && silence >= wordGapThreshold_ * pace_)
    CloseWord();
}

void KeyingDecoder::ChangeSpeed(double ditLength) {
  ditMark_ = ditLength;
  latestMarks_.clear();
  latestInnerGaps_.clear();
  ResetPace(ditMark_);
  interCharacterGaps_.clear();
  pausesInRow_.clear();
  LearnWordGapThreshold();
}

double KeyingDecoder::Misfit(double length, double ditLength) const {
  return std::min(std::abs(std::log(length / ditLength)), std::abs(std::log(length / (dahRatio_ * ditLength))));
}

std::vector<DecodedWord> KeyingDecoder::TakeWords() { return std::exchange(closedWords_, {}); }

void KeyingDecoder::LearnMark(double length) {
  if (length < ShortestMarkLearnt) // a glitch of the key teaches nothing about the speed
    return;
  // One mark far off is a hurried dit, a stretched dah or noise, and teaches nothing; it
  // tells a new speed when the marks after it fit that speed clearly better than the old one.
  if (strayDit_ > 0.0) {
    strayMisfit_ += Misfit(length, strayDit_) - Misfit(length, ditMark_);
    if (++marksAfterStray_ < MarksToTellASpeed)
      return;
    const double newSpeed = std::exchange(strayDit_, 0.0);
    if (strayMisfit_ < -BetterFit)
      ChangeSpeed(newSpeed);
  } else if (length < StrayDit * ditMark_ || length > StrayDah * dahRatio_ * ditMark_) {
    const double newSpeed = length < ditMark_ ? length : length / dahRatio_;
    // The first marks tell how far off the first guess was.
    if (paceElements_ < SettledElements) {
      ChangeSpeed(newSpeed);
    } else {
      strayDit_ = newSpeed;
      strayMisfit_ = 0.0;
      marksAfterStray_ = 0;
      return;
    }
  }
  // Dits follow the speed; dahs follow the learner's own ratio and, less, the speed.
  const bool dit = length < DahFrom();
  Remember(latestMarks_, length, LatestMarks);
  if (dit) {
    LearnPace(length);
    ditMark_ += Follow * (length - ditMark_);
  } else {
    LearnPace(length, &dahPaceRatio_);
    ditMark_ += Follow / 2.0 * (length / dahRatio_ - ditMark_);
    dahRatio_ = std::clamp(dahRatio_ + FollowRatio * (length / ditMark_ - dahRatio_), LowestDahRatio,
                           HighestDahRatio);
  }
}

void KeyingDecoder::LearnPace(double length, double* ratio) {
  if (length < ShortestMarkLearnt) // the key bouncing, no element
    return;
  // Dahs and element gaps count by the learner's own ratio to the pace, learnt slowly: the
  // quick dah ratio that tells marks apart would carry its own wobble into the pace.
  if (ratio)
    *ratio += RatioFollow * (length / pace_ - *ratio);
  const double units = ratio ? length / *ratio : length;
  ++paceElements_;
  pace_ += std::max(PaceFollow, 1.0 / paceElements_) * (units - pace_);
  elementSums_.push_back(elementSums_.back() + units);
  // Only as far back as the oldest remembered gap looks.
  std::int64_t oldest = firstElement_ + static_cast<std::int64_t>(elementSums_.size());
  if (!interCharacterGaps_.empty())
    oldest = interCharacterGaps_.front().element;
  if (!pausesInRow_.empty())
    oldest = std::min(oldest, pausesInRow_.front().element);
  const std::int64_t keepFrom = oldest - ElementsAroundGap;
  while (firstElement_ < keepFrom && elementSums_.size() > 1) {
    elementSums_.pop_front();
    ++firstElement_;
  }
}

void KeyingDecoder::ResetPace(double ditLength) {
  pace_ = ditLength;
  dahPaceRatio_ = dahRatio_;
  paceElements_ = 1; // the mark that told the new speed
  firstElement_ += static_cast<std::int64_t>(elementSums_.size()) - 1;
  elementSums_ = {0.0};
}

double KeyingDecoder::PaceAround(std::int64_t element) const {
  const std::int64_t last = firstElement_ + static_cast<std::int64_t>(elementSums_.size()) - 1;
  const std::int64_t from = std::max(firstElement_, element - ElementsAroundGap);
  const std::int64_t to = std::min(last, element + ElementsAroundGap);
  if (to <= from)
    return pace_;
  const auto sumAt = [&](std::int64_t k) { return elementSums_[static_cast<std::size_t>(k - firstElement_)]; };
  return (sumAt(to) - sumAt(from)) / static_cast<double>(to - from);
}

void KeyingDecoder::CloseCharacter() {
  // Marks and gaps are judged now, with what the whole character taught: a speed change
  // noticed at its second mark also corrects its first, and a gap that now proves a
  // character gap splits it.
  const double dahFrom = DahFrom();
  const double characterGapFrom = CharacterGapFrom();
  QString pattern;
  const auto finishCharacter = [&] {
    const QChar character = CharacterForPattern(pattern);
    text_ += character;
    word_.text += character;
    pattern.clear();
  };
  for (KeyedSpan& span : characterSpans_) {
    if (span.kind == KeyedSpanKind::ElementGap) {
      if (static_cast<double>(span.length) >= characterGapFrom) {
        finishCharacter();
        span.kind = KeyedSpanKind::CharacterGap;
        LearnInnerGap(static_cast<double>(span.length), true);
        RememberGap(span.length, false);
      } else {
        LearnPace(static_cast<double>(span.length), &elementGapPaceRatio_);
        LearnInnerGap(static_cast<double>(span.length), false);
      }
      continue;
    }
    const bool dah = static_cast<double>(span.length) >= dahFrom;
    span.kind = dah ? KeyedSpanKind::Dah : KeyedSpanKind::Dit;
    pattern += dah ? QLatin1Char('-') : QLatin1Char('.');
  }
  finishCharacter();
  word_.spans.insert(word_.spans.end(), characterSpans_.begin(), characterSpans_.end());
  characterSpans_.clear();
  characterOpen_ = false;
}

bool KeyingDecoder::IsPause(std::int64_t gap) const {
  return static_cast<double>(gap) > PauseFromSplit * wordGapThreshold_ * pace_;
}

void KeyingDecoder::RememberPause(std::int64_t gap) {
  pausesInRow_.push_back(
      {static_cast<double>(gap), firstElement_ + static_cast<std::int64_t>(elementSums_.size()) - 1});
  if (pausesInRow_.size() < PausesOfChange)
    return;
  // Characters one at a time, this far apart: the learner has stretched the spacing, and the
  // gaps learnt before belong to the old one.
  interCharacterGaps_.assign(pausesInRow_.begin(), pausesInRow_.end());
  pausesInRow_.clear();
  latestGapKinds_ = 0;
  LearnWordGapThreshold();
}

void KeyingDecoder::RememberGap(std::int64_t gap, bool wordGap) {
  pausesInRow_.clear();
  interCharacterGaps_.push_back(
      {static_cast<double>(gap), firstElement_ + static_cast<std::int64_t>(elementSums_.size()) - 1});
  if (interCharacterGaps_.size() > GapsRemembered)
    interCharacterGaps_.pop_front();
  // Word after word of a single character: the learner has stretched the spacing since the
  // remembered gaps, so only the latest ones tell the split.
  latestGapKinds_ = latestGapKinds_ << 1 | (wordGap ? 1u : 0u);
  if (std::popcount(latestGapKinds_ & LatestGapsMask) >= WordGapsOfChange) {
    while (interCharacterGaps_.size() > LatestGaps)
      interCharacterGaps_.pop_front();
    latestGapKinds_ = 0;
  }
  LearnWordGapThreshold();
}

void KeyingDecoder::CloseWord() {
  text_ += QLatin1Char(' ');
  closedWords_.push_back(std::exchange(word_, {}));
  wordOpen_ = false;
}

TwoKinds SplitIntoTwoKinds(std::vector<double> lengths) {
  TwoKinds kinds;
  if (lengths.empty())
    return kinds;
  std::vector<double> logs;
  logs.reserve(lengths.size());
  for (const double length : lengths)
    logs.push_back(std::log(length));
  std::sort(logs.begin(), logs.end());
  // The split into short and long spans that best separates them (Otsu's method on the
  // logarithms, since keying errors grow with the length).
  const double n = static_cast<double>(logs.size());
  double total = 0.0;
  for (const double value : logs)
    total += value;
  kinds.usual = std::exp(total / n);
  double below = 0.0, bestSeparation = -1.0;
  std::size_t split = 0;
  for (std::size_t k = 1; k < logs.size(); ++k) {
    below += logs[k - 1];
    const double count = static_cast<double>(k);
    const double meanBelow = below / count, meanAbove = (total - below) / (n - count);
    const double separation = count * (n - count) * (meanAbove - meanBelow) * (meanAbove - meanBelow);
    if (separation > bestSeparation) {
      bestSeparation = separation;
      split = k;
    }
  }
  if (split == 0)
    return kinds;
  // The usual length of each kind, as it was keyed.
  const auto usual = [&](std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t k = from; k < to; ++k)
      sum += std::exp(logs[k]);
    return sum / static_cast<double>(to - from);
  };
  kinds.shorter = usual(0, split);
  kinds.longer = usual(split, logs.size());
  return kinds;
}

void KeyingDecoder::LearnWordGapThreshold() {
  if (interCharacterGaps_.empty()) {
    wordGapThreshold_ = startWordGapThreshold_;
    splitLearnt_ = false;
    return;
  }
  // In dits of the pace around each gap: a speed that drifted since is taken out, and the
  // elements keyed after a gap steady its measure.
  std::vector<double> gaps;
  gaps.reserve(interCharacterGaps_.size());
  for (const RememberedGap& gap : interCharacterGaps_)
    gaps.push_back(gap.length / PaceAround(gap.element));
  const TwoKinds kinds = SplitIntoTwoKinds(std::move(gaps));
  // Never far into the usual character gaps: a few misjudged gaps would pull it further.
  if (kinds.Distinct(DistinctGapRatio)) {
    wordGapThreshold_ =
        std::max({SplitBetween(kinds.shorter, kinds.longer), LeastWordSplit * characterGap_, LeastWordSplitDits});
    splitLearnt_ = true;
    return;
  }
  // One kind of gap only, below the split that both kinds showed: character gaps, with a word
  // gap to come. Among a few close gaps the kinds can blur for a while; the split stands.
  if (splitLearnt_ && kinds.usual < wordGapThreshold_)
    return;
  // Shorter than the first guess's split: character gaps, standard, cramped or stretched, and
  // a word gap will be longer. Else word gaps between characters sent one at a time, and a
  // character gap will be shorter.
  splitLearnt_ = false;
  wordGapThreshold_ = kinds.usual < startWordGapThreshold_ ? OneKindRatio * kinds.usual : kinds.usual / OneKindRatio;
}

} // namespace lerno
