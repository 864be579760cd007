#pragma once
// The sound engine: a never-shown window that owns the wave table, the sample buffer and
// the audio output, and plays one character at a time.
#include "sound/AudioBackend.h"
#include "sound/OutputRecovery.h"
#include "timing/SpeedCalc.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace lerno {
class NonBlockingPlayer;
class Sidetone;
} // namespace lerno

// The sample format handed to the output.
struct TWaveFormat {
  std::uint16_t FormatTag = 0;      // 1: PCM
  std::uint16_t Channels = 0;
  std::uint32_t SamplesPerSec = 0;
  std::uint32_t AvgBytesPerSec = 0;
  std::uint16_t BlockAlign = 0;
  std::uint16_t BitsPerSample = 0;
  std::uint16_t ExtraSize = 0;
};

// The one character handed to the output: where its samples are and how many bytes.
struct TWaveHeader {
  const std::int16_t* Data = nullptr;
  std::int32_t BufferLength = 0; // bytes
  std::int32_t Loops = 0;
};

class TfrmSoundUnit : public QWidget {
  Q_OBJECT

public:
  TfrmSoundUnit();
  ~TfrmSoundUnit() override;

  void FormCreate();
  void FormDestroy();
  // Renders the character and returns once it has sounded (see PlayUntil). It goes through
  // the engine's own non-blocking player and waits for it; while another practice's player
  // holds the output, that one's item is played to its end first, with the message loop
  // stepping, and the status line says so.
  void PlayChar(char ch, lerno::PlayUntil until = lerno::PlayUntil::NextCharacterDue);
  // The clock's tick at which the last tone of the character last played reached the
  // converter, by the output's own clock: when the learner heard it end. Empty when that
  // character made no sound (no tone, no output, a failure).
  std::optional<std::uint32_t> toneEndTick() const { return toneEndTick_; }
  // How long the character last played would have sounded, when it could not because the
  // output went away and is being opened again (0 otherwise): a text run waits that long,
  // so that it goes on at its pace and the rest sounds once the output is back.
  std::uint32_t unheardMs() const { return unheardMs_; }
  // `ms` of silence after what is queued, so that a wait is part of the sound, sample for
  // sample. Played in pieces with the window answering between them; `ended` cuts it short.
  // Without an output it is only a wait.
  void PlaySilence(std::uint32_t ms, const std::function<bool()>& ended);
  // Three silent '(' characters: a timing aid.
  void PlayNote();
  // Rebuilds the wave table from the main window's harmonics and square-wave boxes.
  void MakeWaveTable();
  // Lets the output rest once nothing has played for a few seconds (the rest timer's
  // handler); the next character starts it again.
  void restOutput();
  // Wakes a resting output when something now sounds through it between characters.
  void outputSoundChanged();
  // Something is being practised (`what`: "drill", "text run", a practice window's name):
  // the band's noise and other station sound, fading in, until every practice started has
  // stopped again; then they fade out and the idle output may rest. Starting a practice
  // twice needs two stops.
  void practiceStarted(const QString& what);
  void practiceStopped(const QString& what);
  bool practising() const { return !practices_.empty(); }
  // Whether the output may rest when no character plays: nothing else sounds through it.
  bool outputMayRest() const;
  static constexpr int RestAfterMs = 3000;
  bool restPending() const { return restTimer_.isActive(); }
  // Sending practice: the sidetone takes the current pitch, rise/fall time and wave, the output
  // keeps running with small blocks so that a key sounds at once, and the tone's edges reach
  // onKeyed every few milliseconds. Ticking "Conditions on sidetone" also lets the band's
  // noise sound, as in any practice. stopKeying lets the output rest again.
  lerno::Sidetone& startKeying();
  void stopKeying();
  bool keying() const { return edgeTimer_.isActive(); }
  // The keying timer's handler: follows the tone settings, keys silently when there is no
  // output, and hands the sidetone's edges to onKeyed.
  void keyingTick();
  static constexpr int EdgeDeliveryMs = 5;
  // The samples of `ch` at the current settings, rendered aside (the engine's buffer and
  // output are left alone).
  std::vector<std::int16_t> renderSamples(char ch) const;
  // The same with the element and gap lengths of `lengths` instead of the engine's.
  std::vector<std::int16_t> renderSamples(char ch, const lerno::SpeedResult& lengths) const;
  // A dot-dash pattern the table lacks (see RenderPattern), so.
  std::vector<std::int16_t> renderPattern(std::string_view pattern, const lerno::SpeedResult& lengths) const;
  // A plain tone of `ms` at the current pitch and tone shape, not a Morse character.
  std::vector<std::int16_t> renderBeep(std::uint32_t ms) const;

  // Every sound handed to the output goes between these two, by a non-blocking player (the
  // engine's own for PlayChar). The output to play through (opened again when due), marked
  // Playing; none when there is none or something is playing already.
  lerno::AudioBackend* beginPlaying();
  // What was played sounded, or the output stopped answering: said once per outage, then
  // silent running until it is opened again. Returns `sounded`.
  bool endPlaying(bool sounded);
  // One player holds the output at a time, from its first character until its queue is
  // empty: true when `player` holds it now. Another one waits, and the status line says so.
  bool takeOutput(lerno::NonBlockingPlayer& player);
  void releaseOutput(lerno::NonBlockingPlayer& player);
  // The output is being opened again: a character about to start waits for it (at most
  // OpenWaitMs from the asking), so that it is heard whole.
  bool outputComing();
  static constexpr std::uint32_t OpenWaitMs = 1000;
  // Nothing asked to play for this long: the next sound starts a new run, and a lost output
  // is tried at once, whatever the back-off.
  static constexpr std::uint32_t NewRunAfterMs = 2000;

  // Where the output's messages go (a fault, a wait for another practice): the status line
  // of the practice running (the window set routes them to the practice host's notices).
  // Unset: the main window's.
  std::function<void(const QString&)> onNotice;
  // Where news that ends a fault goes ("Sound is back."): that status line only, never a box.
  // Unset: the main window's.
  std::function<void(const QString&)> onNews;

  std::uint32_t Phase = 0;
  std::unique_ptr<std::int16_t[]> WaveTable; // 32768 entries
  std::unique_ptr<TWaveHeader> WaveHeader;
  std::vector<std::int16_t> SampleBuffer;    // grows only for an unusually long character
  std::int32_t BufferSize = 0;               // bytes
  std::unique_ptr<lerno::AudioBackend> WaveOutHandle; // the open output; none when silent
  TWaveFormat WaveFormat;
  std::atomic<bool> Playing{false};
  std::int32_t DitLen = 0;                   // samples
  std::int32_t DahLen = 0;                   // samples
  std::int32_t WordGapLen = 0;               // samples
  std::int32_t CharGapLen = 0;               // samples
  std::int32_t Frequency = 0;                // Hz

  // Which output the next FormCreate opens; tests install a capture. None: the sound card.
  using BackendFactory = std::function<std::unique_ptr<lerno::AudioBackend>()>;
  static void setBackendFactory(BackendFactory factory);

private:
  // The output stopped answering: say so once for this outage and try again later.
  void outputFailed();
  // After a failure, opens the output again when the back-off allows, without waiting for
  // it: the window looks again later. `forSound`: something is about to play.
  void reopenWhenDue(bool forSound);

  // The output is back: the sidetone and the band's noise sound through it again.
  void outputReopened();
  // Plays another player's queue to its end, with the message loop stepping.
  void waitForOutput();
  void notice(const QString& text);

  // An output that failed stays allocated, closed, until it is opened again or the engine goes.
  std::unique_ptr<lerno::AudioBackend> failedOutput_;
  bool opening_ = false; // failedOutput_ is being opened: it answers later
  QElapsedTimer openAsked_;        // real time: the library answers in it
  std::uint32_t lastAskedAt_ = 0;  // clock tick: when something last asked to play
  bool openingAtStart_ = false;
  lerno::ReopenBackoff reopen_;
  std::unique_ptr<lerno::NonBlockingPlayer> player_; // PlayChar's and PlaySilence's
  lerno::NonBlockingPlayer* holder_ = nullptr;       // the player that has the output
  lerno::NonBlockingPlayer* waiterNoted_ = nullptr;  // the last one told to wait
  std::optional<std::uint32_t> toneEndTick_;
  std::uint32_t unheardMs_ = 0; // milliseconds
  std::map<QString, int> practices_; // what is being practised, and how many times
  QTimer restTimer_;
  QTimer edgeTimer_; // hands the sidetone's edges to the sending window
  // What the sidetone was last given.
  struct SidetoneTone {
    std::int32_t frequency;
    int riseFallMs;
    std::uint64_t waveTable;
    bool operator==(const SidetoneTone&) const = default;
  };
  void followToneSettings();
  void keySilently();
  std::uint32_t silentKeyingAt_ = 0; // clock tick up to which the silent keying has run
  std::optional<SidetoneTone> sidetoneTone_;
  std::uint64_t waveTableVersion_ = 0;
};
