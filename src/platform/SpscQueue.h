#pragma once
// A fixed-size lock-free queue between one producer thread and one consumer thread, for small
// values (events to the audio thread and back). Nothing allocates after construction.
#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

namespace lerno {

template <class T, std::size_t Capacity>
class SpscQueue {
  static_assert((Capacity & (Capacity - 1)) == 0, "the capacity is a power of two");

public:
  // Producer: false when the queue is full (the value is dropped).
  bool push(const T& value) {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == Capacity)
      return false;
    slots_[tail % Capacity] = value;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }
  // Consumer: the oldest value, if any.
  std::optional<T> pop() {
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire))
      return std::nullopt;
    T value = slots_[head % Capacity];
    head_.store(head + 1, std::memory_order_release);
    return value;
  }

private:
  std::array<T, Capacity> slots_{};
  alignas(64) std::atomic<std::uint64_t> tail_{0};
  alignas(64) std::atomic<std::uint64_t> head_{0};
};

} // namespace lerno
