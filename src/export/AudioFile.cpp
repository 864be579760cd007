#include "export/AudioFile.h"

#include "sound/AudioFormat.h"

#include <QFileInfo>
#include <QSaveFile>
#include <sndfile.h>

namespace lerno {
namespace {

// 0 the highest bit rate, 1 the lowest; at 12000 samples per second near 16 kbit/s.
constexpr double MpegCompressionLevel = 0.85;

SNDFILE* handle(void* sound) {
  return static_cast<SNDFILE*>(sound);
}

int sndfileFormat(AudioFileType type) {
  switch (type) {
  case AudioFileType::Wav:
    return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  case AudioFileType::Flac:
    return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  case AudioFileType::Ogg:
    return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  case AudioFileType::Mp3:
    return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  }
  return 0;
}

// Morse is a single tone: a low constant bit rate loses nothing a learner hears and keeps
// books small (about 16 kbit/s at 12000 samples per second).
void setSpeechQuality(SNDFILE* sound, AudioFileType type) {
  if (type == AudioFileType::Mp3) {
    int mode = SF_BITRATE_MODE_CONSTANT;
    sf_command(sound, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
    double level = MpegCompressionLevel;
    sf_command(sound, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  } else if (type == AudioFileType::Ogg) {
    double level = 0.9;
    sf_command(sound, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  }
}

} // namespace

std::optional<AudioFileType> AudioFileTypeFor(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (suffix == QLatin1String("wav"))
    return AudioFileType::Wav;
  if (suffix == QLatin1String("flac"))
    return AudioFileType::Flac;
  if (suffix == QLatin1String("ogg") || suffix == QLatin1String("oga"))
    return AudioFileType::Ogg;
  if (suffix == QLatin1String("mp3"))
    return AudioFileType::Mp3;
  return std::nullopt;
}

QString SupportedAudioFiles() {
  return QStringLiteral("WAV, FLAC, Ogg Vorbis or MP3 (.wav, .flac, .ogg, .mp3)");
}

AudioFileWriter::AudioFileWriter() = default;

AudioFileWriter::~AudioFileWriter() {
  discard();
}

QString AudioFileWriter::open(const QString& path, AudioFileType type) {
  discard();
  path_ = path;
  file_ = std::make_unique<QSaveFile>(path);
  if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
    const QString reason = file_->errorString();
    file_.reset();
    return QStringLiteral("Unable to create file \"%1\": %2").arg(path, reason);
  }
  SF_INFO info{};
  info.samplerate = SampleRate;
  info.channels = 1;
  info.format = sndfileFormat(type);
  // libsndfile writes through the temporary file's descriptor; the save file renames it.
  sound_ = sf_open_fd(static_cast<int>(file_->handle()), SFM_WRITE, &info, SF_FALSE);
  if (!sound_) {
    const QString reason = QString::fromLocal8Bit(sf_strerror(nullptr));
    discard();
    return QStringLiteral("Unable to create file \"%1\": %2").arg(path, reason);
  }
  setSpeechQuality(handle(sound_), type);
  return {};
}

QString AudioFileWriter::write(std::span<const std::int16_t> samples) {
  const auto count = static_cast<sf_count_t>(samples.size());
  if (sf_write_short(handle(sound_), samples.data(), count) != count)
    return QStringLiteral("Unable to write file \"%1\": %2")
        .arg(path_, QString::fromLocal8Bit(sf_strerror(handle(sound_))));
  return {};
}

QString AudioFileWriter::finish() {
  const int closed = sf_close(handle(sound_));
  sound_ = nullptr;
  if (closed != 0 || !file_->commit()) {
    const QString reason =
        closed != 0 ? QString::fromLocal8Bit(sf_error_number(closed)) : file_->errorString();
    discard();
    return QStringLiteral("Unable to write file \"%1\": %2").arg(path_, reason);
  }
  file_.reset();
  return {};
}

void AudioFileWriter::discard() {
  if (sound_) {
    sf_close(handle(sound_));
    sound_ = nullptr;
  }
  if (file_) {
    file_->cancelWriting();
    file_.reset(); // the save file removes its temporary file
  }
}

} // namespace lerno
