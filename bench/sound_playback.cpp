// Playback accuracy on a null sink, and the program's peak memory. Run by hand:
//   build/bench/bench_sound_playback [characters=200] [words per minute=20]
// Plays random characters through the engine into a private PulseAudio server, records
// the sink's monitor and reports the extra samples between consecutive characters (median
// and maximum; goal 0 and 0), the length error of the whole recording, and the peak
// resident size idle and after sending.
#include "../tests/sound/RealAudioSupport.h"
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "sound/PortAudioBackend.h"
#include "sound/SoundUnit.h"
#include "sound/ToneSynth.h"

#include <QApplication>
#include <QDir>
#include <cstdio>
#include <random>
#include <string>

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

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const int count = argc > 1 ? std::atoi(argv[1]) : 200;
  const int wpm = argc > 2 ? std::atoi(argv[2]) : 20;

  lerno::test::PulseServer pulse;
  const QString whyNot = pulse.start();
  if (!whyNot.isEmpty()) {
    std::fprintf(stderr, "cannot measure: %s\n", qPrintable(whyNot));
    return 1;
  }
  QDir::setCurrent(pulse.dir.path());
  lerno::test::RecordingDialogs dialogs;
  lerno::setDialogs(&dialogs);
  lerno::test::Recorder recorder;
  if (!recorder.start(pulse.dir.filePath(QStringLiteral("playback.raw")))) {
    std::fprintf(stderr, "cannot record\n");
    return 1;
  }

  CreateWindowSet();
  QThread::msleep(300);
  const long idleKb = peakResidentKb();
  frmSoundUnit->DitLen = 14400 / wpm;
  frmSoundUnit->DahLen = 3 * frmSoundUnit->DitLen;
  frmSoundUnit->CharGapLen = 2 * frmSoundUnit->DitLen;
  frmSoundUnit->WordGapLen = 4 * frmSoundUnit->DitLen;

  // Random letters and digits in groups of five.
  std::mt19937 random(1);
  const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string sent;
  for (int i = 0; i < count; ++i) {
    const char ch = (i % 6 == 5) ? ' ' : alphabet[random() % 36];
    sent += ch;
    frmSoundUnit->PlayChar(ch);
  }
  QThread::msleep(400);
  const long sendingKb = peakResidentKb();
  const auto* output = dynamic_cast<const lerno::PortAudioBackend*>(frmSoundUnit->WaveOutHandle.get());
  const std::uint64_t ranDry = output && output->foundRingEmpty() > 0 ? output->foundRingEmpty() - 1 : 0;
  // What was sent, rendered again at the same settings for the comparison.
  std::vector<std::vector<std::int16_t>> rendered;
  for (char ch : sent)
    rendered.push_back(frmSoundUnit->renderSamples(ch));
  DestroyWindowSet();
  const std::vector<std::int16_t> recording = lerno::test::withoutLeadingSilence(recorder.stop());
  if (!dialogs.warnings.isEmpty()) {
    std::fprintf(stderr, "warning: %s\n", qPrintable(dialogs.warnings.join(u'|')));
    return 1;
  }

  // Where each audible character starts in the rendering and in the recording. The first
  // audible sample of the rendering is the recording's first sample.
  std::int64_t expected = 0, leading = -1, actual = 0, previousShift = 0;
  std::vector<std::int64_t> extras;
  int mismatched = 0;
  for (const auto& samples : rendered) {
    const std::size_t first = static_cast<std::size_t>(
        std::find_if(samples.begin(), samples.end(), [](auto s) { return s != 0; }) - samples.begin());
    if (first == samples.size()) {
      expected += static_cast<std::int64_t>(samples.size());
      continue;
    }
    if (leading < 0)
      leading = expected + static_cast<std::int64_t>(first);
    const std::int64_t expectedAt = expected + static_cast<std::int64_t>(first) - leading;
    // The character's first sound in the recording: the first non-zero sample from where
    // it would be with no extra samples so far.
    std::int64_t at = expectedAt + previousShift;
    while (at < static_cast<std::int64_t>(recording.size()) && recording[static_cast<std::size_t>(at)] == 0)
      ++at;
    const std::int64_t shift = at - expectedAt;
    if (actual > 0)
      extras.push_back(shift - previousShift);
    previousShift = shift;
    actual = at;
    const std::size_t audible = lerno::AudibleEnd(samples) - first;
    if (at + static_cast<std::int64_t>(audible) > static_cast<std::int64_t>(recording.size()) ||
        !std::equal(samples.begin() + static_cast<std::ptrdiff_t>(first),
                    samples.begin() + static_cast<std::ptrdiff_t>(first + audible),
                    recording.begin() + at))
      ++mismatched;
    expected += static_cast<std::int64_t>(samples.size());
  }
  std::vector<std::int64_t> sorted = extras;
  std::sort(sorted.begin(), sorted.end());
  std::printf("characters: %d at %d wpm (%zu audible pairs compared)\n", count, wpm, extras.size());
  std::printf("extra samples between characters: median %lld, max %lld\n",
              sorted.empty() ? 0LL : static_cast<long long>(sorted[sorted.size() / 2]),
              sorted.empty() ? 0LL : static_cast<long long>(sorted.back()));
  std::printf("length error of the whole recording: %lld samples\n", static_cast<long long>(previousShift));
  std::printf("characters whose samples differ: %d\n", mismatched);
  // Gaps the server adds when it is starved itself show above but not here.
  std::printf("characters after the first that found our ring played out: %llu\n", static_cast<unsigned long long>(ranDry));
  std::printf("peak resident size: idle %ld kB, after sending %ld kB\n", idleKb, sendingKb);
  return 0;
}
