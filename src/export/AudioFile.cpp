#include "export/AudioFile.h"

#include "sound/AudioFormat.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <lame/lame.h>
#include <sndfile.h>
#include <vector>

namespace lerno {

// Turns samples into the bytes of one file type, writing them to an open file.
class AudioFileWriter::Encoder {
public:
  virtual ~Encoder() = default;
  // Empty on success, otherwise the reason.
  virtual QString write(std::span<const std::int16_t> samples) = 0;
  virtual QString finish() = 0;
};

namespace {

// The system's reason for a failed write or close. For a full disk Qt says "Unknown error" and
// libsndfile "Unspecified internal error"; errno still says what happened.
QString systemReason(int error, const QString& fallback) {
  return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : fallback;
}

// Writes all of `bytes`; otherwise the system's reason.
QString WriteBytes(QSaveFile& file, const char* bytes, qint64 count) {
  errno = 0;
  if (file.write(bytes, count) != count)
    return systemReason(errno, file.errorString());
  return {};
}

// Morse is a single tone: a low constant bit rate loses nothing a learner hears and keeps
// books small.
constexpr int Mp3Kbps = 16;
constexpr int Mp3Quality = 7;      // LAME's 0 (best, slowest) to 9; 7 is its fast setting
constexpr double OggQuality = 0.1; // libsndfile's compression level 0.9

class SndfileEncoder final : public AudioFileWriter::Encoder {
public:
  // `sound_` stays null when the format was refused; see error().
  SndfileEncoder(int descriptor, AudioFileType type) {
    SF_INFO info{};
    info.samplerate = SampleRate;
    info.channels = 1;
    info.format = type == AudioFileType::Flac ? SF_FORMAT_FLAC | SF_FORMAT_PCM_16 : SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    // libsndfile writes through the temporary file's descriptor; the save file renames it.
    sound_ = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
    if (sound_ && type == AudioFileType::Ogg) {
      double level = 1.0 - OggQuality;
      sf_command(sound_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
  }
  ~SndfileEncoder() override {
    if (sound_)
      sf_close(sound_);
  }
  QString error() const { return sound_ ? QString() : QString::fromLocal8Bit(sf_strerror(nullptr)); }
  QString write(std::span<const std::int16_t> samples) override {
    const auto count = static_cast<sf_count_t>(samples.size());
    errno = 0;
    if (sf_write_short(sound_, samples.data(), count) != count)
      return systemReason(errno, QString::fromLocal8Bit(sf_strerror(sound_)));
    return {};
  }
  QString finish() override {
    errno = 0;
    const int closed = sf_close(sound_);
    sound_ = nullptr;
    return closed == 0 ? QString() : systemReason(errno, QString::fromLocal8Bit(sf_error_number(closed)));
  }

private:
  SNDFILE* sound_ = nullptr;
};

// PCM WAV, written here rather than by libsndfile so that a file past 4 GiB becomes RF64
// instead of a WAV whose sizes have wrapped. The header keeps room for RF64's 64-bit sizes
// in a JUNK chunk, which readers of plain WAV skip.
class WavEncoder final : public AudioFileWriter::Encoder {
public:
  WavEncoder(QSaveFile& file, std::uint64_t limit) : file_(file), limit_(limit) {}
  QString start() { return writeHeader(); }
  QString write(std::span<const std::int16_t> samples) override {
    std::vector<char> bytes(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
      qToLittleEndian(samples[i], bytes.data() + 2 * i);
    dataBytes_ += bytes.size();
    return WriteBytes(file_, bytes.data(), static_cast<qint64>(bytes.size()));
  }
  QString finish() override {
    if (!file_.seek(0))
      return file_.errorString();
    return writeHeader();
  }

private:
  static constexpr std::uint32_t HeaderBytes = 80;
  QString writeHeader() {
    const std::uint64_t riffBytes = HeaderBytes - 8 + dataBytes_;
    const bool rf64 = riffBytes > limit_;
    QByteArray h;
    const auto tag = [&](const char* four) { h.append(four, 4); };
    const auto put = [&](auto value) {
      char bytes[sizeof value];
      qToLittleEndian(value, bytes);
      h.append(bytes, sizeof value);
    };
    const auto u16 = [&](std::uint16_t v) { put(v); };
    const auto u32 = [&](std::uint32_t v) { put(v); };
    const auto u64 = [&](std::uint64_t v) { put(v); };
    constexpr std::uint32_t Wrapped = 0xFFFFFFFF; // "see the ds64 chunk"
    tag(rf64 ? "RF64" : "RIFF");
    u32(rf64 ? Wrapped : static_cast<std::uint32_t>(riffBytes));
    tag("WAVE");
    tag(rf64 ? "ds64" : "JUNK");
    u32(28);
    u64(rf64 ? riffBytes : 0);
    u64(rf64 ? dataBytes_ : 0);
    u64(rf64 ? dataBytes_ / 2 : 0); // samples
    u32(0);                         // no table
    tag("fmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(SampleRate);
    u32(2 * SampleRate); // bytes per second
    u16(2);              // bytes per frame
    u16(16);             // bits per sample
    tag("data");
    u32(rf64 ? Wrapped : static_cast<std::uint32_t>(dataBytes_));
    return WriteBytes(file_, h.constData(), h.size());
  }

  QSaveFile& file_;
  std::uint64_t limit_;
  std::uint64_t dataBytes_ = 0;
};

class Mp3Encoder final : public AudioFileWriter::Encoder {
public:
  explicit Mp3Encoder(QSaveFile& file) : file_(file), lame_(lame_init()) {
    lame_set_in_samplerate(lame_, SampleRate);
    lame_set_out_samplerate(lame_, SampleRate);
    lame_set_num_channels(lame_, 1);
    lame_set_mode(lame_, MONO);
    lame_set_VBR(lame_, vbr_off);
    lame_set_brate(lame_, Mp3Kbps);
    lame_set_quality(lame_, Mp3Quality);
    ready_ = lame_init_params(lame_) >= 0;
  }
  ~Mp3Encoder() override { lame_close(lame_); }
  QString error() const {
    return ready_ ? QString() : QStringLiteral("the MP3 encoder refused its settings");
  }
  QString write(std::span<const std::int16_t> samples) override {
    constexpr std::size_t Piece = 8192;
    while (!samples.empty()) {
      const std::size_t n = std::min(Piece, samples.size());
      // LAME's own bound for the encoded size of n samples.
      bytes_.resize(n * 5 / 4 + 7200);
      const int encoded = lame_encode_buffer(lame_, samples.data(), nullptr, static_cast<int>(n),
                                             bytes_.data(), static_cast<int>(bytes_.size()));
      if (const QString failed = store(encoded); !failed.isEmpty())
        return failed;
      samples = samples.subspan(n);
    }
    return {};
  }
  QString finish() override {
    bytes_.resize(7200);
    return store(lame_encode_flush(lame_, bytes_.data(), static_cast<int>(bytes_.size())));
  }

private:
  QString store(int encoded) {
    if (encoded < 0)
      return QStringLiteral("the MP3 encoder failed (%1)").arg(encoded);
    return WriteBytes(file_, reinterpret_cast<const char*>(bytes_.data()), encoded);
  }

  QSaveFile& file_;
  lame_t lame_;
  bool ready_ = false;
  std::vector<unsigned char> bytes_;
};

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

QString AudioFileWriter::failure(const char* action, const QString& reason) {
  discard();
  return QStringLiteral("Unable to %1 file \"%2\": %3").arg(QLatin1String(action), path_, reason);
}

QString AudioFileWriter::open(const QString& path, AudioFileType type) {
  discard();
  path_ = path;
  file_ = std::make_unique<QSaveFile>(path);
  if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
    return failure("create", file_->errorString());
  QString refused;
  if (type == AudioFileType::Wav) {
    auto wav = std::make_unique<WavEncoder>(*file_, wavLimit_);
    refused = wav->start();
    encoder_ = std::move(wav);
  } else if (type == AudioFileType::Mp3) {
    auto mp3 = std::make_unique<Mp3Encoder>(*file_);
    refused = mp3->error();
    encoder_ = std::move(mp3);
  } else {
    auto sound = std::make_unique<SndfileEncoder>(static_cast<int>(file_->handle()), type);
    refused = sound->error();
    encoder_ = std::move(sound);
  }
  if (!refused.isEmpty())
    return failure("create", refused);
  return {};
}

QString AudioFileWriter::write(std::span<const std::int16_t> samples) {
  const QString failed = encoder_->write(samples);
  return failed.isEmpty() ? failed : failure("write", failed);
}

QString AudioFileWriter::finish() {
  QString failed = encoder_->finish();
  encoder_.reset();
  errno = 0;
  if (failed.isEmpty() && !file_->commit())
    failed = systemReason(errno, file_->errorString());
  if (!failed.isEmpty())
    return failure("write", failed);
  file_.reset();
  return {};
}

void AudioFileWriter::discard() {
  encoder_.reset();
  if (file_) {
    file_->cancelWriting();
    file_.reset(); // the save file removes its temporary file
  }
}

} // namespace lerno
