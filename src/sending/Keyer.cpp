/*
 * Runs the keyer as a small state machine. Each Press or Release first runs the transitions due
 * before its sample, then records the paddle, then runs the transitions due at that sample, so an
 * event at the exact end of a space counts for the next-element choice. RunTransitions moves Tone
 * to Space, then on to the next element or to Idle, and appends edges in time order. Straight mode
 * skips the phases and only turns the tone on and off.
 */
#include "sending/Keyer.h"
#include "timing/SpeedCalc.h"

#include <algorithm>

namespace lerno {

// Integer division, so the length is truncated toward zero.
std::int32_t KeyerDitLength(int wpm) { return static_cast<std::int32_t>(DitSamplesAtOneWpm) / wpm; }

Keyer::Keyer(KeyerMode mode, std::int32_t ditLength) : mode_(mode) { SetDitLength(ditLength); }

// A dit of no length would let a held paddle send elements for ever at one instant.
void Keyer::SetDitLength(std::int32_t ditLength) { ditLength_ = std::max<std::int32_t>(ditLength, 1); }

void Keyer::Press(KeyInput input, std::int64_t at, std::vector<ToneEdge>& edges) {
  // Handles only the transitions before `at`; one that ends exactly at `at` waits until this press
  // is recorded.
  RunTransitions(at - 1, edges);
  // A key repeat of a paddle already held must not set its memory again.
  const bool wasHeld = held_[Index(input)];
  held_[Index(input)] = true;
  if (mode_ == KeyerMode::Straight) {
    if (!toneOn_) {
      toneOn_ = true;
      edges.push_back({at, true});
    }
    return;
  }
  // When idle, the element starts at once at `at`; otherwise a fresh press is kept for the choice
  // made when the space ends.
  if (phase_ == Phase::Idle)
    StartElement(input, at, edges);
  else if (!wasHeld)
    remembered_[Index(input)] = true;
  RunTransitions(at, edges);
}

void Keyer::Release(KeyInput input, std::int64_t at, std::vector<ToneEdge>& edges) {
  RunTransitions(at - 1, edges);
  held_[Index(input)] = false;
  if (mode_ == KeyerMode::Straight) {
    // Either input is the key, so the tone stops only when both are up.
    if (toneOn_ && !held_[0] && !held_[1]) {
      toneOn_ = false;
      edges.push_back({at, false});
    }
    return;
  }
  // If the space ends exactly at `at`, the paddle already reads as released, so only its memory
  // can bring its element.
  RunTransitions(at, edges);
}

void Keyer::AdvanceTo(std::int64_t now, std::vector<ToneEdge>& edges) { RunTransitions(now, edges); }

void Keyer::StartElement(KeyInput element, std::int64_t at, std::vector<ToneEdge>& edges) {
  element_ = element;
  phase_ = Phase::Tone;
  // Widened to 64 bits before tripling: a dit of 720 samples gives a dah ending 2160 samples
  // later.
  phaseEnds_ = at + (element == KeyInput::Dit ? ditLength_ : 3 * static_cast<std::int64_t>(ditLength_));
  // Clears this element's own memory, so it is used up by the element it asked for.
  remembered_[Index(element)] = false;
  // Mode B: a squeeze during this element earns the opposite element even if let go.
  if (mode_ == KeyerMode::IambicB && held_[Index(Opposite(element))])
    remembered_[Index(Opposite(element))] = true;
  toneOn_ = true;
  edges.push_back({at, true});
}

bool Keyer::NextElement(KeyInput& next) const {
  const KeyInput opposite = Opposite(element_);
  // The opposite element is checked first, which makes a squeeze alternate.
  if (remembered_[Index(opposite)] || held_[Index(opposite)]) {
    next = opposite;
    return true;
  }
  if (held_[Index(element_)] || remembered_[Index(element_)]) {
    next = element_;
    return true;
  }
  return false;
}

void Keyer::RunTransitions(std::int64_t upTo, std::vector<ToneEdge>& edges) {
  // Loops, so one late call catches up on several elements at once.
  while (phase_ != Phase::Idle && phaseEnds_ <= upTo) {
    if (phase_ == Phase::Tone) {
      toneOn_ = false;
      edges.push_back({phaseEnds_, false});
      phase_ = Phase::Space;
      // The space is one dit at the current length, so a new dit length already applies here.
      phaseEnds_ += ditLength_;
      continue;
    }
    // The next element starts at the space's own end sample, not at the caller's time, which keeps
    // timing exact.
    if (KeyInput next; NextElement(next))
      StartElement(next, phaseEnds_, edges);
    else
      phase_ = Phase::Idle;
  }
}

} // namespace lerno
