#include "speech/SpeechAudio.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace lerno::speech {
namespace {

constexpr int FrameSamples = 120;          // 10 ms at the program's rate
constexpr double QuietFrame = 0.1;         // of the loudest frame's level
constexpr double Ceiling = 32000;          // a little below full scale
constexpr double Knee = 16000;             // where the peaks start to be brought down
constexpr int Halvings = 40;               // of the range of gains searched

std::uint32_t le32(const QByteArray& b, qsizetype at) {
  return qFromLittleEndian<std::uint32_t>(b.constData() + at);
}
std::uint16_t le16(const QByteArray& b, qsizetype at) {
  return qFromLittleEndian<std::uint16_t>(b.constData() + at);
}

double rmsOfActive(std::span<const double> samples) {
  std::vector<double> frames; // mean squares
  for (std::size_t at = 0; at < samples.size(); at += FrameSamples) {
    const std::size_t end = std::min(samples.size(), at + FrameSamples);
    double sum = 0;
    for (std::size_t i = at; i < end; ++i)
      sum += samples[i] * samples[i];
    frames.push_back(sum / double(end - at));
  }
  if (frames.empty())
    return 0;
  const double loudest = *std::max_element(frames.begin(), frames.end());
  double sum = 0;
  int counted = 0;
  for (const double f : frames)
    if (f > 0 && f >= loudest * QuietFrame * QuietFrame) {
      sum += f;
      ++counted;
    }
  return counted ? std::sqrt(sum / counted) : 0;
}

// Below the knee a sample is kept as it is; above it, it bends smoothly toward the ceiling,
// which it never reaches: no flat tops, and the slope is continuous at the knee.
double softLimit(double v) {
  const double size = std::abs(v);
  if (size <= Knee)
    return v;
  return std::copysign(Knee + (Ceiling - Knee) * std::tanh((size - Knee) / (Ceiling - Knee)), v);
}

std::vector<double> amplified(std::span<const std::int16_t> samples, double gain) {
  std::vector<double> x(samples.size());
  for (std::size_t i = 0; i < x.size(); ++i)
    x[i] = softLimit(gain * samples[i]);
  return x;
}

} // namespace

std::variant<Pcm, QString> decodeWav(const QByteArray& bytes) {
  if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
    return QStringLiteral("the synthesiser's output is not a WAV file");
  Pcm pcm;
  bool format = false;
  for (qsizetype at = 12; at + 8 <= bytes.size();) {
    const QByteArray id = bytes.mid(at, 4);
    const qsizetype size = le32(bytes, at + 4);
    const qsizetype body = at + 8;
    if (id == "fmt ") {
      if (size < 16 || body + 16 > bytes.size())
        break;
      if (le16(bytes, body) != 1 || le16(bytes, body + 2) != 1 || le16(bytes, body + 14) != 16)
        return QStringLiteral("the synthesiser's output is not 16-bit mono PCM");
      pcm.rate = static_cast<int>(le32(bytes, body + 4));
      format = true;
    } else if (id == "data") {
      if (!format || pcm.rate <= 0)
        break;
      const qsizetype end = std::min(bytes.size(), body + size);
      pcm.samples.resize(static_cast<std::size_t>((end - body) / 2));
      for (std::size_t i = 0; i < pcm.samples.size(); ++i)
        pcm.samples[i] = qFromLittleEndian<std::int16_t>(bytes.constData() + body + qsizetype(2 * i));
      return pcm;
    }
    at = body + size + (size & 1);
  }
  return QStringLiteral("the synthesiser's output was cut short");
}

double activeRms(std::span<const std::int16_t> samples) {
  const std::vector<double> x(samples.begin(), samples.end());
  return rmsOfActive(x);
}

std::vector<std::int16_t> matchLoudness(std::span<const std::int16_t> samples, double targetRms) {
  const double level = activeRms(samples);
  std::vector<double> x(samples.begin(), samples.end());
  if (level > 0) {
    // Speech's peaks stand far above its mean: to be as loud as a tone they are bent down,
    // which lowers the level again. The level grows with the gain, so the gain is searched.
    double low = 0, high = targetRms / level;
    while (rmsOfActive(amplified(samples, high)) < targetRms && high < 1e3 * targetRms / level)
      high *= 2;
    for (int i = 0; i < Halvings; ++i) {
      const double mid = (low + high) / 2;
      (rmsOfActive(amplified(samples, mid)) < targetRms ? low : high) = mid;
    }
    x = amplified(samples, (low + high) / 2);
  }
  std::vector<std::int16_t> out(x.size());
  for (std::size_t i = 0; i < x.size(); ++i)
    out[i] = static_cast<std::int16_t>(std::lround(x[i]));
  return out;
}

} // namespace lerno::speech
