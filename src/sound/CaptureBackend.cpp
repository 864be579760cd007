#include "sound/CaptureBackend.h"

#include "platform/Clock.h"

namespace lerno {

bool CaptureBackend::play(std::span<const std::int16_t> samples) {
  if (!answering)
    return false;
  segments.emplace_back(samples.begin(), samples.end());
  if (clock_)
    clock_->advance(static_cast<std::uint32_t>(samples.size() * 1000 / SampleRate));
  return true;
}

} // namespace lerno
