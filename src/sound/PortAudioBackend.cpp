#include "sound/PortAudioBackend.h"

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <portaudio.h>
#include <thread>

#if defined(__linux__)
#include <alsa/asoundlib.h>
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <pa_linux_alsa.h>
#include <unistd.h>
#endif

namespace lerno {
namespace {

std::int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

#if defined(__linux__)
// ALSA, its JACK plugin and JACK itself report every probe of a device we never use on
// stderr; a learner starting the program should not see that. Their messages go nowhere
// while PortAudio looks for devices and opens the stream.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
class QuietProbing {
public:
  QuietProbing() {
    snd_lib_error_set_handler(quietAlsa);
    setenv("JACK_NO_START_SERVER", "1", 0);
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY);
    if (saved_ >= 0 && null >= 0)
      dup2(null, STDERR_FILENO);
    if (null >= 0)
      ::close(null);
  }
  ~QuietProbing() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  QuietProbing(const QuietProbing&) = delete;
  QuietProbing& operator=(const QuietProbing&) = delete;

private:
  int saved_ = -1;
};

// ALSA's plugin for a sound server moves the samples on a thread of its own (PulseAudio's is
// "threaded-ml"): when it waits behind busy programs the server runs dry however early the
// callback fills. Where allowed, it runs ahead of them as the callback does (PortAudio gives
// its callback the lowest real-time priority).
void raiseSoundServerThreads() {
  sched_param priority{};
  priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks)
    return;
  while (const dirent* task = readdir(tasks)) {
    const std::string path = std::string("/proc/self/task/") + task->d_name + "/comm";
    if (FILE* comm = std::fopen(path.c_str(), "r")) {
      char name[32] = {};
      const bool read = std::fgets(name, sizeof name, comm) != nullptr;
      std::fclose(comm);
      if (read && std::string_view(name) == "threaded-ml\n")
        sched_setscheduler(static_cast<pid_t>(std::atoi(task->d_name)), SCHED_FIFO, &priority);
    }
  }
  closedir(tasks);
}
#else
struct QuietProbing {};
#endif

constexpr double MinimumLatency = 0.05; // seconds
// Each underflow doubles the latency up to this; the ring (2.7 s) holds far more.
constexpr double MaximumLatency = 0.4; // seconds
// While a sidetone listens: a key is heard within a few milliseconds on a sound server. Only
// the sidetone and the band's noise play then, which the callback makes itself, so nothing
// waits on the user-interface thread to keep up.
constexpr double LowLatency = 0.004; // seconds
// Grown on underflows while a sidetone listens, a key is still heard within 25 ms.
constexpr double LongestLowLatency = 0.016; // seconds
// How often the worker looks at the stream between requests.
constexpr auto WatchEvery = std::chrono::milliseconds(100);

int waveCode(PaError error) {
  switch (error) {
  case paNoError: return 0;
  case paDeviceUnavailable: return 4;
  case paInvalidChannelCount:
  case paInvalidSampleRate:
  case paSampleFormatNotSupported:
  case paIncompatibleHostApiSpecificStreamInfo: return 32;
  case paUnanticipatedHostError: {
    // ALSA reports a device held by another program as "busy".
    const PaHostErrorInfo* host = Pa_GetLastHostErrorInfo();
    return host && host->hostApiType == paALSA && host->errorCode == -EBUSY ? 4 : 1;
  }
  default: return 1;
  }
}

// The samples leave as 32-bit frames, the 16-bit ones in their upper half, exactly: a sound
// server's ALSA plugin counts its smallest buffer in bytes (PulseAudio's is two periods of 128),
// so wider frames halve the shortest latency it allows, 10.7 ms at 12,000 16-bit frames a
// second.
int callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
             PaStreamCallbackFlags flags, void* self) {
  double delay = time ? time->outputBufferDacTime - time->currentTime : -1.0;
  auto* out = static_cast<std::int32_t*>(output);
  std::array<std::int16_t, 256> block;
  for (unsigned long done = 0; done < frames;) {
    const std::size_t n = std::min<std::size_t>(frames - done, block.size());
    static_cast<PortAudioBackend*>(self)->fill(block.data(), n, delay, done == 0 && (flags & paOutputUnderflow) != 0);
    for (std::size_t k = 0; k < n; ++k)
      out[done + k] = static_cast<std::int32_t>(block[k]) * 65536;
    done += n;
    if (delay >= 0.0)
      delay += static_cast<double>(n) / SampleRate;
  }
  return paContinue;
}

// PortAudio itself, called from the output's worker thread only.
class RealPortAudio : public StreamLibrary {
public:
  int initialize(double& shortestLatency) override {
    const QuietProbing quiet;
    const PaError error = Pa_Initialize();
    if (error != paNoError)
      return waveCode(error);
    device_ = Pa_GetDefaultOutputDevice();
    if (device_ == paNoDevice) {
      Pa_Terminate(); // the next try looks for devices afresh
      return 6;
    }
    // Small buffers, but not so small that a busy machine makes the sound server run dry.
    shortestLatency = std::max(Pa_GetDeviceInfo(device_)->defaultLowOutputLatency, MinimumLatency);
    return 0;
  }
  int open(PortAudioBackend& backend, double latency, double& outputLatency) override {
    const QuietProbing quiet;
    PaStreamParameters parameters{};
    parameters.device = device_;
    parameters.channelCount = 1;
    parameters.sampleFormat = paInt32;
    parameters.suggestedLatency = latency;
    const PaError error = Pa_OpenStream(&stream_, nullptr, &parameters, SampleRate, paFramesPerBufferUnspecified,
                                        paClipOff | paDitherOff, callback, &backend);
    if (error != paNoError) {
      stream_ = nullptr;
      return waveCode(error);
    }
    if (const PaStreamInfo* info = Pa_GetStreamInfo(stream_))
      outputLatency = info->outputLatency;
#if defined(__linux__)
    // The callback only copies from the ring; where allowed, run it ahead of everything else
    // so that a busy machine does not starve the sound. Where not allowed, nothing changes.
    if (Pa_GetHostApiInfo(Pa_GetDeviceInfo(device_)->hostApi)->type == paALSA)
      PaAlsa_EnableRealtimeScheduling(stream_, 1);
    raiseSoundServerThreads();
#endif
    return 0;
  }
  int start() override {
    const QuietProbing quiet;
    return stream_ ? waveCode(Pa_StartStream(stream_)) : 1;
  }
  void abort() override {
    const QuietProbing quiet;
    if (stream_)
      Pa_AbortStream(stream_);
  }
  void close() override {
    const QuietProbing quiet;
    if (stream_)
      Pa_CloseStream(stream_);
    stream_ = nullptr;
  }
  void terminate() override {
    const QuietProbing quiet;
    Pa_Terminate();
  }

private:
  PaStream* stream_ = nullptr;
  PaDeviceIndex device_ = paNoDevice;
};

} // namespace

std::uint64_t StreamLibrary::nowMs() { return static_cast<std::uint64_t>(steadyNs() / 1000000); }

void StreamLibrary::pause() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

double GrownLatency(double current, double longest) { return std::min(2 * current, longest); }

double ShrunkLatency(double current, double shortest) { return std::max(current / 2, shortest); }

double LowLatencyAfter(double current, bool underflowDue, bool quiet, bool toneSounding, double shortest,
                       double longest) {
  if (toneSounding)
    return current;
  if (underflowDue)
    return GrownLatency(current, longest);
  return quiet ? ShrunkLatency(current, shortest) : current;
}

PortAudioBackend::PortAudioBackend() : PortAudioBackend(std::make_unique<RealPortAudio>()) {}

PortAudioBackend::PortAudioBackend(std::unique_ptr<StreamLibrary> library) : library_(std::move(library)) {
  // Started last: the worker uses every member.
  worker_ = std::thread([this] { work(); });
}

PortAudioBackend::~PortAudioBackend() {
  post({Command::Quit});
  // A library call that never returns (a hung sound server) must not hold up the exit: the
  // worker is left to it.
  const std::int64_t deadline = steadyNs() + std::int64_t{OpenWaitMs} * 1000000;
  while (!finished_.load() && steadyNs() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (finished_.load())
    worker_.join();
  else
    worker_.detach();
}

void PortAudioBackend::post(Request request) {
  {
    const std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  requested_.notify_one();
}

// ---- the window's side: requests and atomics only --------------------------------------

int PortAudioBackend::open() {
  openCode_.store(OpenPending);
  post({Command::Open});
  if (everAsked_)
    return OpenPending;
  everAsked_ = true;
  const std::int64_t deadline = steadyNs() + std::int64_t{OpenWaitMs} * 1000000;
  while (openCode_.load() == OpenPending && steadyNs() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return openCode_.load();
}

bool PortAudioBackend::failed() {
  if (dead_.load())
    return true;
  // A library call that has not come back for this long will not come back soon.
  const std::int64_t busySince = busySinceNs_.load();
  if (busySince != 0 && steadyNs() - busySince > std::int64_t{HungCallMs} * 1000000) {
    detached_.store(true);
    dead_.store(true);
  }
  return dead_.load();
}

void PortAudioBackend::rest() {
  if (!wantRunning_)
    return;
  wantRunning_ = false;
  trailingFloor_.reset();
  post({Command::Rest});
}

void PortAudioBackend::wake() {
  if (wantRunning_ || openCode_.load() != 0)
    return;
  wantRunning_ = true;
  startAskedAtMs_ = library_->nowMs();
  post({Command::Start});
}

void PortAudioBackend::setLowLatency(bool low) {
  if (low == lowLatency_.load())
    return;
  lowGrownLatency_.store(LowLatency);
  lowLatency_.store(low);
  refit();
}

void PortAudioBackend::refit() {
  if (openCode_.load() != 0)
    return;
  // What is queued is the last character's trailing silence: it sounds first, so that the
  // gap before the next character keeps its length. The new stream waits to be started.
  post({Command::Refit, wantedLatency(), ring_.written()});
  wantRunning_ = false;
}

void PortAudioBackend::close() {
  detached_.store(true);
  openCode_.store(OpenPending);
  wantRunning_ = false;
  post({Command::Close});
}

double PortAudioBackend::wantedLatency() const {
  if (lowLatency_.load())
    return lowGrownLatency_.load();
  double wanted = grownLatency_.load();
  // Short enough that the callback does not read through a character's trailing silence
  // before the next character arrives.
  if (trailingFloor_)
    wanted = FittedLatency(wanted, shortestLatency_.load(), *trailingFloor_);
  return wanted;
}

RingToFeed PortAudioBackend::ringToFeed(std::size_t trailingSilence) {
  if (openCode_.load() != 0 || failed())
    return {};
  if (ring_.read() == ring_.written())
    ++foundEmpty_;
  trailingFloor_ = std::min(trailingFloor_.value_or(trailingSilence), trailingSilence);
  const double wanted = wantedLatency();
  const double current = suggestedLatency_.load();
  // Growing cannot wait; shrinking only while nothing is queued, when it costs no gap.
  const bool nothingQueued = samplesAtDac() >= ring_.written();
  if (widenOnUnderflow.load() && (wanted > current + 0.001 || (wanted < current - 0.001 && nothingQueued)))
    refit();
  if (!wantRunning_) {
    // A sound server waking its sink may drop the first few samples of a stream (PulseAudio's
    // null sink, idle, dropped 25 to 53 of each new stream's first character): let them be
    // silence rather than the start of the character.
    static constexpr std::array<std::int16_t, LeadInSamples> leadIn{};
    ring_.write(leadIn);
  }
  wake();
  return {&ring_, this, StartGraceLeftMs(startAskedAtMs_, library_->nowMs())};
}

std::uint64_t PortAudioBackend::samplesAtDac() { return dac_.samplesAtDac(steadyNs()); }

void PortAudioBackend::pause() { library_->pause(); }

std::uint64_t PortAudioBackend::nowMs() { return library_->nowMs(); }

// ---- the audio thread ------------------------------------------------------------------

void PortAudioBackend::fill(std::int16_t* out, std::size_t frames, double dacDelaySeconds, bool underflow) {
  callbacks_.fetch_add(1, std::memory_order_relaxed);
  if (detached_.load(std::memory_order_acquire)) {
    // A stream given up for dead that speaks again: the window's thread keys the sidetone now.
    std::fill_n(out, frames, std::int16_t{0});
    return;
  }
  const std::uint64_t position = ring_.read();
  const std::size_t taken = ring_.readOrSilence({out, frames});
  if (!(dacDelaySeconds >= 0.0 && dacDelaySeconds < 1.0))
    dacDelaySeconds = outputLatency_.load(std::memory_order_relaxed);
  const std::int64_t bufferAtNs = steadyNs() + static_cast<std::int64_t>(dacDelaySeconds * 1e9);
  blockAtDacNs_.store(bufferAtNs, std::memory_order_relaxed);
  // Band conditions and sidetone: after the ring, so they sound while the ring is empty.
  if (OutputProcessor* processor = processor_.load())
    processor->process({out, frames});
  // Marks first: once the anchor says a position has sounded, its mark is timed.
  marks_.onCallback(position, taken, bufferAtNs);
  dac_.onCallback(position + taken, taken, bufferAtNs);
  const bool sounds = std::any_of(out, out + frames, [](std::int16_t s) { return s != 0; });
  // The server reports the buffer it is still filling as the stream starts: nothing was late.
  if (underflow && steadyNs() - startedAtNs_.load(std::memory_order_relaxed) > std::int64_t{StartUnderflowGraceMs} * 1000000) {
    underflows_.fetch_add(1);
    // The server ran dry between the last block and this one: a cut when either sounds.
    if (sounds || lastBlockSounded_.load(std::memory_order_relaxed))
      cutsInTones_.fetch_add(1);
  }
  lastBlockSounded_.store(sounds, std::memory_order_relaxed);
}

// ---- the worker ------------------------------------------------------------------------

void PortAudioBackend::work() {
  for (;;) {
    Request request;
    {
      std::unique_lock lock(mutex_);
      if (!requested_.wait_for(lock, WatchEvery, [this] { return !requests_.empty(); })) {
        lock.unlock();
        watch();
        continue;
      }
      request = requests_.front();
      requests_.pop_front();
    }
    busySinceNs_.store(steadyNs());
    handle(request);
    busySinceNs_.store(0);
    if (request.command == Command::Quit) {
      finished_.store(true);
      return;
    }
  }
}

void PortAudioBackend::handle(const Request& request) {
  switch (request.command) {
  case Command::Open: openOnWorker(); break;
  case Command::Start: startOnWorker(); break;
  case Command::Rest:
    if (running_.load()) {
      library_->abort();
      running_.store(false);
    }
    // A latency that has come down again costs nothing to take while resting.
    if (streamOpen_ && !lowLatency_.load() && std::abs(grownLatency_.load() - suggestedLatency_.load()) > 0.001)
      refitOnWorker({Command::Refit, grownLatency_.load()});
    break;
  case Command::Refit: refitOnWorker(request); break;
  case Command::Close: closeStreamOnWorker(); break;
  case Command::Quit:
    closeStreamOnWorker();
    if (initialized_)
      library_->terminate();
    break;
  }
}

void PortAudioBackend::openOnWorker() {
  closeStreamOnWorker();
  if (!initialized_) {
    double shortest = 0.0;
    if (const int code = library_->initialize(shortest)) {
      openCode_.store(code);
      return;
    }
    initialized_ = true;
    shortestLatency_.store(shortest);
    grownLatency_.store(shortest);
  }
  // Whatever a failed stream left unplayed belongs to no character that will sound.
  ring_.dropUnread();
  const double latency = lowLatency_.load() ? lowGrownLatency_.load() : grownLatency_.load();
  if (!openStreamOnWorker(latency))
    return;
  dead_.store(false);
  detached_.store(false, std::memory_order_release);
  openCode_.store(0);
}

bool PortAudioBackend::openStreamOnWorker(double latency) {
  double outputLatency = 0.0;
  if (const int code = library_->open(*this, latency, outputLatency)) {
    openCode_.store(code);
    return false;
  }
  outputLatency_.store(outputLatency);
  suggestedLatency_.store(latency);
  streamOpen_ = true;
  underflowsSeen_ = underflows_.load();
  return true;
}

void PortAudioBackend::closeStreamOnWorker() {
  if (!streamOpen_)
    return;
  // Abort rather than stop: only silence can still be queued, and a stalled device must
  // not hold anything up.
  library_->abort();
  library_->close();
  streamOpen_ = false;
  running_.store(false);
}

void PortAudioBackend::startOnWorker() {
  if (!streamOpen_ || running_.load())
    return;
  startedAtNs_ = steadyNs();
  if (library_->start() != 0) {
    detached_.store(true);
    dead_.store(true);
    return;
  }
  running_.store(true);
  callbacksSeen_ = callbacks_.load();
  callbacksSeenAtNs_ = steadyNs();
  startedAtNs_ = callbacksSeenAtNs_;
}

void PortAudioBackend::refitOnWorker(const Request& request) {
  if (!streamOpen_)
    return;
  const bool wasRunning = running_.load();
  const std::int64_t deadline = steadyNs() + 1000000000;
  while (running_.load() && dac_.samplesAtDac(steadyNs()) < request.drainTo && steadyNs() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  closeStreamOnWorker();
  if (!openStreamOnWorker(request.latency)) {
    detached_.store(true);
    dead_.store(true);
    return;
  }
  qInfo("sound output: latency %.0f ms", request.latency * 1000);
  if (wasRunning && request.restart)
    startOnWorker();
}

void PortAudioBackend::watch() {
  if (!running_.load())
    return;
  const std::int64_t now = steadyNs();
  // A stream that stopped asking for samples (the sound server went away) is given up.
  const std::uint64_t callbacks = callbacks_.load();
  if (callbacks != callbacksSeen_) {
    callbacksSeen_ = callbacks;
    callbacksSeenAtNs_ = now;
  } else if (now - callbacksSeenAtNs_ > std::int64_t{SilentStreamMs} * 1000000 &&
             now - startedAtNs_ > std::int64_t{StartGraceMs} * 1000000) {
    detached_.store(true);
    dead_.store(true);
    return;
  }
  const std::uint64_t underflows = underflows_.load();
  if (underflows != underflowsSeen_) {
    qInfo("sound output: %llu underflows, %llu of them inside a tone", static_cast<unsigned long long>(underflows),
          static_cast<unsigned long long>(cutsInTones_.load()));
    underflowsSeen_ = underflows;
    lastUnderflowAtNs_ = now;
    if (!widenOnUnderflow.load())
      return;
    if (lowLatency_.load())
      lowGrowthDue_ = true;
    else
      grownLatency_.store(GrownLatency(grownLatency_.load(), MaximumLatency));
  } else if (now - lastUnderflowAtNs_ > std::int64_t{QuietBeforeShrinkMs} * 1000000 &&
             grownLatency_.load() > shortestLatency_.load()) {
    grownLatency_.store(ShrunkLatency(grownLatency_.load(), shortestLatency_.load()));
    lastUnderflowAtNs_ = now;
  }
  if (lowLatency_.load() && widenOnUnderflow.load())
    refitLowLatency(now);
}

// A new stream takes a moment to open: it waits for a silence, so that it never cuts a tone.
void PortAudioBackend::refitLowLatency(std::int64_t now) {
  const bool sounding = lastBlockSounded_.load(std::memory_order_relaxed);
  const bool quiet = now - lastUnderflowAtNs_ > std::int64_t{QuietBeforeLowShrinkMs} * 1000000;
  const double current = lowGrownLatency_.load();
  const double wanted = LowLatencyAfter(current, lowGrowthDue_, quiet, sounding, LowLatency, LongestLowLatency);
  if (!sounding)
    lowGrowthDue_ = false;
  if (std::abs(wanted - current) < 1e-6)
    return;
  lowGrownLatency_.store(wanted);
  lastUnderflowAtNs_ = now; // the next halving waits for another quiet while
  refitOnWorker({Command::Refit, wanted, 0, true});
}

} // namespace lerno
