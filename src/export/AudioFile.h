#pragma once
// Writing 16-bit mono samples at the program's rate to WAV, FLAC, Ogg Vorbis or MP3, chosen
// by the file name's extension: libsndfile for the first three, LAME for MP3 (Debian's
// libsndfile does write MP3, but through it LAME runs at a slow quality setting that cannot be
// changed, three times slower for no difference a learner hears in a single tone). The file
// appears under its name only when finished: a cancelled or failed export leaves nothing.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

class QSaveFile;

namespace lerno {

enum class AudioFileType { Wav, Flac, Ogg, Mp3 };

// By extension, in any letter case; none for anything else.
std::optional<AudioFileType> AudioFileTypeFor(const QString& path);
// "WAV, FLAC, Ogg Vorbis or MP3 (.wav, .flac, .ogg, .mp3)": for messages.
QString SupportedAudioFiles();

class AudioFileWriter {
public:
  AudioFileWriter();
  ~AudioFileWriter(); // discards an unfinished file
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  // An empty string on success, otherwise why the file cannot be written.
  QString open(const QString& path, AudioFileType type);
  QString write(std::span<const std::int16_t> samples);
  // Completes the file and gives it its name.
  QString finish();
  // Throws away what was written.
  void discard();
  // The largest RIFF size a WAV is written with; a longer one becomes RF64. Before open().
  void setWavLimit(std::uint64_t bytes) { wavLimit_ = bytes; }

  class Encoder;

private:
  QString failure(const char* action, const QString& reason);

  std::unique_ptr<QSaveFile> file_;
  std::unique_ptr<Encoder> encoder_;
  QString path_;
  std::uint64_t wavLimit_ = 0xFFFFFFFF; // bytes: what a 32-bit RIFF size holds
};

} // namespace lerno
