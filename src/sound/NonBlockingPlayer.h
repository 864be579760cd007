#pragma once
// Plays characters without blocking the window: they are queued, rendered as PlayChar
// renders them, and fed to the output a little at a time from a short timer. This is the one
// way samples reach the output: PlayChar goes through the engine's own player too. One player
// holds the output at a time, until its queue is empty; another waits meanwhile, and says so.
// Signals say, on the window's thread, when each character's last tone has reached the
// converter, by the output's own clock, and when the character is done with. Starting and
// stopping the band's practice is left to the window that uses it.
#include "sound/RingFeeder.h"
#include "timing/SpeedCalc.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class TfrmSoundUnit;

namespace lerno {

class NonBlockingPlayer : public QObject {
  Q_OBJECT

public:
  // Plays through `sound`'s output, which must outlive the player.
  explicit NonBlockingPlayer(TfrmSoundUnit& sound, QObject* parent = nullptr);
  ~NonBlockingPlayer() override;

  // Renders `ch` at the engine's current settings and queues it; returns its id. Throws as
  // PlayChar does for a bad rise/fall time, queueing nothing.
  int queue(char ch);
  // Queues each character of `text`, with consecutive ids; returns the first (the one the
  // next character would get when `text` is empty).
  int queue(std::string_view text);
  // The same with the element and gap lengths of `lengths` (pitch and tone shape stay the
  // engine's): spacing the main window does not set, such as Wordsworth.
  int queue(std::string_view text, const SpeedResult& lengths);
  // Queues a plain tone of `ms` (see TfrmSoundUnit::renderBeep); returns its id.
  int queueBeep(std::uint32_t ms);
  // Queues sound made elsewhere (such as speech), at SampleRate; returns its id. Nothing is
  // queued for no samples, and the id the next one would get is returned.
  int queueSamples(std::vector<std::int16_t> samples);
  // Drops every character not yet handed to the output; no signal comes for any of them.
  // What the output already holds (at most one character) still sounds.
  void stop();
  bool idle() const { return !current_ && queued_.empty(); }

  // For the engine's blocking calls: queues `samples` and feeds them until they are done
  // with, letting the output drain between steps (no message loop). Whether they sounded,
  // and the clock tick at which their last tone reached the converter.
  struct Played {
    bool sounded = false;
    std::optional<std::uint32_t> toneEndTick;
  };
  Played playAndWait(std::vector<std::int16_t> samples, PlayUntil until);

  // Hands the output what fits and reports what has sounded: the timer's handler.
  void feed();
  // Lets a little time pass for the output (or, without one, on the clock) between feeds.
  void pause();

  // Said in the status line while this player waits for another to let go of the output.
  void setPracticeName(const QString& name) { practiceName_ = name; }
  const QString& practiceName() const { return practiceName_; }

  static constexpr int FeedIntervalMs = 5;

Q_SIGNALS:
  // The last tone of character `id` reached the converter at clock tick `tick`. Without an
  // output, when it would have. Not for characters without a tone, nor for one the output
  // failed on.
  void toneEnded(int id, std::uint32_t tick);
  // Character `id` is done with: the next one follows now.
  void finished(int id);

private:
  struct Item {
    int id;
    std::vector<std::int16_t> samples;
    std::size_t audibleEnd; // samples
    PlayUntil until = PlayUntil::NextCharacterDue;
  };
  void startNext();
  int queueRendered(std::string_view text, const std::function<std::vector<std::int16_t>(char)>& render);
  int queueItems(std::vector<Item> items);

  TfrmSoundUnit& sound_;
  QTimer timer_;
  std::deque<Item> queued_;
  std::optional<Item> current_;
  std::optional<CharacterFeed> feed_; // none: the character is timed as if heard
  DrainingDevice* device_ = nullptr;
  bool toneReported_ = false;
  std::uint32_t startTick_ = 0; // when the current character began, without an output
  std::optional<std::uint32_t> silentStart_; // when the next one begins, timed without an output
  int nextId_ = 1;
  QString practiceName_ = QStringLiteral("another practice");
  // The last character done with and whether it sounded; its tone end, when reported.
  std::optional<std::pair<int, bool>> lastDone_;
  std::optional<std::pair<int, std::uint32_t>> lastToneEnd_;
};

} // namespace lerno
