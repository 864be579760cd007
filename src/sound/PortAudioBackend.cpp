#include "sound/PortAudioBackend.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <portaudio.h>
#include <thread>

#if defined(__linux__)
#include <alsa/asoundlib.h>
#include <fcntl.h>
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
#else
struct QuietProbing {};
#endif

constexpr double MinimumLatency = 0.05; // seconds
// Each underflow doubles the latency up to this; the ring (2.7 s) holds far more.
constexpr double MaximumLatency = 0.4; // seconds
// While a sidetone listens: a key is heard within 15 ms on a sound server. Only the sidetone and
// the band's noise play then, which the callback makes itself, so nothing waits on the
// user-interface thread to keep up. Shorter latencies or fixed smaller blocks gained nothing
// there but underflows.
constexpr double LowLatency = 0.008; // seconds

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

int callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
             PaStreamCallbackFlags flags, void* self) {
  auto* backend = static_cast<PortAudioBackend*>(self);
  if (flags & paOutputUnderflow)
    backend->noteUnderflow();
  const double delay = time ? time->outputBufferDacTime - time->currentTime : -1.0;
  backend->fill(static_cast<std::int16_t*>(output), frames, delay);
  return paContinue;
}

} // namespace

PortAudioBackend::~PortAudioBackend() {
  close();
  if (initialized_) {
    const QuietProbing quiet;
    Pa_Terminate();
  }
}

int PortAudioBackend::open() {
  const QuietProbing quiet;
  if (!initialized_) {
    const PaError error = Pa_Initialize();
    if (error != paNoError)
      return waveCode(error);
    initialized_ = true;
    device_ = Pa_GetDefaultOutputDevice();
    if (device_ == paNoDevice)
      return 6;
    // Small buffers, but not so small that a busy machine makes the sound server run dry.
    shortestLatency_ = std::max(Pa_GetDeviceInfo(device_)->defaultLowOutputLatency, MinimumLatency);
    wantedLatency_ = suggestedLatency_ = shortestLatency_;
  }
  if (device_ == paNoDevice)
    return 6;
  // Whatever a failed stream left unplayed belongs to no character that will sound.
  ring_.dropUnread();
  if (const int code = openStream())
    return code;
  const PaError error = Pa_StartStream(stream_);
  running_ = error == paNoError;
  return waveCode(error);
}

int PortAudioBackend::openStream() {
  PaStreamParameters parameters{};
  parameters.device = device_;
  parameters.channelCount = 1;
  parameters.sampleFormat = paInt16;
  parameters.suggestedLatency = suggestedLatency_;
  const PaError error = Pa_OpenStream(&stream_, nullptr, &parameters, SampleRate, paFramesPerBufferUnspecified,
                                      paClipOff | paDitherOff, callback, this);
  if (error != paNoError) {
    stream_ = nullptr;
    return waveCode(error);
  }
  if (const PaStreamInfo* info = Pa_GetStreamInfo(stream_))
    outputLatency_ = info->outputLatency;
  underflowsAtOpen_ = underflows_.load();
#if defined(__linux__)
  // The callback only copies from the ring; where allowed, run it ahead of everything else
  // so that a busy machine does not starve the sound. Where not allowed, nothing changes.
  if (Pa_GetHostApiInfo(Pa_GetDeviceInfo(device_)->hostApi)->type == paALSA)
    PaAlsa_EnableRealtimeScheduling(stream_, 1);
#endif
  return 0;
}

void PortAudioBackend::closeStream() {
  if (!stream_)
    return;
  // Abort rather than stop: only silence can still be queued, and a stalled device must
  // not hold anything up.
  Pa_AbortStream(stream_);
  Pa_CloseStream(stream_);
  stream_ = nullptr;
  running_ = false;
}

void PortAudioBackend::close() {
  const QuietProbing quiet;
  closeStream();
}

void PortAudioBackend::rest() {
  if (!running_)
    return;
  const QuietProbing quiet;
  Pa_AbortStream(stream_);
  running_ = false;
}

void PortAudioBackend::wake() {
  if (!stream_ || running_)
    return;
  const QuietProbing quiet;
  running_ = Pa_StartStream(stream_) == paNoError;
  startedAtMs_ = nowMs();
}

void PortAudioBackend::fitLatency(std::size_t trailingSilence) {
  if (!stream_)
    return;
  if (widenOnUnderflow && underflows_.load() != underflowsAtOpen_) {
    wantedLatency_ = std::min(2 * wantedLatency_, MaximumLatency);
    underflowsAtOpen_ = underflows_.load();
  }
  const double latency = FittedLatency(wantedLatency_, shortestLatency_, trailingSilence);
  // A sidetone keeps its small latency while it listens.
  if (lowLatency_ || std::abs(latency - suggestedLatency_) < 0.001)
    return;
  reopenAt(latency);
}

void PortAudioBackend::reopenAt(double latency) {
  // The new stream starts empty. What is queued is the last character's trailing silence:
  // let it sound first, so that the gap before the next character keeps its length.
  const std::uint64_t deadline = nowMs() + 1000;
  while (running_ && samplesAtDac() < ring_.written() && nowMs() < deadline)
    pause();
  const QuietProbing quiet;
  closeStream();
  suggestedLatency_ = latency;
  openStream(); // started by the next play() or wake()
}

void PortAudioBackend::setLowLatency(bool low) {
  if (low == lowLatency_)
    return;
  lowLatency_ = low;
  if (stream_)
    reopenAt(low ? LowLatency : wantedLatency_);
  else
    suggestedLatency_ = low ? LowLatency : wantedLatency_;
}

void PortAudioBackend::fill(std::int16_t* out, std::size_t frames, double dacDelaySeconds) {
  const std::uint64_t position = ring_.read();
  const std::size_t taken = ring_.readOrSilence({out, frames});
  if (!(dacDelaySeconds >= 0.0 && dacDelaySeconds < 1.0))
    dacDelaySeconds = outputLatency_;
  const std::int64_t bufferAtNs = steadyNs() + static_cast<std::int64_t>(dacDelaySeconds * 1e9);
  blockAtDacNs_.store(bufferAtNs, std::memory_order_relaxed);
  // Band conditions and sidetone: after the ring, so they sound while the ring is empty.
  if (OutputProcessor* processor = processor_.load())
    processor->process({out, frames});
  // Marks first: once the anchor says a position has sounded, its mark is timed.
  marks_.onCallback(position, taken, bufferAtNs);
  dac_.onCallback(position + taken, taken, bufferAtNs);
}

std::uint64_t PortAudioBackend::samplesAtDac() { return dac_.samplesAtDac(steadyNs()); }

void PortAudioBackend::pause() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

std::uint64_t PortAudioBackend::nowMs() { return static_cast<std::uint64_t>(steadyNs() / 1000000); }

std::optional<double> PortAudioBackend::msSinceToneEnd() {
  if (!toneEndNs_)
    return std::nullopt;
  return std::max(0.0, static_cast<double>(steadyNs() - *toneEndNs_) / 1e6);
}

bool PortAudioBackend::play(std::span<const std::int16_t> samples, std::size_t audibleEnd, PlayUntil until) {
  toneEndNs_.reset();
  if (audibleEnd > 0)
    fitLatency(samples.size() - audibleEnd);
  if (!stream_)
    return false;
  if (ring_.read() == ring_.written())
    ++foundEmpty_;
  std::uint64_t graceMs = 0;
  if (!startDraining(graceMs))
    return false;
  const Fed fed = FeedAndWait(ring_, *this, samples, audibleEnd, until, graceMs);
  toneEndNs_ = fed.toneEndNs;
  return fed.sounded;
}

bool PortAudioBackend::startDraining(std::uint64_t& graceMs) {
  if (running_) {
    graceMs = StartGraceLeftMs(startedAtMs_, nowMs());
    return true;
  }
  // After a rest the stream starts again; it, and the sound server behind it, may take a
  // moment to wake. The character waits in the ring meanwhile, whole.
  const QuietProbing quiet;
  if (Pa_StartStream(stream_) != paNoError)
    return false;
  running_ = true;
  startedAtMs_ = nowMs();
  graceMs = StartGraceMs;
  return true;
}

RingToFeed PortAudioBackend::ringToFeed() {
  // The latency is left as it is: fitting it means waiting for what is queued to sound.
  std::uint64_t graceMs = 0;
  if (!stream_ || !startDraining(graceMs))
    return {};
  return {&ring_, this, graceMs};
}

} // namespace lerno
