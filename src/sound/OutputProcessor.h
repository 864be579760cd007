#pragma once
// A last step on the way to the converter: the output hands every block it is about to play
// (rendered samples, or the silence between them) to this, on the audio thread.
#include <cstdint>
#include <span>

namespace lerno {

class OutputProcessor {
public:
  virtual ~OutputProcessor() = default;
  // Audio thread: changes the block in place. Must not block or allocate.
  virtual void process(std::span<std::int16_t> block) noexcept = 0;
  // Any thread: true while the processor makes sound of its own (noise), so the output
  // should keep running even with nothing queued.
  virtual bool active() const noexcept = 0;
};

} // namespace lerno
