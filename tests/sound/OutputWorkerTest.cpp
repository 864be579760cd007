// The sound card's output with a stand-in for the audio library that hangs where a dead or
// restarting sound server made it hang: the window's thread must go on all the same.
#include "sound/NonBlockingPlayer.h"
#include "sound/PortAudioBackend.h"
#include "sound/ToneSynth.h"
#include "support/AppFixture.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace lerno::test {
namespace {

// Opens at once; start() blocks for as long as `hang` is set, as PortAudio did inside a
// sound server that had gone. Time is virtual: each pause of the window's thread is 10 ms, in
// which a started stream takes one block.
class HangingLibrary : public StreamLibrary {
public:
  int initialize(double& shortestLatency) override {
    shortestLatency = 0.05;
    return 0;
  }
  int open(PortAudioBackend& to, double, double& outputLatency) override {
    outputLatency = 0.05;
    backend = &to;
    ++opens;
    return 0;
  }
  int start() override {
    std::unique_lock lock(mutex);
    ++starts;
    released.wait(lock, [this] { return !hang; });
    started = true;
    return 0;
  }
  void abort() override { started = false; }
  void close() override {}
  void terminate() override {}
  std::uint64_t nowMs() override { return now.load(); }
  void pause() override {
    now += 10;
    // The worker is a real thread: while a start is awaited, give it real time to come.
    if (!started)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (started) {
      std::int16_t block[120];
      backend.load()->fill(block, 120, 0.0, false);
    }
  }

  void release() {
    {
      const std::lock_guard lock(mutex);
      hang = false;
    }
    released.notify_all();
  }

  std::mutex mutex;
  std::condition_variable released;
  bool hang = false;
  std::atomic<int> opens{0}, starts{0};
  std::atomic<bool> started{false};
  std::atomic<PortAudioBackend*> backend{nullptr};
  std::atomic<std::uint64_t> now{0};
};

class OutputWorker : public AppFixture {
protected:
  void SetUp() override {
    makeBackend = [this] {
      auto owned = std::make_unique<HangingLibrary>();
      library = owned.get();
      auto backend = std::make_unique<PortAudioBackend>(std::move(owned));
      output = backend.get();
      return backend;
    };
    AppFixture::SetUp();
    useTwelveWpmLengths();
  }
  void TearDown() override {
    library->release(); // the server comes back, so that the worker can end
    AppFixture::TearDown();
  }
  // The worker is a real thread: give it a moment to take a request.
  template <typename Done> void waitForWorker(Done done) {
    for (int i = 0; i < 2000 && !done(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  HangingLibrary* library = nullptr;
  PortAudioBackend* output = nullptr;
};

TEST_F(OutputWorker, AStartThatNeverReturnsDoesNotHoldTheWindow) {
  ASSERT_EQ(sound().WaveOutHandle.get(), output) << "opened at start-up";
  library->hang = true;
  // The character waits in the ring for its length, a second and the start grace, by the
  // output's clock; then the output is given up, once, and the text goes on unheard.
  sound().PlayChar('E');
  waitForWorker([&] { return library->starts.load() > 0; });
  EXPECT_EQ(library->starts.load(), 1);
  EXPECT_EQ(sound().WaveOutHandle, nullptr);
  EXPECT_EQ(notices, QStringList{QStringLiteral("Error playing waveform audio: port no longer connected. "
                                                "Going on without sound until it is back.")});
  sound().PlayChar('T');
  EXPECT_GT(sound().unheardMs(), 0u);

  // Trying again while the library still hangs asks the worker and returns at once; a
  // practice's character waits for the answer meanwhile.
  clock.advance(1000);
  NonBlockingPlayer player(sound());
  player.queue('E');
  player.feed();
  EXPECT_EQ(sound().WaveOutHandle, nullptr);
  EXPECT_EQ(output->openResult(), AudioBackend::OpenPending);
  EXPECT_FALSE(player.idle());
  player.stop();

  // The server is back: the worker closes the hung stream, opens a new one, and the next
  // character is heard through it.
  library->release();
  waitForWorker([&] { return output->openResult() == 0; });
  ASSERT_EQ(output->openResult(), 0);
  EXPECT_EQ(library->opens.load(), 2);
  sound().PlayChar('E');
  EXPECT_EQ(sound().WaveOutHandle.get(), output);
  EXPECT_TRUE(sound().toneEndTick());
  EXPECT_EQ(notices.size(), 1);
}

// While a sidetone listens the stream is opened anew to change its latency, which takes a
// moment of silence: never while a tone sounds, nor for ever at a grown latency.
TEST(SidetoneLatency, GrowsOnUnderflowsAndComesBackOnlyBetweenTones) {
  constexpr double Shortest = 0.004, Longest = 0.016;
  const struct {
    const char* what;
    double current;
    bool underflowDue, quiet, sounding;
    double expected;
  } cases[] = {
      {"an underflow doubles it", 0.004, true, false, false, 0.008},
      {"up to the longest", 0.016, true, false, false, 0.016},
      {"an underflow inside a tone waits for its end", 0.004, true, false, true, 0.004},
      {"a quiet while halves it", 0.016, false, true, false, 0.008},
      {"down to the shortest", 0.004, false, true, false, 0.004},
      {"nor while a tone sounds", 0.016, false, true, true, 0.016},
      {"otherwise it stays", 0.008, false, false, false, 0.008},
  };
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(LowLatencyAfter(c.current, c.underflowDue, c.quiet, c.sounding, Shortest, Longest), c.expected)
        << c.what;
}

} // namespace
} // namespace lerno::test
