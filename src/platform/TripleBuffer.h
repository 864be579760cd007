#pragma once
// Settings handed from one writer thread to one reader thread (the audio thread) with no lock:
// the writer fills its own slot and swaps it into the middle; the reader swaps the middle out
// when it is marked fresh. The reader always holds a whole value, never half of two.
#include <atomic>
#include <memory>

namespace lerno {

template <class T>
class TripleBuffer {
public:
  TripleBuffer() : slots_(std::make_unique<T[]>(3)) {}

  // Writer: the slot to fill before publish().
  T& toWrite() { return slots_[writing_]; }
  void publish() { writing_ = middle_.exchange(writing_ | Fresh, std::memory_order_acq_rel) & SlotMask; }

  // Reader: takes the latest published value when there is one; true when it did.
  bool update() {
    if (!(middle_.load(std::memory_order_acquire) & Fresh))
      return false;
    reading_ = middle_.exchange(reading_, std::memory_order_acq_rel) & SlotMask;
    return true;
  }
  // Reader: the value taken last (a default one before the first).
  const T& read() const { return slots_[reading_]; }

private:
  static constexpr unsigned Fresh = 4, SlotMask = 3;
  std::unique_ptr<T[]> slots_;
  unsigned writing_ = 0; // writer's slot
  std::atomic<unsigned> middle_{1};
  unsigned reading_ = 2; // reader's slot
};

} // namespace lerno
