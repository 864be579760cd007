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

class KeyingDecoder {
public:
  // First guesses until the keying itself tells: the dit length in samples (the keyer
  // speed, say) and the character and word gaps in dits (the spacing the learner listens to).
  explicit KeyingDecoder(double startDitLength = 1200.0, double characterGap = 3.0, double wordGap = 7.0);

  // Times never go back; a second down without an up between (or the reverse) is ignored.
  void KeyDown(std::int64_t at);
  void KeyUp(std::int64_t at);
  // Closes the character after two dits of silence, the word after the learnt word gap.
  void AdvanceTo(std::int64_t now);

  // Everything read so far; a space follows each word once its gap has passed.
  const QString& Text() const { return text_; }
  // The words closed since the last call.
  std::vector<DecodedWord> TakeWords();
  double DitLength() const { return ditMark_; } // samples
  // Silence between characters and words is told apart at this many dits of the pace.
  double WordGapThreshold() const { return wordGapThreshold_; } // dits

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
  double LearntWordGapThreshold() const;

  // A mark is a dah from halfway between the usual dit and the usual dah.
  double DahFrom() const { return ditMark_ * (1.0 + dahRatio_) / 2.0; }

  double ditMark_;                          // samples, the usual dit
  double dahRatio_ = 3.0;                   // the usual dah in dits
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
