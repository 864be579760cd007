#pragma once
// No sound at all: every sample is taken at once, so a character is done as soon as it is fed.
#include "sound/AudioBackend.h"
#include "sound/RingFeeder.h"

namespace lerno {

class SilentBackend : public AudioBackend, private DrainingDevice {
public:
  int open() override { return 0; }
  void close() override {}
  RingToFeed ringToFeed(std::size_t) override { return {&ring_, this, 0}; }

private:
  std::uint64_t samplesAtDac() override {
    ring_.dropUnread(); // no audio thread reads this ring
    return ring_.written();
  }
  void pause() override {}
  std::uint64_t nowMs() override { return 0; }

  SampleRing ring_{4096};
};

} // namespace lerno
