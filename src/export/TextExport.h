#pragma once
// A text to an audio file: each byte rendered as the text sender plays it, through the band
// conditions, streamed to the file in small pieces, so memory stays the same for a page or
// a whole book.
#include "conditions/ConditionsMixer.h"
#include "sound/ToneSynth.h"

#include <QString>
#include <functional>
#include <istream>

namespace lerno {

struct ExportSettings {
  QString charSpeedText = QStringLiteral("12");    // words per minute, as the speed boxes hold it
  QString overallSpeedText = QStringLiteral("12"); // words per minute
  int pitchHz = 800;
  QString riseFallText = QStringLiteral("5"); // milliseconds
  int harmonics = 1;
  bool squareWave = false;
  ConditionSettings conditions;
  // Each group (the characters between spaces) is sent again after a pause.
  bool answerMode = false;
};

// Silence between a group and its repeat in answer mode.
constexpr int AnswerPause = 2 * 12000; // samples

// Renders text bytes to samples, one character at a time, keeping the lengths and the wave
// table of its settings. Line breaks sound as word spaces; carriage returns nothing.
class TextRenderer {
public:
  using Sink = std::function<void(std::span<const std::int16_t>)>;
  TextRenderer(const ExportSettings& settings, Sink sink);
  void feed(std::string_view text);
  // Sends what answer mode still holds back.
  void finish();

private:
  void play(char byte);
  void silence(int samples);
  void endGroup();

  Sink sink_;
  bool answerMode_;
  std::vector<std::int16_t> waveTable_;
  SynthState state_;
  std::vector<std::int16_t> buffer_;
  ConditionsMixer mixer_;
  std::string group_;
};

// Progress as a fraction of the input read; returning false cancels.
using ExportProgress = std::function<bool(double fraction)>;

struct ExportOutcome {
  enum Status { Done, Cancelled, Failed } status = Done;
  QString message; // why it failed
};

// Reads `text` to its end (`totalBytes` of it, or unknown when 0) and writes `path`, its
// type by extension. Throws an AppError for bad speed or tone settings.
ExportOutcome ExportText(std::istream& text, std::uint64_t totalBytes, const QString& path,
                         const ExportSettings& settings, const ExportProgress& progress = {});

} // namespace lerno
