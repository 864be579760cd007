#include "sound/PortAudioBackend.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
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
             PaStreamCallbackFlags, void* self) {
  const double delay = time ? time->outputBufferDacTime - time->currentTime : -1.0;
  static_cast<PortAudioBackend*>(self)->fill(static_cast<std::int16_t*>(output), frames, delay);
  return paContinue;
}

} // namespace

PortAudioBackend::~PortAudioBackend() { close(); }

int PortAudioBackend::open() {
  const QuietProbing quiet;
  PaError error = Pa_Initialize();
  if (error != paNoError)
    return waveCode(error);
  initialized_ = true;
  const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  if (device == paNoDevice)
    return 6;
  PaStreamParameters parameters{};
  parameters.device = device;
  parameters.channelCount = 1;
  parameters.sampleFormat = paInt16;
  // Small buffers, but not so small that a busy machine makes the sound server run dry.
  parameters.suggestedLatency = std::max(Pa_GetDeviceInfo(device)->defaultLowOutputLatency, MinimumLatency);
  error = Pa_OpenStream(&stream_, nullptr, &parameters, SampleRate, paFramesPerBufferUnspecified,
                        paClipOff | paDitherOff, callback, this);
  if (error != paNoError) {
    stream_ = nullptr;
    return waveCode(error);
  }
  if (const PaStreamInfo* info = Pa_GetStreamInfo(stream_))
    outputLatency_ = info->outputLatency;
#if defined(__linux__)
  // The callback only copies from the ring; where allowed, run it ahead of everything else
  // so that a busy machine does not starve the sound. Where not allowed, nothing changes.
  if (Pa_GetHostApiInfo(Pa_GetDeviceInfo(device)->hostApi)->type == paALSA)
    PaAlsa_EnableRealtimeScheduling(stream_, 1);
#endif
  error = Pa_StartStream(stream_);
  return waveCode(error);
}

void PortAudioBackend::close() {
  const QuietProbing quiet;
  if (stream_) {
    // Abort rather than stop: only the last character's trailing silence can be queued,
    // and a dead device must not hold up the exit.
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
    stream_ = nullptr;
  }
  if (initialized_) {
    Pa_Terminate();
    initialized_ = false;
  }
}

void PortAudioBackend::fill(std::int16_t* out, std::size_t frames, double dacDelaySeconds) {
  const std::uint64_t position = ring_.read();
  const std::size_t taken = ring_.readOrSilence({out, frames});
  // Band conditions: after the ring, so noise runs on while the ring is empty.
  if (OutputProcessor* processor = processor_.load())
    processor->process({out, frames});
  if (!(dacDelaySeconds >= 0.0 && dacDelaySeconds < 1.0))
    dacDelaySeconds = outputLatency_;
  dac_.onCallback(position + taken, taken, steadyNs() + static_cast<std::int64_t>(dacDelaySeconds * 1e9));
}

std::uint64_t PortAudioBackend::samplesAtDac() { return dac_.samplesAtDac(steadyNs()); }

void PortAudioBackend::pause() { std::this_thread::sleep_for(std::chrono::milliseconds(2)); }

std::uint64_t PortAudioBackend::nowMs() { return static_cast<std::uint64_t>(steadyNs() / 1000000); }

bool PortAudioBackend::play(std::span<const std::int16_t> samples, std::size_t audibleEnd) {
  if (!stream_)
    return false;
  if (ring_.read() == ring_.written())
    ++foundEmpty_;
  return FeedAndWait(ring_, *this, samples, audibleEnd);
}

} // namespace lerno
