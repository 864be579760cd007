#pragma once
// Stand-ins for the speech synthesiser program: small shell scripts that misbehave as a real
// one can (stop, fail, write nonsense), for the synthesiser to be pointed at.
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace lerno::test {

// The synthesiser's process stops itself, as one stopped with SIGSTOP: it never answers.
inline constexpr const char* StoppedSpeech = "kill -STOP $$\n";
// It says why and exits with an error.
inline constexpr const char* FailingSpeech = "echo 'no such voice' >&2\nexit 3\n";

class StandInSpeech {
public:
  // A program running `script` (sh).
  explicit StandInSpeech(const char* script) {
    QFile file(dir_.filePath(QStringLiteral("speak")));
    if (file.open(QIODevice::WriteOnly)) {
      file.write(QByteArray("#!/bin/sh\n") + script);
      file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
  }
  QString path() const { return dir_.filePath(QStringLiteral("speak")); }

private:
  QTemporaryDir dir_;
};

} // namespace lerno::test
