// Sidetone latency on a null sink: from a key press to the tone's first sample at the
// converter. Run by hand (about a minute):
//   build/bench/bench_sidetone_latency [presses=200]
// Presses a straight key through the sound engine's sidetone, as the sending window does, at
// random moments (so that presses fall anywhere between two audio callbacks), into a private
// PulseAudio server with a null sink at 12000 Hz. Reports two figures for the same presses:
// - output: when PortAudio said the block holding the tone's first sample would reach the
//   converter (the callback's DAC time), less the moment of the press;
// - sink: when the tone's first sample was played by the sink, from the sink's monitor
//   recorded with parec (each piece's arrival on the steady clock), less the moment of the press.
// Median and worst of each; goal: under 20 ms.
#include "../tests/sound/RealAudioSupport.h"
#include "app/WindowSet.h"
#include "platform/SpscQueue.h"
#include "sending/Sidetone.h"
#include "sound/PortAudioBackend.h"
#include "sound/SoundUnit.h"
#include "sound/ToneSynth.h"

#include <QApplication>
#include <cstdio>
#include <random>
#include <string>

namespace {

std::int64_t steadyNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Notes, for every block the sidetone produces, where it starts on the sidetone's clock and
// when PortAudio said it would reach the converter.
class BlockTimes final : public lerno::OutputProcessor {
public:
  explicit BlockTimes(lerno::PortAudioBackend& backend) : backend_(backend) {}
  struct Block {
    std::int64_t begin = 0; // samples, the sidetone's clock
    std::int64_t size = 0;
    std::int64_t atDacNs = 0;
  };
  void process(std::span<std::int16_t> block) noexcept override {
    lerno::sidetone().process(block);
    const auto size = static_cast<std::int64_t>(block.size());
    blocks.push({lerno::sidetone().now() - size, size, backend_.blockAtDacNs()});
  }
  bool active() const noexcept override { return lerno::sidetone().active(); }
  lerno::SpscQueue<Block, 4096> blocks;

private:
  lerno::PortAudioBackend& backend_;
};

struct Figures {
  double median, worst;
};
Figures figures(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int presses = argc > 1 ? std::stoi(argv[1]) : 200;
  lerno::test::RealOutputSetup setup;
  if (!setup.failure.isEmpty()) {
    std::fprintf(stderr, "no private sound server: %s\n", qPrintable(setup.failure));
    return 1;
  }
  lerno::test::TimedRecorder recorder;
  if (!recorder.start()) {
    std::fprintf(stderr, "parec records nothing\n");
    return 1;
  }
  CreateWindowSet();
  auto* backend = dynamic_cast<lerno::PortAudioBackend*>(frmSoundUnit->WaveOutHandle.get());
  if (!backend) {
    std::fprintf(stderr, "no output\n");
    return 1;
  }
  BlockTimes blockTimes(*backend);
  backend->setOutputProcessor(&blockTimes);
  lerno::Sidetone& tone = frmSoundUnit->startKeying();
  std::vector<lerno::ToneEdge> downs;
  tone.onKeyed = [&](const lerno::ToneEdge& edge) {
    if (edge.down)
      downs.push_back(edge);
  };
  std::vector<BlockTimes::Block> blocks;
  auto collect = [&] {
    while (const auto block = blockTimes.blocks.pop())
      blocks.push_back(*block);
    tone.deliverEdges();
  };
  // Where the first sample that is not silence lies in a tone: the recording shows that one.
  const std::vector<std::int16_t> e = frmSoundUnit->renderSamples('E');
  const auto firstSound =
      static_cast<std::size_t>(std::find_if(e.begin(), e.end(), [](auto s) { return s != 0; }) - e.begin());

  QThread::msleep(500); // the new stream settles
  std::mt19937 random(18);
  std::uniform_int_distribution<int> wait(100, 200);
  std::vector<std::int64_t> pressedNs;
  for (int p = 0; p < presses; ++p) {
    QThread::msleep(static_cast<unsigned long>(wait(random)));
    collect();
    pressedNs.push_back(steadyNs());
    tone.press(lerno::KeyInput::Dit);
    QThread::msleep(40);
    tone.release(lerno::KeyInput::Dit);
  }
  QThread::msleep(300);
  collect();

  // The output's own figure: the DAC time of each tone's first sample.
  std::vector<double> outputMs;
  for (std::size_t p = 0; p < downs.size() && p < pressedNs.size(); ++p) {
    const auto block = std::find_if(blocks.begin(), blocks.end(), [&](const BlockTimes::Block& b) {
      return b.begin <= downs[p].at && downs[p].at < b.begin + b.size;
    });
    if (block == blocks.end())
      continue;
    const std::int64_t atDacNs = block->atDacNs + (downs[p].at - block->begin) * 1000000000 / lerno::SampleRate;
    outputMs.push_back(static_cast<double>(atDacNs - pressedNs[p]) / 1e6);
  }
  // The sink's figure: each tone's first sample in the monitor's recording.
  const std::vector<std::int16_t> recorded = recorder.samples();
  std::vector<double> sinkMs;
  std::size_t silence = 0;
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    if (recorded[i] == 0) {
      ++silence;
      continue;
    }
    if (silence >= 600 && i >= firstSound && sinkMs.size() < pressedNs.size()) {
      const auto heard = recorder.soundedAt(i - firstSound).time_since_epoch();
      sinkMs.push_back(static_cast<double>(std::chrono::nanoseconds(heard).count() - pressedNs[sinkMs.size()]) / 1e6);
    }
    silence = 0;
  }
  const double askedMs = backend->suggestedLatency() * 1000.0;
  std::vector<double> blockSizes;
  for (const auto& block : blocks)
    blockSizes.push_back(static_cast<double>(block.size));
  const double blockSize = blockSizes.empty() ? 0.0 : figures(blockSizes).median;
  const auto underflows = static_cast<unsigned long long>(backend->underflows());
  frmSoundUnit->stopKeying();
  DestroyWindowSet();

  std::printf("presses %d, tones keyed %zu, tones recorded %zu; output latency asked %.1f ms, blocks of %.0f "
              "samples, underflows %llu\n",
              presses, downs.size(), sinkMs.size(), askedMs, blockSize, underflows);
  if (outputMs.empty() || sinkMs.empty()) {
    std::fprintf(stderr, "nothing measured\n");
    return 1;
  }
  const Figures output = figures(outputMs), sink = figures(sinkMs);
  std::printf("key to converter, as PortAudio reports it: median %.1f ms, worst %.1f ms\n", output.median, output.worst);
  std::printf("key to sink, from the monitor recording:   median %.1f ms, worst %.1f ms\n", sink.median, sink.worst);
  return sinkMs.size() == static_cast<std::size_t>(presses) && sink.worst < 20.0 ? 0 : 2;
}
