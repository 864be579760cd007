/*
 * Reads a sound file back with libsndfile as 16-bit samples, optionally reporting its format; a
 * file that cannot be opened gives an empty vector.
 */
#pragma once
// Reading back what an export wrote.
#include <QString>
#include <cstdint>
#include <sndfile.h>
#include <vector>

inline std::vector<std::int16_t> readAudioFile(const QString& path, int* format = nullptr) {
  SF_INFO info{};
  SNDFILE* file = sf_open(path.toLocal8Bit().constData(), SFM_READ, &info);
  if (!file)
    return {};
  std::vector<std::int16_t> samples(static_cast<std::size_t>(info.frames));
  // Trims to the count actually read.
  samples.resize(static_cast<std::size_t>(sf_read_short(file, samples.data(), info.frames)));
  sf_close(file);
  if (format)
    *format = info.format;
  return samples;
}
