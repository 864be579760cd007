// Playback accuracy on a null sink, and the program's peak memory. Run by hand:
//   build/bench/bench_sound_playback [characters=200] [words per minute=20] [--load]
//                                    [--load=processes] [--fixed-latency] [--minutes=N]
// Plays random characters back to back through the engine into a private PulseAudio
// server, records the sink's monitor and reports the tones whose recorded samples differ
// from the rendered ones (silence inserted inside a tone, goal 0; under load the recorder
// itself can lose samples, which shows as tones cut short), the extra samples
// between consecutive characters (median and maximum; goal 0 and 0), the length error of
// the whole recording, and the peak resident size idle and after sending.
// --load keeps every core busy with a spinning process each meanwhile, as `stress` would
// (--load=N: N processes);
// --fixed-latency keeps the starting output latency even after underflows, to compare;
// --minutes=N sends for N minutes instead of a number of characters.
// Cuts per hour: tones with silence inside them in the recording, per hour of sending, and
// the underflows the output counted next to a sounding block.
#include "../tests/sound/RealAudioSupport.h"
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "sound/PortAudioBackend.h"
#include "sound/SoundUnit.h"
#include "sound/ToneSynth.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <memory>
#include <random>
#include <sched.h>
#include <string>
#include <thread>

namespace {

long peakResidentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly))
    return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').first().toLong();
  return -1;
}

// One spinning shell per core for as long as it lives (spawned with exec: this process has
// threads, so a bare fork could inherit a lock held by one of them).
class BusyCores {
public:
  explicit BusyCores(unsigned processes) {
    for (unsigned i = 0; i < processes; ++i) {
      auto shell = std::make_unique<QProcess>();
      shell->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
      shell->waitForStarted(2000);
      shells_.push_back(std::move(shell));
    }
  }
  ~BusyCores() {
    for (auto& shell : shells_) {
      shell->kill();
      shell->waitForFinished(2000);
    }
  }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

private:
  std::vector<std::unique_ptr<QProcess>> shells_;
};

// A tone of the rendering: its first and last sounding sample, at stream positions.
struct Tone {
  std::int64_t first, end;
  std::size_t character;
  std::int64_t offset; // of `first` in the character's samples
  bool startsCharacter;
};

// The tones of characters played one after the other. Zero samples inside a tone (where
// the wave crosses zero) do not end it; the silence after an element is a dit long.
std::vector<Tone> tonesOf(const std::vector<std::vector<std::int16_t>>& characters) {
  constexpr std::int64_t LongestZeroRun = 12; // samples, well under a dit at any speed
  std::vector<Tone> tones;
  std::int64_t at = 0;
  for (std::size_t c = 0; c < characters.size(); ++c) {
    const auto& samples = characters[c];
    bool first = true;
    std::int64_t zeros = LongestZeroRun + 1;
    for (std::size_t i = 0; i < samples.size(); ++i, ++at) {
      if (samples[i] == 0) {
        ++zeros;
        continue;
      }
      if (zeros > LongestZeroRun || tones.empty()) {
        tones.push_back({at, at + 1, c, static_cast<std::int64_t>(i), first});
        first = false;
      } else {
        tones.back().end = at + 1;
      }
      zeros = 0;
    }
  }
  return tones;
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  std::vector<int> numbers;
  unsigned load = 0;
  bool fixedLatency = false;
  int minutes = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.starts_with("--minutes="))
      minutes = std::atoi(arg.c_str() + 10);
    else if (arg == "--load")
      load = std::max(1u, std::thread::hardware_concurrency());
    else if (arg.starts_with("--load="))
      load = static_cast<unsigned>(std::atoi(arg.c_str() + 7));
    else if (arg == "--fixed-latency")
      fixedLatency = true;
    else
      numbers.push_back(std::atoi(argv[i]));
  }
  const int count = numbers.size() > 0 ? numbers[0] : 200;
  const int wpm = numbers.size() > 1 ? numbers[1] : 20;

  lerno::test::RealOutputSetup setup;
  if (!setup.failure.isEmpty()) {
    std::fprintf(stderr, "cannot measure: %s\n", qPrintable(setup.failure));
    return 1;
  }
  const QStringList& warnings = setup.dialogs.warnings;
  lerno::test::Recorder recorder;
  if (!recorder.start(setup.pulse.dir.filePath(QStringLiteral("playback.raw")))) {
    std::fprintf(stderr, "cannot record\n");
    return 1;
  }
  // Where allowed, the recorder runs ahead of the load, so that what the recording loses is
  // the program's and not the recorder's own starvation.
  const sched_param recorderPriority{2};
  const bool recorderAhead =
      sched_setscheduler(static_cast<pid_t>(recorder.processId()), SCHED_FIFO, &recorderPriority) == 0;

  lerno::PortAudioBackend* output = nullptr;
  TfrmSoundUnit::setBackendFactory([&] {
    auto backend = std::make_unique<lerno::PortAudioBackend>();
    backend->widenOnUnderflow = !fixedLatency;
    output = backend.get();
    return backend;
  });
  CreateWindowSet();
  QThread::msleep(300);
  const long idleKb = peakResidentKb();
  const double startLatency = output->suggestedLatency();
  frmSoundUnit->DitLen = 14400 / wpm;
  frmSoundUnit->DahLen = 3 * frmSoundUnit->DitLen;
  frmSoundUnit->CharGapLen = 2 * frmSoundUnit->DitLen;
  frmSoundUnit->WordGapLen = 4 * frmSoundUnit->DitLen;

  // Random letters and digits in groups of five.
  std::mt19937 random(1);
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string sent;
  {
    std::unique_ptr<BusyCores> busy;
    if (load > 0)
      busy = std::make_unique<BusyCores>(load);
    QElapsedTimer sending;
    sending.start();
    for (int i = 0; minutes > 0 ? sending.elapsed() < minutes * 60000LL : i < count; ++i) {
      const char ch = (i % 6 == 5) ? ' ' : alphabet[random() % 36];
      sent += ch;
      frmSoundUnit->PlayChar(ch);
    }
    QThread::msleep(400);
  }
  const long sendingKb = peakResidentKb();
  const std::uint64_t ranDry = output->foundRingEmpty() > 0 ? output->foundRingEmpty() - 1 : 0;
  const std::uint64_t underflows = output->underflows();
  const std::uint64_t cutsCounted = output->cutsInTones();
  const double endLatency = output->suggestedLatency();
  // What was sent, rendered again at the same settings for the comparison.
  std::vector<std::vector<std::int16_t>> rendered;
  for (char ch : sent)
    rendered.push_back(frmSoundUnit->renderSamples(ch));
  DestroyWindowSet();
  const std::vector<std::int16_t> recording = recorder.stop();
  if (!warnings.isEmpty()) {
    std::fprintf(stderr, "warning: %s\n", qPrintable(warnings.join(u'|')));
    return 1;
  }

  // Each tone is looked for near where it would be after the extra samples found so far:
  // as an exact copy within a window on either side (which also finds the tones after
  // samples that the recorder, starved itself, lost), else from its first sound onwards.
  // A tone found nowhere whole was altered: by silence when the recording holds a run of
  // zeros within its length, otherwise cut short or changed.
  constexpr std::int64_t Window = 2400; // samples on either side
  const auto size = static_cast<std::int64_t>(recording.size());
  const std::vector<Tone> tones = tonesOf(rendered);
  std::int64_t shift = 0, shiftAtCharacter = 0, extraInside = 0, origin = 0;
  bool started = false;
  std::vector<std::int64_t> extras;
  int silenced = 0, changed = 0;
  for (const Tone& tone : tones) {
    if (!started) {
      const auto first = std::find_if(recording.begin(), recording.end(), [](auto s) { return s != 0; });
      origin = (first - recording.begin()) - tone.first;
    }
    const auto& samples = rendered[tone.character];
    const std::int64_t length = tone.end - tone.first;
    const auto wholeAt = [&](std::int64_t at) {
      return at >= 0 && at + length <= size &&
             std::equal(samples.begin() + tone.offset, samples.begin() + tone.offset + length, recording.begin() + at);
    };
    const std::int64_t expectedAt = tone.first + origin + shift;
    std::int64_t at = -1;
    for (std::int64_t d = 0; d <= Window && at < 0; ++d)
      at = wholeAt(expectedAt + d) ? expectedAt + d : wholeAt(expectedAt - d) ? expectedAt - d : -1;
    if (at < 0) {
      at = expectedAt;
      while (at < size && recording[static_cast<std::size_t>(at)] == 0)
        ++at;
      std::int64_t zeros = 0, longest = 0;
      for (std::int64_t i = at; i < std::min(at + length, size); ++i) {
        zeros = recording[static_cast<std::size_t>(i)] == 0 ? zeros + 1 : 0;
        longest = std::max(longest, zeros);
      }
      ++(longest >= 12 ? silenced : changed);
    }
    const std::int64_t newShift = at - tone.first - origin;
    if (tone.startsCharacter) {
      if (started)
        extras.push_back(newShift - shiftAtCharacter);
    } else {
      extraInside = std::max(extraInside, newShift - shift);
    }
    shiftAtCharacter = newShift;
    shift = newShift;
    started = true;
  }
  std::vector<std::int64_t> sorted = extras;
  std::sort(sorted.begin(), sorted.end());
  std::printf("characters: %zu at %d wpm, %u spinning processes%s (%zu tones, %zu audible pairs compared)\n",
              sent.size(), wpm, load, fixedLatency ? ", latency fixed" : "", tones.size(), extras.size());
  std::printf("recorder: %s\n", recorderAhead ? "real-time priority" : "normal priority (not allowed more)");
  std::printf("tones altered: %d of %zu (silence inside: %d; cut short or changed: %d)\n", silenced + changed,
              tones.size(), silenced, changed);
  std::printf("extra samples between characters: median %lld, max %lld; inside a character: max %lld\n",
              sorted.empty() ? 0LL : static_cast<long long>(sorted[sorted.size() / 2]),
              sorted.empty() ? 0LL : static_cast<long long>(sorted.back()), static_cast<long long>(extraInside));
  std::printf("length error of the whole recording: %lld samples\n", static_cast<long long>(shift));
  // Gaps the server adds when it is starved itself show above but not here.
  std::printf("characters after the first that found our ring played out: %llu\n", static_cast<unsigned long long>(ranDry));
  std::printf("underflows reported: %llu; output latency asked for: %.0f ms at the start, %.0f ms at the end\n",
              static_cast<unsigned long long>(underflows), startLatency * 1000, endLatency * 1000);
  const double hours = static_cast<double>(recording.size()) / lerno::SampleRate / 3600.0;
  std::printf("cuts per hour: %.0f from the recording (silence inside a tone), %.0f counted by the output "
              "(underflows next to a sounding block), over %.1f minutes\n",
              silenced / hours, static_cast<double>(cutsCounted) / hours, hours * 60);
  std::printf("peak resident size: idle %ld kB, after sending %ld kB\n", idleKb, sendingKb);
  return 0;
}
