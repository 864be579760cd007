#pragma once
// Where rendered samples go: the sound card, nowhere, or a recording for tests.
#include <cstdint>
#include <memory>
#include <span>

namespace lerno {

constexpr int SampleRate = 12000; // samples per second, mono, signed 16 bit

class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  // Opens the output. 0 on success, otherwise a wave error code: 6 no output device,
  // 32 format refused, 4 device busy, 1 anything else.
  virtual int open() = 0;
  // Plays the samples and returns once they have sounded. False when the output stopped
  // answering; the caller then runs silently.
  virtual bool play(std::span<const std::int16_t> samples) = 0;
  virtual void close() = 0;
};

} // namespace lerno
