// The sidetone at the output: key events become tones exactly where the keyer puts them, shaped
// as the renderer shapes every element, and the edges come back for the decoder.
#include "sending/Sidetone.h"
#include "sound/ToneSynth.h"

#include <gtest/gtest.h>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace lerno {
namespace {

constexpr std::int32_t Pitch = 700;
const QString RiseFall = QStringLiteral("5"); // ms: 60 samples

class SidetoneTest : public ::testing::Test {
protected:
  SidetoneTest() {
    MakeWaveTable(table, 1, false);
    tone->setTone(Pitch, RiseFallSamples(RiseFall), table);
    tone->onKeyed = [this](const ToneEdge& edge) { edges.push_back(edge); };
  }
  // Lets the output produce `count` blocks of `size` samples, silent before the sidetone.
  void play(int count, std::size_t size) {
    for (int b = 0; b < count; ++b) {
      std::vector<std::int16_t> block(size, 0);
      tone->process(block);
      output.insert(output.end(), block.begin(), block.end());
    }
  }
  // What the renderer makes of the tones between these edges, over `length` samples.
  std::vector<std::int16_t> rendered(const std::vector<ToneEdge>& toneEdges, std::size_t length) const {
    std::vector<int> sum(length, 0);
    for (std::size_t i = 0; i + 1 < toneEdges.size(); i += 2) {
      SynthState state;
      state.Frequency = Pitch;
      state.RiseFallText = RiseFall;
      state.WaveTable = table.data();
      std::vector<std::int16_t> element;
      int position = 0;
      AddTone(element, position, static_cast<int>(toneEdges[i + 1].at - toneEdges[i].at), state);
      for (int k = 0; k < position; ++k)
        sum.at(static_cast<std::size_t>(toneEdges[i].at + k)) += element[static_cast<std::size_t>(k)];
    }
    return {sum.begin(), sum.end()};
  }

  std::array<std::int16_t, WaveTableSize> table{};
  std::unique_ptr<Sidetone> tone = std::make_unique<Sidetone>();
  std::vector<std::int16_t> output;
  std::vector<ToneEdge> edges;
};

TEST_F(SidetoneTest, StraightKeySoundsFromTheBlockItWasPressedInUntilReleasedShapedAsTheRenderer) {
  for (const std::size_t block : {std::size_t{32}, std::size_t{120}, std::size_t{1024}}) {
    SCOPED_TRACE(block);
    tone = std::make_unique<Sidetone>();
    tone->setTone(Pitch, RiseFallSamples(RiseFall), table);
    tone->onKeyed = [this](const ToneEdge& edge) { edges.push_back(edge); };
    output.clear();
    edges.clear();
    play(3, block);
    tone->press(KeyInput::Dit);
    tone->press(KeyInput::Dit); // a key repeat changes nothing
    play(4, block);
    tone->release(KeyInput::Dit);
    play(3, block);
    tone->deliverEdges();

    const auto b = static_cast<std::int64_t>(block);
    ASSERT_EQ(edges, (std::vector<ToneEdge>{{3 * b, true}, {7 * b, false}}));
    EXPECT_EQ(output, rendered(edges, output.size()));
    // Shaped: no step at either end of the tone.
    EXPECT_LT(std::abs(output[static_cast<std::size_t>(3 * b)]), 10);
    const std::size_t last = static_cast<std::size_t>(7 * b + 59);
    EXPECT_LT(std::abs(output[last]), 10);
    EXPECT_EQ(output[last + 1], 0);
  }
}

TEST_F(SidetoneTest, IambicElementsHaveTheirExactLengthsAtTheKeyerSpeed) {
  tone->setKeyer(KeyerMode::IambicB, 20); // dit 720 samples
  play(1, 120);
  // A squeeze, dah first, let go during the second element: mode B adds a third.
  tone->press(KeyInput::Dah);
  play(1, 120);
  tone->press(KeyInput::Dit);
  play(30, 120); // into the dit (from 2880 + 720 = 3600)
  tone->release(KeyInput::Dah);
  tone->release(KeyInput::Dit);
  play(60, 120);
  tone->deliverEdges();

  constexpr std::int64_t D = 720;
  const std::int64_t start = 120;
  ASSERT_EQ(edges, (std::vector<ToneEdge>{{start, true},
                                          {start + 3 * D, false},
                                          {start + 4 * D, true},
                                          {start + 5 * D, false},
                                          {start + 6 * D, true},
                                          {start + 9 * D, false}}));
  EXPECT_EQ(output, rendered(edges, output.size()));
}

TEST_F(SidetoneTest, AQuickSecondPressSoundsOverTheFallOfTheFirst) {
  tone->press(KeyInput::Dit);
  play(2, 32);
  tone->release(KeyInput::Dit);
  play(1, 32); // the fall (60 samples) still runs when the key goes down again
  tone->press(KeyInput::Dit);
  play(3, 32);
  tone->release(KeyInput::Dit);
  play(4, 32);
  tone->deliverEdges();
  ASSERT_EQ(edges, (std::vector<ToneEdge>{{0, true}, {64, false}, {96, true}, {192, false}}));
  EXPECT_EQ(output, rendered(edges, output.size()));
}

TEST_F(SidetoneTest, StopEndsTheToneAtOnceWithItsFallAndTheKeyerRests) {
  tone->setKeyer(KeyerMode::IambicA, 20);
  tone->press(KeyInput::Dah);
  play(5, 120);
  tone->stop();
  play(10, 120);
  tone->deliverEdges();
  ASSERT_EQ(edges, (std::vector<ToneEdge>{{0, true}, {600, false}}));
  EXPECT_EQ(output, rendered(edges, output.size()));
  // The paddle is still down, but the keyer forgot it: nothing more until it is pressed again.
  play(20, 120);
  tone->deliverEdges();
  EXPECT_EQ(edges.size(), 2u);
}

TEST_F(SidetoneTest, ANewModeWaitsForTheElementUnderWay) {
  tone->setKeyer(KeyerMode::IambicA, 20);
  tone->press(KeyInput::Dah);
  play(1, 120);
  tone->release(KeyInput::Dah);
  tone->setKeyer(KeyerMode::Straight, 20);
  play(30, 120); // the dah and its space end at 2880
  tone->press(KeyInput::Dah);
  play(5, 120); // held longer than a dah: a straight key now
  tone->release(KeyInput::Dah);
  play(2, 120);
  tone->deliverEdges();
  EXPECT_EQ(edges, (std::vector<ToneEdge>{{0, true}, {2160, false}, {3720, true}, {4320, false}}));
}

// Makes every block it is handed a constant, as a band's noise floor would be.
class ConstantBand final : public OutputProcessor {
public:
  void process(std::span<std::int16_t> block) noexcept override {
    for (auto& s : block)
      s = static_cast<std::int16_t>(s / 2 + 1000);
  }
  bool active() const noexcept override { return on; }
  bool on = false;
};

TEST_F(SidetoneTest, BandConditionsShapeTheToneOnlyWhenAskedTo) {
  ConstantBand band;
  tone = std::make_unique<Sidetone>(&band);
  tone->setTone(Pitch, RiseFallSamples(RiseFall), table);
  const std::vector<ToneEdge> keyed{{0, true}, {240, false}};
  auto keyOnce = [&] {
    output.clear();
    tone->stop();
    play(1, 240); // silence before: the clock moves on, so the tone starts at 240
    tone->press(KeyInput::Dit);
    play(1, 240);
    tone->release(KeyInput::Dit);
    play(1, 240);
    return std::vector<std::int16_t>(output.begin() + 240, output.end());
  };
  const auto clean = rendered(keyed, 480);

  std::vector<std::int16_t> expected = clean;
  for (auto& s : expected)
    s = static_cast<std::int16_t>(s + 1000); // the band under a clean tone
  EXPECT_EQ(keyOnce(), expected);

  tone->setConditionsOn(true);
  expected = clean;
  for (auto& s : expected)
    s = static_cast<std::int16_t>(s / 2 + 1000); // the tone through the band
  EXPECT_EQ(keyOnce(), expected);

  // The output keeps running while practice listens for keys, or while the band sounds.
  EXPECT_FALSE(tone->active());
  band.on = true;
  EXPECT_TRUE(tone->active());
  band.on = false;
  tone->setListening(true);
  EXPECT_TRUE(tone->active());
}

// Keys pressed on one thread while another produces the blocks, as the window and the audio
// callback do: every press and release sounds, in order, with nothing lost (run under the
// thread sanitizer too).
TEST_F(SidetoneTest, KeysFromAnotherThreadReachTheOutputInOrder) {
  constexpr int Presses = 200;
  std::atomic<bool> done{false};
  std::thread audio([&] {
    std::vector<std::int16_t> block(64);
    while (!done.load()) {
      std::fill(block.begin(), block.end(), std::int16_t{0});
      tone->process(block);
      std::this_thread::yield();
    }
    for (int b = 0; b < 4; ++b) // what was pressed last
      tone->process(block);
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  for (int p = 0; p < Presses; ++p) {
    tone->press(KeyInput::Dit);
    tone->release(KeyInput::Dit);
    // Now and then the edges so far come back on this thread while the other one runs; the
    // event queue never fills meanwhile.
    if (p % 32 == 31)
      while (edges.size() < 2u * static_cast<std::size_t>(p + 1) && std::chrono::steady_clock::now() < deadline)
        tone->deliverEdges();
  }
  done.store(true);
  audio.join();
  tone->deliverEdges();
  ASSERT_EQ(edges.size(), 2u * Presses);
  for (std::size_t i = 0; i < edges.size(); ++i) {
    EXPECT_EQ(edges[i].down, i % 2 == 0) << i;
    if (i > 0) {
      EXPECT_GE(edges[i].at, edges[i - 1].at) << i;
    }
  }
}

} // namespace
} // namespace lerno
