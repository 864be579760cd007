#pragma once
// Small helpers that turn a fuzzer's bytes into the inputs of the code under test.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace lerno::fuzz {

// Arguments as a shell would pass them: the bytes split at NUL, each decoded as the
// program decodes its command line.
inline QStringList Arguments(const std::uint8_t* data, std::size_t size) {
  QStringList arguments;
  for (const QByteArray& piece : QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0'))
    arguments << QString::fromLocal8Bit(piece);
  return arguments;
}

// Reads fixed-size values off the front of the input; zeros once it runs out.
class Reader {
public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  template <class T> T take() {
    T value{};
    const std::size_t n = std::min(sizeof(T), size_);
    std::memcpy(&value, data_, n);
    data_ += n;
    size_ -= n;
    return value;
  }
  const std::uint8_t* rest() const { return data_; }
  std::size_t restSize() const { return size_; }

private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// A broken promise of the code under test: the fuzzer reports it as a crash.
inline void Check(bool holds) {
  if (!holds)
    std::abort();
}

} // namespace lerno::fuzz
