#pragma once
// A text to an audio file: each byte rendered as the text sender plays it, through the band
// conditions, streamed to the file in small pieces, so memory stays the same for a page or
// a whole book.
#include "conditions/ConditionsMixer.h"
#include "sound/ToneSynth.h"
#include "timing/ListeningSettings.h"

#include <QString>
#include <functional>
#include <istream>

namespace lerno {

// How a line end sounds in an export.
enum class LineBreaks {
  Space, // a word space: a book reads on
  Pause, // the text sender's wait at a line feed
};

struct ExportSettings {
  ListeningSettings listening;
  // Each group (the characters between spaces and line ends) is sent again after a pause.
  bool answerMode = false;
  LineBreaks lineBreaks = LineBreaks::Space;
};

// Silence between a group and its repeat in answer mode.
constexpr int AnswerPause = 2 * 12000; // samples
// A longer run of characters is no group to answer: it is sent once.
constexpr std::size_t MaxAnswerGroup = 64; // characters

// Renders text bytes to samples, one character at a time, as the text sender plays them:
// lower case as upper case, bytes the code table lacks (a tab among them) as nothing. A line
// ends at CR LF, LF or a lone CR. Keeps the lengths and the wave table of its settings.
class TextRenderer {
public:
  using Sink = std::function<void(std::span<const std::int16_t>)>;
  // Throws an AppError for speed or rise/fall texts the engine cannot use.
  TextRenderer(const ExportSettings& settings, Sink sink);
  void feed(std::string_view text);
  // Sends what answer mode still holds back.
  void finish();
  // Silence through the band conditions: the noise runs on.
  void silence(int samples);

private:
  // False when the byte sounds nothing.
  bool play(char byte);
  void lineEnd();
  void addToGroup(char byte);
  void endGroup();

  Sink sink_;
  bool answerMode_;
  LineBreaks lineBreaks_;
  int lineFeedWait_; // samples
  bool afterCarriageReturn_ = false;
  bool groupTooLong_ = false;
  std::vector<std::int16_t> waveTable_;
  SynthState state_;
  std::vector<std::int16_t> buffer_;
  ConditionsMixer mixer_;
  std::string group_;
};

// Items of practice material as an export reads them: one a line, so that a line end parts
// them; characters beyond ASCII are left out.
std::string MaterialText(const std::vector<QString>& items);

// Progress: bytes of the input read, of `total` (0 when unknown); returning false cancels.
using ExportProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

struct ExportOutcome {
  enum Status { Done, Cancelled, Failed } status = Done;
  QString message; // why it failed
};

// Reads `text` to its end (`totalBytes` of it, or unknown when 0) and writes `path`, its
// type by extension. Throws an AppError for bad speed or tone settings.
ExportOutcome ExportText(std::istream& text, std::uint64_t totalBytes, const QString& path,
                         const ExportSettings& settings, const ExportProgress& progress = {});

} // namespace lerno
