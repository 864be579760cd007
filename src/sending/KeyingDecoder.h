#pragma once
// Reading Morse from the learner's own key-down and key-up times, with no fixed speed: the
// lengths of a dit and a dah are estimated from the marks and followed as the speed drifts,
// and the gap between characters and words is learnt from the gaps themselves, so stretched
// spacing reads as well as standard spacing. Character and word gaps can lie close together
// (the program's own stretched spacing at 5 wpm keeps them 1.4 : 1 apart), so gaps are
// measured against a steadier unit than the marks: the pace, averaged over many elements.
#include "sending/Keyer.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

namespace lerno {

enum class KeyedSpanKind { Dit, Dah, ElementGap, CharacterGap, WordGap };

struct KeyedSpan {
  KeyedSpanKind kind = KeyedSpanKind::Dit;
  std::int64_t length = 0; // samples
  bool operator==(const KeyedSpan&) const = default;
};

// A word as it was keyed: the word gap before it (none for the first word, nor after a
// pause), then its marks and the gaps between them.
struct DecodedWord {
  QString text;
  std::vector<KeyedSpan> spans;
};

// The character a dot-dash pattern stands for in the program's code table; '*' when none.
QChar CharacterForPattern(const QString& pattern);

// The split between a shorter and a longer kind of span, given their usual lengths: a hand's
// errors grow with the length, so it lies as many of each one's spreads from either, nearer
// the shorter (at 1.5 dits between dits of 1 and dahs of 3).
double SplitBetween(double shorter, double longer);

// Spans of two kinds told apart by their lengths alone: the usual length of the shorter and of
// the longer kind (0 when there was one span or none), and of all.
struct TwoKinds {
  double shorter = 0.0, longer = 0.0, usual = 0.0;
  // Whether the longer kind is at least `ratio` times the shorter.
  bool Distinct(double ratio) const { return shorter > 0.0 && longer >= ratio * shorter; }
};
TwoKinds SplitIntoTwoKinds(std::vector<double> lengths);

class KeyingDecoder {
public:
  // First guesses until the keying itself tells: the dit length in samples (the keyer
  // speed, say) and the character and word gaps in dits (the spacing the learner listens to).
  explicit KeyingDecoder(double startDitLength = 1200.0, double characterGap = 3.0, double wordGap = 7.0);

  // Times never go back; a second down without an up between (or the reverse) is ignored.
  void KeyDown(std::int64_t at);
  void KeyUp(std::int64_t at);
  // Closes the character once the silence is longer than the learner's element gaps (the
  // split learnt from them and the character gaps), the word after the learnt word gap.
  void AdvanceTo(std::int64_t now);

  // No key down, no character or word open: nothing waits for the silence to grow.
  bool Idle() const { return !keyDown_ && !characterOpen_ && !wordOpen_; }
  // Everything read so far; a space follows each word once its gap has passed.
  const QString& Text() const { return text_; }
  // The words closed since the last call.
  std::vector<DecodedWord> TakeWords();
  double DitLength() const { return ditMark_; } // samples
  // Silence between characters and words is told apart at this many dits of the pace.
  double WordGapThreshold() const { return wordGapThreshold_; } // dits
  // Silence between elements and characters is told apart at this many dits of the pace.
  double CharacterGapThreshold() const; // dits

private:
  void CloseCharacter();
  void CloseWord();
  void LearnMark(double length);
  // A dit (no ratio), a dah or an element gap, in samples.
  void LearnPace(double length, double* ratio = nullptr);
  void ResetPace(double ditLength);
  void RememberGap(std::int64_t gap, bool wordGap);
  // A silence far longer than a word gap: the learner paused between attempts.
  bool IsPause(std::int64_t gap) const;
  void RememberPause(std::int64_t gap);
  double PaceAround(std::int64_t element) const;
  // The split between character and word gaps, from the gaps remembered.
  void LearnWordGapThreshold();
  // A gap inside a word learnt as an element gap or a character gap.
  void LearnInnerGap(double length, bool characterGap);
  // A new speed: the pace and the gaps remembered in dits belong to the old one.
  void ChangeSpeed(double ditLength);
  // How far a mark is from a dit or a dah at `ditLength`, on the logarithm's scale.
  double Misfit(double length, double ditLength) const;
  double CharacterGapFrom() const; // samples

  // A mark is a dah from the split between the usual dit and the usual dah.
  double DahFrom() const;

  double ditMark_;                          // samples, the usual dit
  double dahRatio_ = 3.0;                   // the usual dah in dits
  // The dit a mark far quicker or slower than the usual ones would mean, until the next mark
  // tells whether the speed changed; 0 when the last mark was no stray.
  double strayDit_ = 0.0;                   // samples
  double strayMisfit_ = 0.0;                // how much worse the marks since fit that speed
  int marksAfterStray_ = 0;
  // The usual element and character gaps in dits of the pace: the split between the two kinds
  // follows the learner's own spacing.
  double elementGap_ = 1.0, characterGap_;
  int characterGapsLearnt_ = 0;
  std::deque<double> latestMarks_, latestInnerGaps_; // samples
  // The pace: each mark and element gap gives a dit length (dahs and element gaps by their
  // usual ratio to it); their running mean, then a slow average of the latest.
  double pace_;                             // samples
  double dahPaceRatio_ = 3.0;               // dits of the pace in the usual dah
  double elementGapPaceRatio_ = 1.0;        // and in the usual element gap
  int paceElements_ = 0;                    // since the pace was last reset
  // The elements' dit lengths added up from the reset on (element k is entry k - firstElement_),
  // kept as far back as the remembered gaps need them.
  std::deque<double> elementSums_{0.0};     // samples
  std::int64_t firstElement_ = 0;
  struct RememberedGap {
    double length;         // samples
    std::int64_t element;  // elements timed before it
  };
  std::deque<RememberedGap> interCharacterGaps_; // the latest ones
  std::vector<RememberedGap> pausesInRow_;  // pauses with no gap learnt since
  std::uint32_t latestGapKinds_ = 0;        // a bit for each gap, the latest lowest: 1 for a word gap
  double startWordGapThreshold_;            // dits, from the first guesses
  double wordGapThreshold_;                 // dits, learnt from the gaps
  bool splitLearnt_ = false;                // it lies between two kinds of gap the learner keyed
  bool keyDown_ = false;
  bool started_ = false;
  std::int64_t lastEdge_ = 0;
  std::vector<KeyedSpan> characterSpans_;   // of the character being keyed, judged when it closes
  bool characterOpen_ = false;
  bool wordOpen_ = false;
  QString text_;
  DecodedWord word_;
  std::vector<DecodedWord> closedWords_;
};

} // namespace lerno
