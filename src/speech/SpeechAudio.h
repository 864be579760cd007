#pragma once
// The synthesiser's output as the program's samples: its WAV read, and its level matched to
// the tones it is heard beside. Plain functions over bytes and samples.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace lerno::speech {

struct Pcm {
  int rate = 0; // samples per second
  std::vector<std::int16_t> samples;
};

// A mono 16-bit PCM WAV as the synthesiser writes it to a pipe: the sizes in its header may
// be placeholders, so the data runs to the end of the bytes. Otherwise why it cannot be read.
std::variant<Pcm, QString> decodeWav(const QByteArray& bytes);

// The root mean square of the sounding part: over 10 ms frames whose own level is at least a
// tenth of the loudest frame's, so the pauses of speech and of Morse do not count. 0 for silence.
double activeRms(std::span<const std::int16_t> samples);

// `samples` made as loud as `targetRms` (by activeRms), the peaks that would go past full
// scale brought down smoothly instead of clipped. Silence stays silence.
std::vector<std::int16_t> matchLoudness(std::span<const std::int16_t> samples, double targetRms);

} // namespace lerno::speech
