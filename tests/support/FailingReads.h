#pragma once
// A disk with a bad sector for the length of a test: reads give the first `bytes` of what is
// read and then fail with an input/output error.
#include "side/SideFiles.h"

#include <QFile>

namespace lerno::test {

class FailingReads {
public:
  explicit FailingReads(qint64 bytes)
      : previous_(SetFileReadCall([left = bytes](QFile& file, char* buffer, qint64 size) mutable -> qint64 {
          if (left <= 0)
            return -1;
          const qint64 got = file.read(buffer, qMin(size, left));
          left -= qMax<qint64>(got, 0);
          return got;
        })) {}
  ~FailingReads() { SetFileReadCall(previous_); }
  FailingReads(const FailingReads&) = delete;
  FailingReads& operator=(const FailingReads&) = delete;

private:
  FileReadCall previous_;
};

} // namespace lerno::test
