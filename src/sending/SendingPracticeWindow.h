#pragma once
// Practice > "Sending Practice…": the learner keys with the keyboard or a key or paddle
// adapter that presents itself as one, hears the sidetone, and sees what was decoded and,
// after each word, how it compares with the word to send and with ideal timing.
#include "material/Callsigns.h"
#include "sending/DirectKeys.h"
#include "platform/Random.h"
#include "sending/HeldKeys.h"
#include "sending/KeyBindings.h"
#include "sending/KeyingDecoder.h"
#include "sending/KeyingOutput.h"
#include "sending/SendingFeedback.h"
#include "timing/SpeedCalc.h"

#include <QDialog>
#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace lerno {

class KeyingArea;
class KeyThread;
class KeyingPicture;
class NonBlockingPlayer;

// What the window hands to the learning record.
class SendingLog {
public:
  virtual ~SendingLog() = default;
  // A word was keyed in `mode` and judged.
  virtual void wordSent(const WordFeedback& feedback, KeyerMode mode) = 0;
  // The window was closed: the session ends.
  virtual void practiceEnded() = 0;
};

enum class SendingTargetKind { WeakCharacters, Words, Callsigns, QsoPhrases, TypedText };

class SendingPracticeWindow : public QDialog {
  Q_OBJECT

public:
  SendingPracticeWindow(const QString& settingsPath, QWidget* parent = nullptr);
  ~SendingPracticeWindow() override;

  // The keyer and sidetone the window keys while it is open: taken as it opens, handed back
  // as it closes (and by a window destroyed open, when the output may be gone already).
  std::function<KeyingOutput&()> startKeying;
  std::function<void()> stopKeying;

  // The speed the keyer starts from each time the window opens, in words per minute.
  std::function<int()> characterSpeed = [] { return 12; };
  // Groups of the learner's weak characters; none when nothing is recorded yet.
  std::function<std::optional<QString>()> weakCharacters = [] { return std::optional<QString>(); };
  // How often each character should come up in callsigns: the learner's weak ones more often.
  std::function<CharacterWeights()> weakWeights = [] { return EvenCharacterWeights(); };
  DrawSource draw = RandomDraw;
  // For "Listen": a player on the sound engine's output, and the samples of a dot-dash
  // pattern at `lengths`. None: Listen plays nothing.
  std::function<std::unique_ptr<NonBlockingPlayer>()> makePlayer;
  std::function<std::vector<std::int16_t>(std::string_view pattern, const SpeedResult& lengths)> renderPattern;
  // The band's own sounds (the learner's noise and other station) come in while Listen plays,
  // as under a practice item: true as it starts, false once the target has played or the
  // window closes. None: Listen plays without them.
  std::function<void(bool on)> bandWhileListening;
  // Where each word goes once judged; none: nowhere.
  std::unique_ptr<SendingLog> log;

  // The decoding timer's handler: closes characters and words as the silence after them grows.
  void decodeTick();
  static constexpr int DecodeIntervalMs = 10;
  // Whether the decoding timer runs: while a character or word is open.
  bool decoding() const { return decodeTimer_.isActive(); }
  // The player of the target heard with Listen, while the window is open.
  NonBlockingPlayer* player() { return player_.get(); }

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  // Whether the key keys: then nothing else sees it.
  bool guardedKey(const KeyStroke& stroke, bool autoRepeat, bool down);
  void releaseAll();
  // What the key thread keys with: the bindings, mode and swap of now.
  void setUpDirectKeys();
  void keyed(const ToneEdge& edge);
  // No key down and every word closed.
  bool decoderIdle() const;
  // A new decoder, its first guess of the dit `ditLength` samples, the words of the old one judged.
  void restartDecoder(double ditLength);
  std::int64_t outputNow() const;
  void judge(const DecodedWord& word);
  void newTarget();
  // Plays the target at the keyer's speed, from its start.
  void listen();
  void setListening(bool on);
  void setTargetText(const QString& text);
  // The status line.
  void say(const QString& text);
  void keyerChanged();
  void settingsChanged();
  void editKeys();
  void describeKeys();
  int keyerWpm() const;
  KeyerMode mode() const;

  KeyingOutput* output_ = nullptr; // while open
  QString settingsPath_;
  SendingSettings settings_;
  KeyingDecoder decoder_;
  QString decodedBefore_; // what earlier decoders read
  SendingTarget target_;
  QString judgedHtml_;          // the words of the target judged so far, marked
  bool freshTarget_ = true;     // the next word judged starts a new line of marks and a new attempt
  std::vector<KeyedSpan> attemptSpans_; // of the words of the attempt judged so far
  QStringList unreadable_;      // settings that could not be read, named until the first word
  std::deque<QString> pending_; // material drawn and not yet sent
  SendingTargetKind pendingKind_ = SendingTargetKind::Words;
  HeldKeys held_;
  std::unique_ptr<DirectKeys> direct_;     // while open
  std::unique_ptr<KeyThread> keyThread_;   // while open, where keys can be read straight
  std::int64_t lastEdgeAt_ = 0;      // samples of the output's clock
  std::uint32_t lastEdgeTick_ = 0;   // the clock's tick when that edge came
  bool keyIsDown_ = false;
  bool saveFailureShown_ = false;
  QTimer decodeTimer_;
  std::unique_ptr<NonBlockingPlayer> player_; // from the first Listen until the window closes
  bool listening_ = false;                    // Listen's target is playing

  KeyingArea* key_;
  QComboBox* modeBox_;
  QCheckBox* swap_;
  QSpinBox* speed_;
  QCheckBox* conditions_;
  QPushButton* keys_;
  QComboBox* targetKind_;
  QLineEdit* targetText_;
  QPushButton* next_;
  QPushButton* listen_;
  QLabel* judged_;
  QPlainTextEdit* decoded_;
  QPlainTextEdit* timing_;
  QLabel* rating_;
  KeyingPicture* picture_;
  QLabel* status_;
};

} // namespace lerno
