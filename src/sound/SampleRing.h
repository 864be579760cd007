#pragma once
// A lock-free ring of samples between one producer (the user-interface thread) and one
// consumer (the audio callback). Counters only grow; the capacity is a power of two.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>

namespace lerno {

class SampleRing {
public:
  explicit SampleRing(std::size_t capacityPow2) : capacity_(capacityPow2), data_(new std::int16_t[capacityPow2]) {}

  std::size_t capacity() const { return capacity_; }
  // Samples ever written / ever read: the stream positions of the two ends.
  std::uint64_t written() const { return written_.load(std::memory_order_acquire); }
  std::uint64_t read() const { return read_.load(std::memory_order_acquire); }

  // Producer: copies as many samples as fit and returns how many.
  std::size_t write(std::span<const std::int16_t> samples) {
    const std::uint64_t w = written_.load(std::memory_order_relaxed);
    const std::uint64_t r = read_.load(std::memory_order_acquire);
    const std::size_t n = std::min<std::size_t>(samples.size(), capacity_ - static_cast<std::size_t>(w - r));
    copyIn(w, samples.first(n));
    written_.store(w + n, std::memory_order_release);
    return n;
  }

  // Producer, while nothing reads: forgets what was written and not yet read.
  void dropUnread() { read_.store(written_.load(std::memory_order_relaxed), std::memory_order_release); }

  // Consumer: fills `out` from the ring and the rest with silence; returns the samples taken.
  std::size_t readOrSilence(std::span<std::int16_t> out) {
    const std::uint64_t r = read_.load(std::memory_order_relaxed);
    const std::uint64_t w = written_.load(std::memory_order_acquire);
    const std::size_t n = std::min<std::size_t>(out.size(), static_cast<std::size_t>(w - r));
    copyOut(r, out.first(n));
    std::fill(out.begin() + static_cast<std::ptrdiff_t>(n), out.end(), std::int16_t{0});
    read_.store(r + n, std::memory_order_release);
    return n;
  }

private:
  void copyIn(std::uint64_t at, std::span<const std::int16_t> from) {
    const std::size_t start = static_cast<std::size_t>(at) & (capacity_ - 1);
    const std::size_t first = std::min(from.size(), capacity_ - start);
    std::copy_n(from.begin(), first, data_.get() + start);
    std::copy(from.begin() + static_cast<std::ptrdiff_t>(first), from.end(), data_.get());
  }
  void copyOut(std::uint64_t at, std::span<std::int16_t> to) {
    const std::size_t start = static_cast<std::size_t>(at) & (capacity_ - 1);
    const std::size_t first = std::min(to.size(), capacity_ - start);
    std::copy_n(data_.get() + start, first, to.begin());
    std::copy_n(data_.get(), to.size() - first, to.begin() + static_cast<std::ptrdiff_t>(first));
  }

  const std::size_t capacity_;
  std::unique_ptr<std::int16_t[]> data_;
  alignas(64) std::atomic<std::uint64_t> written_{0};
  alignas(64) std::atomic<std::uint64_t> read_{0};
};

} // namespace lerno
