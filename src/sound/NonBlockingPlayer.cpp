/*
 * Queues rendered characters under consecutive ids and feeds them to the sound output one at a
 * time, driven by a short precise timer. startNext moves a character from queued_ to current_,
 * asks the engine for an output, and wraps its ring in a CharacterFeed. feed then steps that feed
 * until it ends, emitting toneEnded and finished. Without an output, a character is timed on the
 * clock instead, and silentStart_ carries one character's end into the next one's start. The
 * output is taken before each character and released once the queue runs empty.
 */
#include "sound/NonBlockingPlayer.h"

#include "conditions/LiveConditions.h"
#include "platform/Clock.h"
#include "platform/Errors.h"
#include "sound/AudioBackend.h"
#include "sound/SoundUnit.h"
#include "sound/ToneSynth.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace lerno {
namespace {
// Rounds down because the product is divided in integers. At a rate of 8,000 samples a second, 100
// samples give 12 ms, not 12.5.
std::uint32_t msOf(std::size_t samples) { return static_cast<std::uint32_t>(samples * 1000 / SampleRate); }
} // namespace

NonBlockingPlayer::NonBlockingPlayer(TfrmSoundUnit& sound, QObject* parent) : QObject(parent), sound_(sound) {
  timer_.setInterval(FeedIntervalMs);
  timer_.setTimerType(Qt::PreciseTimer);
  // Slots of the signals run from here and may throw like any handler.
  connect(&timer_, &QTimer::timeout, this, [this] { guarded([this] { feed(); }); });
}

// Stopping here also stops the timer and hands the output back, so a destroyed player does not
// keep it.
NonBlockingPlayer::~NonBlockingPlayer() { stop(); }

// Runs the feed loop itself, so it needs no message loop. It returns only once lastDone_ names
// this item. Anything queued earlier plays first, because the item joins the back of the queue.
NonBlockingPlayer::Played NonBlockingPlayer::playAndWait(std::vector<std::int16_t> samples, PlayUntil until) {
  const std::size_t audibleEnd = AudibleEnd(samples);
  std::vector<Item> items;
  items.push_back({nextId_, std::move(samples), audibleEnd, until});
  const int id = queueItems(std::move(items));
  while (!lastDone_ || lastDone_->first != id) {
    feed();
    if (!lastDone_ || lastDone_->first != id)
      pause();
  }
  Played played;
  played.sounded = lastDone_->second;
  // The tone end is left empty for a character without a tone, or when the last report belongs to
  // another id.
  if (lastToneEnd_ && lastToneEnd_->first == id)
    played.toneEndTick = lastToneEnd_->second;
  return played;
}

void NonBlockingPlayer::pause() {
  // With a feed, the device's pause lets its ring drain. Without one, a 1 ms sleep keeps the
  // waiting loop from spinning.
  if (feed_)
    device_->pause();
  else
    clock().sleepMs(1);
}

int NonBlockingPlayer::queue(char ch) { return queue(std::string_view(&ch, 1)); }

int NonBlockingPlayer::queue(std::string_view text) {
  return queueRendered(text, [this](char ch) { return sound_.renderSamples(ch); });
}

int NonBlockingPlayer::queue(std::string_view text, const SpeedResult& lengths) {
  return queueRendered(text, [&](char ch) { return sound_.renderSamples(ch, lengths); });
}

int NonBlockingPlayer::queueRendered(std::string_view text,
                                     const std::function<std::vector<std::int16_t>(char)>& render) {
  // Rendered now, all or nothing, so that a bad setting fails the caller's handler.
  std::vector<Item> items;
  for (const char ch : text) {
    std::vector<std::int16_t> samples = render(ch);
    const std::size_t audibleEnd = AudibleEnd(samples);
    // Each id is nextId_ plus the item's position, matching the range that queueItems reserves. If
    // render throws partway, items is discarded and nextId_ is left unchanged.
    items.push_back({nextId_ + static_cast<int>(items.size()), std::move(samples), audibleEnd});
  }
  return queueItems(std::move(items));
}

int NonBlockingPlayer::queueBeep(std::uint32_t ms) { return queueSamples(sound_.renderBeep(ms)); }

int NonBlockingPlayer::queueSamples(std::vector<std::int16_t> samples) {
  // An empty sample vector queues nothing and reserves no id.
  if (samples.empty())
    return nextId_;
  const std::size_t audibleEnd = AudibleEnd(samples);
  std::vector<Item> items;
  items.push_back({nextId_, std::move(samples), audibleEnd});
  return queueItems(std::move(items));
}

int NonBlockingPlayer::queueItems(std::vector<Item> items) {
  if (items.empty())
    return nextId_;
  // Timed without an output, a character queued to an idle player starts now.
  if (idle() && !silentStart_)
    silentStart_ = clock().tickMs();
  const int first = nextId_;
  // With three items and nextId_ at 5, the items carry 5, 6 and 7, the call returns 5, and nextId_
  // becomes 8.
  nextId_ += static_cast<int>(items.size());
  std::move(items.begin(), items.end(), std::back_inserter(queued_));
  if (!timer_.isActive())
    timer_.start();
  return first;
}

void NonBlockingPlayer::stop() {
  // nextId_ and the last results survive, so ids stay unique across stops.
  queued_.clear();
  if (feed_)
    sound_.endPlaying(true);
  feed_.reset();
  current_.reset();
  silentStart_.reset();
  timer_.stop();
  sound_.releaseOutput(*this);
}

void NonBlockingPlayer::startNext() {
  current_ = std::move(queued_.front());
  queued_.pop_front();
  toneReported_ = false;
  // Without an output, characters follow each other at their pace, however late the timer.
  startTick_ = silentStart_.value_or(clock().tickMs());
  silentStart_.reset();
  // With no samples there is no output. feed times the character at zero length and finishes it on
  // the same pass.
  if (current_->samples.empty())
    return;
  liveConditions().setPitch(sound_.Frequency); // as PlayChar: the filter and the other station follow
  AudioBackend* output = sound_.beginPlaying();
  if (!output)
    return;
  // Passes the trailing silence, meaning the samples after audibleEnd. For example, 1,200 samples
  // with audibleEnd at 900 pass 300.
  const RingToFeed ring = output->ringToFeed(current_->samples.size() - current_->audibleEnd);
  // A missing ring hands the output back at once, and the character falls back to clock timing.
  if (!ring.ring) {
    sound_.endPlaying(false);
    return;
  }
  device_ = ring.device;
  feed_.emplace(*ring.ring, *ring.device, current_->samples, current_->audibleEnd, current_->until, ring.graceMs);
}

void NonBlockingPlayer::feed() {
  // Loops so that a clock-timed character that is already over can be followed at once by the
  // next. It returns as soon as the current character still needs time.
  while (current_ || !queued_.empty()) {
    if (!current_) {
      if (!sound_.takeOutput(*this))
        return; // another player has the output; the next character waits for it
      if (sound_.outputComing())
        return; // the output is being opened again: the character waits to be heard whole
      startNext();
    }
    const int id = current_->id;
    std::optional<std::uint32_t> toneTick;
    bool done = false;
    bool sounded = false;
    if (feed_) {
      const CharacterFeed::Progress progress = feed_->step();
      if (!toneReported_ && feed_->toneSounded()) {
        toneReported_ = true;
        if (const auto atNs = feed_->toneEndNs()) {
          // atNs is on the device's clock. For example, with the device at 5,000 ms and the tone
          // ending at 4,990,000,000 ns, the tone ended 10 ms ago and the tick is now minus 10. A
          // tone end in the future counts as zero.
          const double agoMs = (static_cast<double>(device_->nowMs()) * 1e6 - static_cast<double>(*atNs)) / 1e6;
          toneTick = clock().tickMs() - static_cast<std::uint32_t>(std::lround(std::max(0.0, agoMs)));
        }
      }
      // Any progress other than Feeding ends the character. endPlaying is told whether it
      // completed, and its answer becomes the sounded flag.
      done = progress != CharacterFeed::Progress::Feeding;
      if (done) {
        feed_.reset();
        current_.reset();
        sounded = sound_.endPlaying(progress == CharacterFeed::Progress::Done);
      }
    } else {
      const std::uint32_t elapsed = clock().tickMs() - startTick_;
      const std::uint32_t toneMs = msOf(current_->audibleEnd);
      if (!toneReported_ && current_->audibleEnd > 0 && elapsed >= toneMs) {
        toneReported_ = true;
        toneTick = startTick_ + toneMs;
      }
      const std::uint32_t lengthMs = msOf(current_->samples.size());
      done = elapsed >= lengthMs;
      if (done) {
        // The next character starts where this one was due to end, not when the timer noticed.
        // With a start of 1,000 and a length of 120 ms, the next starts at 1,120 even if the timer
        // fires at 1,130.
        silentStart_ = startTick_ + lengthMs;
        current_.reset();
      }
    }
    if (toneTick)
      lastToneEnd_ = {id, *toneTick};
    if (done)
      lastDone_ = {id, sounded};
    // The output is released only when nothing is left, so one player keeps it through a whole
    // queue.
    if (done && idle())
      sound_.releaseOutput(*this);
    // The slots may queue or stop; every state change is made before they run.
    if (toneTick)
      Q_EMIT toneEnded(id, *toneTick);
    if (!done)
      return;
    Q_EMIT finished(id);
  }
  // Reached only when the queue is empty. The silent start is dropped so that the next character
  // starts at its own queue time.
  silentStart_.reset();
  timer_.stop();
}

} // namespace lerno
