/*
 * Turns text bytes into audio as the text sender plays them. TextRenderer renders each character
 * with the synth engine into one reused buffer, passes the samples through the band-conditions
 * mixer, and hands them to a sink. ExportText points that sink at an AudioFileWriter, reads the
 * input in 256-byte chunks, and reports progress after each chunk. In answer mode the renderer
 * holds back each group of characters and plays it again after a pause at the next space or line
 * end; finish() releases the last group.
 */
#include "export/TextExport.h"

#include "export/AudioFile.h"
#include "platform/Convert.h"
#include "sound/AudioFormat.h"
#include "timing/SpeedCalc.h"

namespace lerno {

// state_ keeps a pointer into waveTable_, so that vector must never be resized after this
// constructor.
TextRenderer::TextRenderer(const ExportSettings& settings, Sink sink)
    : sink_(std::move(sink)), answerMode_(settings.answerMode), lineBreaks_(settings.lineBreaks),
      waveTable_(WaveTableSize), buffer_(SampleBufferSize),
      mixer_(settings.listening.conditions, settings.listening.pitchHz) {
  const ListeningSettings& listening = settings.listening;
  const SpeedResult lengths = SpeedsOf(listening);
  MakeWaveTable(std::span<std::int16_t, WaveTableSize>(waveTable_.data(), WaveTableSize), listening.harmonics,
                listening.squareWave);
  SetLengths(state_, lengths);
  state_.Frequency = listening.pitchHz;
  state_.RiseFallText = listening.riseFallText;
  state_.WaveTable = waveTable_.data();
  // Converts milliseconds to samples using whole samples per millisecond; for example, a 300 ms
  // wait at 12 samples per millisecond is 3600 samples.
  lineFeedWait_ = static_cast<int>(LineFeedWaitMs(lengths.charGap)) * (SampleRate / 1000);
  // A bad rise/fall text fails here, before any file is made.
  int position = 0;
  // A one-sample trial tone into a throwaway position. It makes a bad rise/fall text fail now.
  AddTone(buffer_, position, 1, state_);
}

bool TextRenderer::play(char byte) {
  // RenderChar reports bytes, and each sample takes two of them. A byte with no code gives 0, so
  // an empty span still goes through the mixer and the sink.
  const int bytes = RenderChar(buffer_, static_cast<unsigned char>(UpCase(byte)), state_);
  const std::span<std::int16_t> samples(buffer_.data(), static_cast<std::size_t>(bytes / 2));
  mixer_.process(samples);
  sink_(samples);
  return bytes > 0;
}

// The mixer writes noise into the block in place, so the block is zeroed again after each pass. A
// long silence goes out in pieces no larger than the buffer.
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

void TextRenderer::lineEnd() {
  if (lineBreaks_ == LineBreaks::Pause)
    silence(lineFeedWait_);
  else
    play(' ');
}

void TextRenderer::addToGroup(char byte) {
  // Only sounding characters arrive here. On the 65th character of a run the group is dropped and
  // marked too long, so that run is played once and never replayed.
  if (!answerMode_ || groupTooLong_)
    return;
  if (group_.size() < MaxAnswerGroup) {
    group_.push_back(byte);
    return;
  }
  group_.clear();
  groupTooLong_ = true;
}

void TextRenderer::endGroup() {
  // Cleared even for an empty group, so the next group starts afresh. The replay calls play()
  // directly and not addToGroup, so it cannot feed itself.
  groupTooLong_ = false;
  if (group_.empty())
    return;
  silence(AnswerPause);
  for (char byte : group_)
    play(byte);
  group_.clear();
}

void TextRenderer::feed(std::string_view text) {
  for (char byte : text) {
    // CR LF is one line end, which the CR has already made.
    const bool endedByReturn = byte == '\n' && afterCarriageReturn_;
    afterCarriageReturn_ = byte == '\r';
    if (endedByReturn)
      continue;
    if (byte == '\r' || byte == '\n') {
      endGroup();
      lineEnd();
    } else if (byte == ' ') {
      endGroup();
      play(byte);
    } else if (play(byte)) {
      addToGroup(byte);
    }
  }
}

void TextRenderer::finish() {
  endGroup();
}

// A newline follows every item, the last included. {"DL1ABC", "É1"} becomes "DL1ABC\n1\n".
std::string MaterialText(const std::vector<QString>& items) {
  std::string text;
  for (const QString& item : items) {
    for (const QChar c : item)
      if (c.unicode() < 128)
        text.push_back(static_cast<char>(c.unicode()));
    text.push_back('\n');
  }
  return text;
}

ExportOutcome ExportText(std::istream& text, std::uint64_t totalBytes, const QString& path,
                         const ExportSettings& settings, const ExportProgress& progress) {
  // The extension is checked before anything is opened, so a bad name creates no file.
  const auto type = AudioFileTypeFor(path);
  if (!type)
    return {ExportOutcome::Failed,
            QStringLiteral("\"%1\" is not a %2 file").arg(path, SupportedAudioFiles())};
  AudioFileWriter file;
  QString error;
  // The renderer is built before the file is opened, so bad speed or rise/fall settings throw
  // before a file exists. The sink keeps the first write error and drops all later samples.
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
    // A short final read sets eof and fail, yet gcount() still gives the bytes that were read, so
    // the tail of the text is rendered.
    text.read(chunk, Chunk);
    const auto got = static_cast<std::size_t>(text.gcount());
    renderer.feed({chunk, got});
    done += got;
    // Cancelling returns at once, without finish() on the renderer or the file.
    if (progress && !progress(done, totalBytes))
      return {ExportOutcome::Cancelled, {}};
  }
  // Reaching the end sets eof and fail, but never bad, so only a real read failure is reported.
  if (text.bad())
    error = QStringLiteral("Unable to read the text");
  if (error.isEmpty())
    renderer.finish();
  if (error.isEmpty())
    error = file.finish();
  if (!error.isEmpty())
    return {ExportOutcome::Failed, error};
  // A default ExportOutcome is Done, with an empty message.
  return {};
}

} // namespace lerno
