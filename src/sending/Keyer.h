#pragma once
// The keyer of sending practice: key events with their times in samples in, the edges of
// the tone out, with element and space lengths exact at the keyer's speed. A straight key
// passes straight through; the iambic modes send dits and dahs from two paddles.
#include <cstdint>
#include <vector>

namespace lerno {

enum class KeyerMode { Straight, IambicA, IambicB };
enum class KeyInput { Dit, Dah };

// The tone goes on (down) or off at a sample time.
struct ToneEdge {
  std::int64_t at = 0; // samples
  bool down = false;
  bool operator==(const ToneEdge&) const = default;
};

// Dit length at a speed in words per minute, as the renderer has it: 14400 / wpm samples.
std::int32_t KeyerDitLength(int wpm);

// Times never go back. Iambic elements are a dit or a dah of tone followed by one dit of
// space; the paddles decide the next element when that space ends:
// - a paddle pressed while an element is under way (its tone or its space) is remembered
//   (dit and dah memory) and its element follows even if it was let go at once; the
//   opposite element goes before a repeat of the same one;
// - both paddles held alternate dits and dahs (a squeeze); the first paddle down goes first;
// - mode B also remembers the opposite paddle when it is merely held during an element, so
//   a squeeze let go during an element adds the opposite element; mode A stops after the
//   element.
// An event at the very sample an element's space ends counts for that decision.
class Keyer {
public:
  Keyer(KeyerMode mode, std::int32_t ditLength);

  // In straight mode either input is the key: the tone sounds while one is held. A second
  // press of a held input (a key repeat) changes nothing.
  void Press(KeyInput input, std::int64_t at, std::vector<ToneEdge>& edges);
  void Release(KeyInput input, std::int64_t at, std::vector<ToneEdge>& edges);
  // Runs the keyer up to `now`, appending the edges that fall at or before it.
  void AdvanceTo(std::int64_t now, std::vector<ToneEdge>& edges);

  // Takes effect with the next element; at least one sample.
  void SetDitLength(std::int32_t ditLength);
  bool ToneOn() const { return toneOn_; }
  // Nothing sounding and nothing pending: the keyer's clock may rest.
  bool Idle() const { return phase_ == Phase::Idle; }

private:
  enum class Phase { Idle, Tone, Space };
  static std::size_t Index(KeyInput input) { return input == KeyInput::Dit ? 0 : 1; }
  static KeyInput Opposite(KeyInput input) { return input == KeyInput::Dit ? KeyInput::Dah : KeyInput::Dit; }

  void RunTransitions(std::int64_t upTo, std::vector<ToneEdge>& edges);
  void StartElement(KeyInput element, std::int64_t at, std::vector<ToneEdge>& edges);
  bool NextElement(KeyInput& next) const;

  KeyerMode mode_;
  std::int32_t ditLength_; // samples
  Phase phase_ = Phase::Idle;
  KeyInput element_ = KeyInput::Dit;
  std::int64_t phaseEnds_ = 0;
  bool held_[2] = {false, false};
  bool remembered_[2] = {false, false};
  bool toneOn_ = false;
};

} // namespace lerno
