/*
 * Runs the sending keyer and mixes its tone into each output block on the audio thread.
 * Window-thread calls and direct keys become events in two single-producer queues. process()
 * applies them at the block's first sample, advances the keyer to the block's last sample to
 * collect tone edges, then addTone starts and ends voices at those edges. The edges go back
 * through a third queue to deliverEdges on the window thread. Tone settings pass through a triple
 * buffer that update() takes up once per block.
 */
#include "sending/Sidetone.h"

#include "conditions/LiveConditions.h"
#include "platform/Convert.h"

#include <algorithm>

namespace lerno {

namespace {
// Far more edges than a block holds at any keyer speed: the vector never grows on the audio thread.
constexpr std::size_t EdgesPerBlock = 4096;
} // namespace

Sidetone::Sidetone(OutputProcessor* conditions) : conditions_(conditions) { blockEdges_.reserve(EdgesPerBlock); }

void Sidetone::send(const Event& event) {
  // A full queue means the output has stopped taking blocks: the event could not sound anyway.
  events_.push(event);
}

// A Keyer event does not use its input; Dit only fills the field.
void Sidetone::setKeyer(KeyerMode mode, int wpm) { send({Event::Kind::Keyer, KeyInput::Dit, mode, wpm}); }
void Sidetone::press(KeyInput input) { send({Event::Kind::Press, input}); }
void Sidetone::release(KeyInput input) { send({Event::Kind::Release, input}); }
void Sidetone::stop() { send({Event::Kind::Stop}); }
void Sidetone::keyDirect(KeyInput input, bool down) {
  // Direct keys have their own queue and producer, and are drained after the other events of the
  // same block.
  directKeys_.push({down ? Event::Kind::Press : Event::Kind::Release, input});
}

void Sidetone::setConditionsOn(bool on) {
  // exchange returns the old value, so the callback runs only on a real change, on the caller's
  // thread.
  if (conditionsOn_.exchange(on, std::memory_order_relaxed) != on && onConditionsOn)
    onConditionsOn(on);
}

void Sidetone::setTone(std::int32_t frequency, double riseFall, std::span<const std::int16_t, WaveTableSize> table) {
  // Voices started later copy frequency and rise/fall in startVoice, so sounding voices keep
  // theirs; the table is read afresh for each block.
  Tone& tone = tones_.toWrite();
  tone.frequency = frequency;
  tone.riseFall = riseFall;
  std::copy(table.begin(), table.end(), tone.table.begin());
  tones_.publish();
}

void Sidetone::deliverEdges() {
  // With no onKeyed the edges are still popped, and so lost.
  while (const auto edge = edges_.pop())
    if (onKeyed)
      onKeyed(*edge);
}

void Sidetone::discardEdges() {
  while (edges_.pop()) {
  }
}

bool Sidetone::active() const noexcept {
  return listening_.load(std::memory_order_relaxed) || (conditions_ && conditions_->active());
}

// Every event arrives with `at` set to the first sample of its block.
void Sidetone::apply(const Event& event, std::int64_t at) noexcept {
  switch (event.kind) {
  case Event::Kind::Press: keyer_.Press(event.input, at, blockEdges_); break;
  case Event::Kind::Release: keyer_.Release(event.input, at, blockEdges_); break;
  case Event::Kind::Keyer:
    // The speed takes effect at once; a mode change is deferred to switchModeWhenSilent.
    ditLength_ = KeyerDitLength(std::max(event.wpm, 1));
    keyer_.SetDitLength(ditLength_);
    if (event.mode != mode_)
      pendingMode_ = event.mode;
    switchModeWhenSilent();
    break;
  case Event::Kind::Stop:
    // Edges up to the sample before `at` are produced first; a tone still on gets its key-up at
    // `at`, then a new Keyer of the current mode and speed replaces the old one.
    keyer_.AdvanceTo(at - 1, blockEdges_);
    if (keyer_.ToneOn())
      blockEdges_.push_back({at, false});
    mode_ = pendingMode_.value_or(mode_);
    pendingMode_.reset();
    keyer_ = Keyer(mode_, ditLength_);
    break;
  }
}

// A new mode waits for the keyer to fall silent, so that no element is cut.
void Sidetone::switchModeWhenSilent() noexcept {
  // Switches only with a mode pending, the keyer idle and its tone off.
  if (!pendingMode_ || !keyer_.Idle() || keyer_.ToneOn())
    return;
  mode_ = *pendingMode_;
  pendingMode_.reset();
  keyer_ = Keyer(mode_, ditLength_);
}

void Sidetone::process(std::span<std::int16_t> block) noexcept {
  // begin is the block's first sample and end one past its last.
  const std::int64_t begin = clock_.load(std::memory_order_relaxed);
  const auto end = begin + static_cast<std::int64_t>(block.size());
  tones_.update();
  // clear keeps the reserved capacity.
  blockEdges_.clear();
  // Events that came since the last block take effect at its first sample.
  while (const auto event = events_.pop())
    apply(*event, begin);
  while (const auto event = directKeys_.pop())
    apply(*event, begin);
  // After the elements of this block are produced, a pending mode may switch.
  keyer_.AdvanceTo(end - 1, blockEdges_);
  switchModeWhenSilent();

  // Read once, so one block never mixes both orders. When off, the conditions run first and the
  // tone is added over their output; when on, the tone goes through them.
  const bool throughConditions = conditionsOn_.load(std::memory_order_relaxed);
  if (conditions_ && !throughConditions)
    conditions_->process(block);
  addTone(block, begin);
  if (conditions_ && throughConditions)
    conditions_->process(block);

  for (const ToneEdge& edge : blockEdges_)
    edges_.push(edge);
  // Stored last, so now() never counts a block still being made.
  clock_.store(end, std::memory_order_relaxed);
}

void Sidetone::startVoice(std::int64_t at) noexcept {
  // A free voice, or else the one that started first (it has long been fading).
  std::size_t chosen = 0;
  // Takes the first free voice; until one is found, the one with the earliest start is kept as the
  // fallback.
  for (std::size_t v = 0; v < Voices; ++v) {
    if (!voices_[v].sounding) {
      chosen = v;
      break;
    }
    if (voices_[v].start < voices_[chosen].start)
      chosen = v;
  }
  const Tone& tone = tones_.read();
  // An Open length keeps the voice sounding until endVoice sets its length.
  voices_[chosen] = {ToneEnvelope(tone.riseFall), tone.riseFall, 0, PhaseStep(tone.frequency), at, ToneEnvelope::Open, true};
  current_ = chosen;
}

void Sidetone::endVoice(std::int64_t at) noexcept {
  if (current_ == Voices)
    return;
  Voice& voice = voices_[current_];
  // As the renderer has it: an element of L samples sounds L + R, the fall taking the last R.
  voice.length = RoundHalfEven(static_cast<double>(at - voice.start) + voice.riseFall);
  current_ = Voices;
}

void Sidetone::addTone(std::span<std::int16_t> block, std::int64_t begin) noexcept {
  const bool anySounding = std::any_of(voices_.begin(), voices_.end(), [](const Voice& v) { return v.sounding; });
  // A silent block with no edges is left untouched.
  if (!anySounding && blockEdges_.empty())
    return;
  const std::int16_t* table = tones_.read().table.data();
  std::size_t nextEdge = 0;
  for (std::size_t k = 0; k < block.size(); ++k) {
    const std::int64_t at = begin + static_cast<std::int64_t>(k);
    // An edge takes effect at the first sample at or after its time.
    for (; nextEdge < blockEdges_.size() && blockEdges_[nextEdge].at <= at; ++nextEdge) {
      if (blockEdges_[nextEdge].down)
        startVoice(at);
      else
        endVoice(at);
    }
    // The sum starts from what is already in the block.
    int sum = block[k];
    for (Voice& voice : voices_) {
      if (!voice.sounding)
        continue;
      sum += voice.envelope.next(WaveEntry(table, voice.phase), voice.length);
      voice.phase = NextPhase(voice.phase, voice.phaseStep);
      if (voice.envelope.produced() >= voice.length)
        voice.sounding = false;
    }
    // Clamped so that several voices over the conditions cannot wrap around.
    block[k] = static_cast<std::int16_t>(std::clamp(sum, -32768, 32767));
  }
}

Sidetone& sidetone() {
  static Sidetone tone(&liveConditions());
  return tone;
}

} // namespace lerno
