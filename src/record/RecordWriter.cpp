/*
 * Runs every write to the record on one worker thread, in the order posted. post() queues a write
 * under the mutex and wakes the thread; run() takes writes one at a time and drops the lock while
 * it writes, so posting never waits for the disk. flush() waits on idle_ until the queue is empty
 * and no write is running, and call() leans on that wait to keep the locals its write refers to
 * alive.
 */
#include "record/RecordWriter.h"

namespace lerno::record {

// thread_ is the last member declared, so it starts only once the store, the handlers and the
// locks are built.
RecordWriter::RecordWriter(std::unique_ptr<RecordStore> store, FailureHandler onFailure,
                           RecoveryHandler onRecovery)
    : store_(std::move(store)), onFailure_(std::move(onFailure)), onRecovery_(std::move(onRecovery)),
      thread_([this] { run(); }) {}

RecordWriter::~RecordWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void RecordWriter::post(std::function<bool(RecordStore&)> write) {
  {
    const std::lock_guard lock(mutex_);
    queue_.push_back(std::move(write));
  }
  wake_.notify_one();
}

std::optional<std::int64_t>
RecordWriter::call(const std::function<std::optional<std::int64_t>(RecordStore&)>& write) {
  std::optional<std::int64_t> result;
  post([&result, &write](RecordStore& store) {
    result = write(store);
    return result.has_value();
  });
  flush();
  return result;
}

void RecordWriter::flush() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void RecordWriter::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // The queue is emptied before stopping is honoured, so the destructor's join waits for every
    // write already posted.
    if (queue_.empty())
      return; // stopping, with nothing left to write
    auto write = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    // After the first failure each later write is taken off the queue without being run, so call()
    // then returns nullopt.
    if (!failed_ && !write(*store_)) {
      failed_ = true;
      onFailure_(store_->failure(), store_->failureDetail());
    }
    if (const auto recovery = store_->takeRecovery(); recovery && onRecovery_)
      onRecovery_(*recovery);
    lock.lock();
    busy_ = false;
    if (queue_.empty())
      idle_.notify_all();
  }
}

} // namespace lerno::record
