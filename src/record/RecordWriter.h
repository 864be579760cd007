#pragma once
// Writes the learning record on a thread of its own, in order, so that the drill never waits
// for the disk: a commit that is written through takes a few milliseconds, handing an answer
// over takes microseconds. Answers come seconds apart, so the queue holds at most the answer
// being written; the writer finishes every queued write before it is destroyed.
#include "record/RecordStore.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace lerno::record {

class RecordWriter {
public:
  // Told once, on the writer's thread, when a write has failed; later writes are dropped.
  using FailureHandler = std::function<void(Failure failure, QString detail)>;
  // Told on the writer's thread when a write found damage and it was mended.
  using RecoveryHandler = std::function<void(Recovery recovery)>;

  // Takes over an open store: from now on only the writer's thread uses it.
  RecordWriter(std::unique_ptr<RecordStore> store, FailureHandler onFailure, RecoveryHandler onRecovery = {});
  ~RecordWriter();
  RecordWriter(const RecordWriter&) = delete;
  RecordWriter& operator=(const RecordWriter&) = delete;

  // Queues a write; it returns false when it failed.
  void post(std::function<bool(RecordStore&)> write);
  // Runs a write after the queued ones and waits for its result (a session's id, say).
  std::optional<std::int64_t> call(const std::function<std::optional<std::int64_t>(RecordStore&)>& write);
  // Waits until every queued write is done.
  void flush();

private:
  void run();

  std::unique_ptr<RecordStore> store_;
  FailureHandler onFailure_;
  RecoveryHandler onRecovery_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<bool(RecordStore&)>> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  bool failed_ = false; // touched only on the writer's thread
  std::thread thread_;
};

} // namespace lerno::record
