#pragma once
// The tone of sending practice, made at the output itself: key events from the window's thread
// reach the audio thread through a lock-free queue, the keyer runs there on the output's own
// clock (samples played), and each tone starts in the very block being produced. The tone's
// edges go back the same way for the decoder. It sits where the band conditions join the
// output: before them when the learner wants them on the sidetone too, after them otherwise.
#include "platform/SpscQueue.h"
#include "platform/TripleBuffer.h"
#include "sending/KeyingOutput.h"
#include "sound/OutputProcessor.h"
#include "sound/ToneSynth.h"

#include <array>
#include <atomic>
#include <optional>
#include <span>
#include <vector>

namespace lerno {

class Sidetone final : public KeyingOutput, public OutputProcessor {
public:
  // `conditions`: the band conditions' processor, run on every block (none: nothing).
  explicit Sidetone(OutputProcessor* conditions = nullptr);

  // Window thread.
  void setKeyer(KeyerMode mode, int wpm) override;
  void press(KeyInput input) override;
  void release(KeyInput input) override;
  void keyDirect(KeyInput input, bool down) override;
  void stop() override;
  void setConditionsOn(bool on) override;
  bool conditionsOn() const { return conditionsOn_.load(std::memory_order_relaxed); }
  // Window thread: told when the conditions go on or off the sidetone (the band's noise
  // should then sound, or not).
  std::function<void(bool on)> onConditionsOn;
  // The pitch (Hz), rise/fall time (samples, above 0) and wave table of the tones that follow.
  void setTone(std::int32_t frequency, double riseFall, std::span<const std::int16_t, WaveTableSize> table);
  // While listening (sending practice is open) the output keeps running, so that a key sounds
  // at once instead of waiting for a resting stream to start.
  void setListening(bool listening) { listening_.store(listening, std::memory_order_relaxed); }
  // Hands the edges produced since the last call to onKeyed, oldest first.
  void deliverEdges();
  void discardEdges();
  // The output's clock: samples processed so far.
  std::int64_t now() const { return clock_.load(std::memory_order_relaxed); }

  // Audio thread (or, while there is no output, the window's thread: never both).
  void process(std::span<std::int16_t> block) noexcept override;
  bool active() const noexcept override;

private:
  struct Event {
    enum class Kind : std::uint8_t { Press, Release, Keyer, Stop } kind = Kind::Stop;
    KeyInput input = KeyInput::Dit;
    KeyerMode mode = KeyerMode::Straight;
    int wpm = 0;
  };
  struct Tone {
    std::int32_t frequency = 800;
    double riseFall = 60.0; // samples
    std::array<std::int16_t, WaveTableSize> table{};
  };
  // One tone sounding: its fall may still run while the next one starts.
  struct Voice {
    ToneEnvelope envelope{1.0};
    double riseFall = 1.0;
    std::uint32_t phase = 0, phaseStep = 0;
    std::int64_t start = 0;
    std::int64_t length = ToneEnvelope::Open;
    bool sounding = false;
  };
  static constexpr std::size_t Voices = 4;

  void send(const Event& event);
  void apply(const Event& event, std::int64_t at) noexcept;
  void switchModeWhenSilent() noexcept;
  void startVoice(std::int64_t at) noexcept;
  void endVoice(std::int64_t at) noexcept;
  void addTone(std::span<std::int16_t> block, std::int64_t begin) noexcept;

  OutputProcessor* conditions_;
  SpscQueue<Event, 256> events_;     // window thread to audio thread
  SpscQueue<Event, 256> directKeys_; // key thread to audio thread
  SpscQueue<ToneEdge, 1024> edges_;  // audio thread to window thread
  TripleBuffer<Tone> tones_;
  std::atomic<bool> conditionsOn_{false};
  std::atomic<bool> listening_{false};
  std::atomic<std::int64_t> clock_{0};

  // Audio thread only.
  Keyer keyer_{KeyerMode::Straight, KeyerDitLength(20)};
  KeyerMode mode_ = KeyerMode::Straight;
  std::int32_t ditLength_ = KeyerDitLength(20);
  std::optional<KeyerMode> pendingMode_;
  std::vector<ToneEdge> blockEdges_; // reserved once
  std::array<Voice, Voices> voices_{};
  std::size_t current_ = Voices; // the voice whose key is down; Voices: none
};

// The one sidetone on the program's real-time output, ahead of the band conditions.
Sidetone& sidetone();

} // namespace lerno
