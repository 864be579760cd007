#include "export/TextExport.h"

#include "export/AudioFile.h"
#include "platform/Convert.h"
#include "timing/SpeedCalc.h"

namespace lerno {

TextRenderer::TextRenderer(const ExportSettings& settings, Sink sink)
    : sink_(std::move(sink)), answerMode_(settings.answerMode), waveTable_(WaveTableSize),
      buffer_(SampleBufferSize), mixer_(settings.conditions, settings.pitchHz) {
  SpeedInput speeds;
  speeds.charSpeedText = settings.charSpeedText;
  speeds.overallSpeedText = settings.overallSpeedText;
  const SpeedResult lengths = CalculateSpeed(speeds);
  MakeWaveTable(std::span<std::int16_t, WaveTableSize>(waveTable_.data(), WaveTableSize), settings.harmonics,
                settings.squareWave);
  state_.DitLen = lengths.ditLen;
  state_.DahLen = lengths.dahLen;
  state_.CharGapLen = lengths.charGapLen;
  state_.WordGapLen = lengths.wordGapLen;
  state_.Frequency = settings.pitchHz;
  state_.RiseFallText = settings.riseFallText;
  state_.WaveTable = waveTable_.data();
  // A bad rise/fall text fails here, before any file is made.
  int position = 0;
  AddTone(buffer_, position, 1, state_);
}

void TextRenderer::play(char byte) {
  const int bytes = RenderChar(buffer_, static_cast<unsigned char>(UpCase(byte)), state_);
  const std::span<std::int16_t> samples(buffer_.data(), static_cast<std::size_t>(bytes / 2));
  mixer_.process(samples);
  sink_(samples);
}

void TextRenderer::silence(int samples) {
  std::fill(buffer_.begin(), buffer_.end(), std::int16_t{0});
  while (samples > 0) {
    const int n = std::min(samples, static_cast<int>(buffer_.size()));
    const std::span<std::int16_t> block(buffer_.data(), static_cast<std::size_t>(n));
    mixer_.process(block);
    sink_(block);
    std::fill(block.begin(), block.end(), std::int16_t{0});
    samples -= n;
  }
}

void TextRenderer::endGroup() {
  if (group_.empty())
    return;
  silence(AnswerPause);
  for (char byte : group_)
    play(byte);
  group_.clear();
}

void TextRenderer::feed(std::string_view text) {
  for (char byte : text) {
    const bool lineBreak = byte == '\n';
    const bool space = byte == ' ' || lineBreak || byte == '\t';
    if (answerMode_ && space)
      endGroup();
    if (byte == '\r')
      continue;
    play(lineBreak || byte == '\t' ? ' ' : byte);
    // A group is the characters between spaces; a run too long to be one is sent only once.
    if (answerMode_ && !space) {
      if (group_.size() < 64)
        group_.push_back(byte);
      else
        group_.clear();
    }
  }
}

void TextRenderer::finish() {
  if (answerMode_)
    endGroup();
}

ExportOutcome ExportText(std::istream& text, std::uint64_t totalBytes, const QString& path,
                         const ExportSettings& settings, const ExportProgress& progress) {
  const auto type = AudioFileTypeFor(path);
  if (!type)
    return {ExportOutcome::Failed,
            QStringLiteral("\"%1\" is not a %2 file").arg(path, SupportedAudioFiles())};
  AudioFileWriter file;
  QString error;
  TextRenderer renderer(settings, [&](std::span<const std::int16_t> samples) {
    if (error.isEmpty())
      error = file.write(samples);
  });
  error = file.open(path, *type);
  if (!error.isEmpty())
    return {ExportOutcome::Failed, error};

  constexpr std::size_t Chunk = 256; // bytes of text between progress reports
  char chunk[Chunk];
  std::uint64_t done = 0;
  while (error.isEmpty() && text) {
    text.read(chunk, Chunk);
    const auto got = static_cast<std::size_t>(text.gcount());
    renderer.feed({chunk, got});
    done += got;
    if (progress && !progress(totalBytes ? static_cast<double>(done) / static_cast<double>(totalBytes) : 0.0))
      return {ExportOutcome::Cancelled, {}};
  }
  if (text.bad())
    error = QStringLiteral("Unable to read the text");
  if (error.isEmpty())
    renderer.finish();
  if (error.isEmpty())
    error = file.finish();
  if (!error.isEmpty())
    return {ExportOutcome::Failed, error};
  return {};
}

} // namespace lerno
