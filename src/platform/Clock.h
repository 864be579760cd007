#pragma once
// Millisecond tick and sleep, behind an interface so that tests drive time themselves.
#include <cstdint>

namespace lerno {

class Clock {
public:
  virtual ~Clock() = default;
  // Milliseconds since some fixed moment; wraps at 2^32 like the system tick.
  virtual std::uint32_t tickMs() = 0;
  virtual void sleepMs(std::uint32_t ms) = 0;
};

// The clock in use: the steady system clock unless a test installed another.
Clock& clock();
// Installs a clock (nullptr restores the system clock); the caller keeps ownership.
void setClock(Clock* replacement);

// A clock that moves only when told to, or when something sleeps on it.
class ManualClock : public Clock {
public:
  std::uint32_t tickMs() override { return now; }
  void sleepMs(std::uint32_t ms) override {
    slept += ms;
    now += ms;
  }
  void advance(std::uint32_t ms) { now += ms; }

  std::uint32_t now = 1000;
  std::uint64_t slept = 0; // total milliseconds slept, for tests
};

} // namespace lerno
