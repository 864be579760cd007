#pragma once
// The sound card: one PortAudio output stream fed through a lock-free ring. The callback
// plays silence whenever the ring is empty. The stream rests (stopped) while there is
// nothing to play, and is opened again after a failure.
//
// Every call into the audio library that can wait (opening, starting, stopping, closing a
// stream) runs on the output's own worker thread: a sound server that dies or hangs must not
// freeze the window. The window's thread posts requests and reads atomics only.
#include "sound/AudioBackend.h"
#include "sound/RingFeeder.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace lerno {

class PortAudioBackend;

// The audio library's calls that the worker makes, behind an interface so that tests can put
// in a library that hangs or fails on purpose. All but the clock run on the worker thread.
class StreamLibrary {
public:
  virtual ~StreamLibrary() = default;
  // Finds the default output; a wave code. `shortestLatency`: its low latency, seconds.
  virtual int initialize(double& shortestLatency) = 0;
  // Opens a stream (not started) at `latency` seconds that calls `backend.fill` on the audio
  // thread; a wave code. `outputLatency`: what the stream reports, seconds.
  virtual int open(PortAudioBackend& backend, double latency, double& outputLatency) = 0;
  virtual int start() = 0; // a wave code
  virtual void abort() = 0; // stops at once; only silence can be queued
  virtual void close() = 0;
  virtual void terminate() = 0;
  // The window thread's clock for the feeding deadlines: steady milliseconds, and a short
  // pause while the device drains the ring.
  virtual std::uint64_t nowMs();
  virtual void pause();
};

class PortAudioBackend : public AudioBackend, private DrainingDevice {
public:
  PortAudioBackend();
  explicit PortAudioBackend(std::unique_ptr<StreamLibrary> library);
  ~PortAudioBackend() override;
  PortAudioBackend(const PortAudioBackend&) = delete;
  PortAudioBackend& operator=(const PortAudioBackend&) = delete;

  // The first open (at start-up) waits up to OpenWaitMs for the library's answer, so that a
  // missing device is named at once; later ones answer OpenPending and openResult() tells.
  int open() override;
  int openResult() override { return openCode_.load(); }
  bool failed() override;
  void rest() override;
  void wake() override;
  void setLowLatency(bool low) override;
  // Closes the stream; the library itself stays initialised until destruction, so that a
  // later open() finds the device again at once.
  void close() override;
  RingToFeed ringToFeed(std::size_t trailingSilence) override;
  void setOutputProcessor(OutputProcessor* processor) override { processor_.store(processor); }

  static constexpr std::uint32_t OpenWaitMs = 3000;
  // Silence before the first character of a stream (re)started for it.
  static constexpr std::size_t LeadInSamples = 600; // 50 ms
  // A stream that has not asked for samples for this long, once started, has stopped for good.
  static constexpr std::uint32_t SilentStreamMs = 1500;
  // A library call that has not returned after this long hangs (a sound server gone).
  static constexpr std::uint32_t HungCallMs = 3000;
  // Without an underflow for this long while playing, a grown latency halves again.
  static constexpr std::uint32_t QuietBeforeShrinkMs = 60000;
  // The same while a sidetone listens: each change of the stream holds up a key pressed
  // meanwhile, so not often.
  static constexpr std::uint32_t QuietBeforeLowShrinkMs = 60000;
  // Underflows reported this soon after a start are the server filling its buffer.
  static constexpr std::uint32_t StartUnderflowGraceMs = 300;

  // For measurements: characters that arrived to find the ring played out (when characters
  // are sent back to back, every one after the first that does so follows a gap of ours);
  // callbacks that reported an underflow, and those of them next to a block that sounded
  // (a cut inside a tone); the output latency asked for, in seconds.
  std::uint64_t foundRingEmpty() const { return foundEmpty_; }
  std::uint64_t underflows() const { return underflows_.load(); }
  std::uint64_t cutsInTones() const { return cutsInTones_.load(); }
  double suggestedLatency() const { return suggestedLatency_.load(); }
  // Audio thread, for measurements: when the first frame of the block being produced will
  // reach the converter, on the steady clock (nanoseconds), as the callback was told.
  std::int64_t blockAtDacNs() const { return blockAtDacNs_.load(std::memory_order_relaxed); }
  // Measurements switch this off to see the load's effect at the starting latency.
  std::atomic<bool> widenOnUnderflow{true};

  // Runs on the audio thread: the samples that leave for the converter.
  void fill(std::int16_t* out, std::size_t frames, double dacDelaySeconds, bool underflow);

private:
  std::uint64_t samplesAtDac() override;
  void pause() override;
  std::uint64_t nowMs() override;
  SoundingMarks* marks() override { return &marks_; }

  enum class Command { Open, Start, Rest, Refit, Close, Quit };
  struct Request {
    Command command;
    double latency = 0.0;      // seconds, for Refit
    std::uint64_t drainTo = 0; // ring position to let sound before a Refit
    bool restart = false;      // a Refit starts the new stream at once
  };
  void post(Request request);
  void work();
  void handle(const Request& request);
  void openOnWorker();
  bool openStreamOnWorker(double latency);
  void closeStreamOnWorker();
  void startOnWorker();
  void refitOnWorker(const Request& request);
  void watch();
  void refitLowLatency(std::int64_t now);
  // Asks for a stream at the wanted latency once what is queued has sounded.
  void refit();
  // The latency the stream should have now: what underflows asked for, or the sidetone's.
  double wantedLatency() const;

  std::unique_ptr<StreamLibrary> library_;
  std::thread worker_;
  std::mutex mutex_; // guards requests_ only; never held across a library call
  std::condition_variable requested_;
  std::deque<Request> requests_;
  std::atomic<bool> finished_{false}; // the worker has closed everything and ended

  // The window thread's own.
  bool everAsked_ = false;   // open() was called before
  bool wantRunning_ = false; // a start was asked for and no rest since
  std::uint64_t startAskedAtMs_ = 0;
  std::optional<std::size_t> trailingFloor_; // samples: the shortest trailing silence since the last rest

  // Worker's own.
  bool initialized_ = false;
  bool streamOpen_ = false;
  std::uint64_t callbacksSeen_ = 0;
  std::int64_t callbacksSeenAtNs_ = 0;
  std::uint64_t underflowsSeen_ = 0;
  std::int64_t lastUnderflowAtNs_ = 0;
  bool lowGrowthDue_ = false; // an underflow while a sidetone listens, not yet answered

  // Shared between the threads.
  std::atomic<int> openCode_{OpenPending};
  std::atomic<bool> everOpened_{false};
  std::atomic<bool> running_{false};   // started and not resting
  std::atomic<bool> dead_{false};      // the stream stopped answering: open again
  std::atomic<bool> detached_{true};   // the callback leaves the processor alone (the window keys it)
  std::atomic<double> outputLatency_{0.0}; // seconds, when the callback gives no converter time
  std::atomic<std::int64_t> startedAtNs_{0};
  std::atomic<std::int64_t> busySinceNs_{0}; // a library call under way since; 0: none
  std::atomic<double> shortestLatency_{0.0}; // seconds: the device's low latency, 50 ms at least
  std::atomic<double> grownLatency_{0.0};    // seconds: doubled after underflows, halved when quiet
  std::atomic<double> lowGrownLatency_{0.0}; // the same while a sidetone listens
  std::atomic<double> suggestedLatency_{0.0}; // seconds: what the open stream asked for
  std::atomic<bool> lowLatency_{false};       // a sidetone is listening for keys
  std::atomic<std::uint64_t> callbacks_{0};
  std::atomic<bool> lastBlockSounded_{false};

  SampleRing ring_{32768};
  DacAnchor dac_;
  SoundingMarks marks_;
  std::uint64_t foundEmpty_ = 0;
  // The band conditions' hook, read by the callback on every block.
  std::atomic<OutputProcessor*> processor_{nullptr};
  std::atomic<std::uint64_t> underflows_{0};
  std::atomic<std::uint64_t> cutsInTones_{0};
  std::atomic<std::int64_t> blockAtDacNs_{0};
};

// The latency to grow to after an underflow at `current` seconds, and to come back to after a
// quiet while; never past `longest`, never under `shortest`.
double GrownLatency(double current, double longest);
double ShrunkLatency(double current, double shortest);
// While a sidetone listens, the latency after a look at the stream: an underflow not yet answered
// grows it, a `quiet` while without one brings it back; neither while a tone sounds, which the
// stream opened anew would cut.
double LowLatencyAfter(double current, bool underflowDue, bool quiet, bool toneSounding, double shortest,
                       double longest);

} // namespace lerno
