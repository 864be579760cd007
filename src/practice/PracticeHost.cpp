/*
 * Passes a practice window's player, start and stop on to the engine and notices() behind the
 * host's virtual calls.
 */
#include "practice/PracticeHost.h"

#include "practice/PracticeNotices.h"
#include "sound/NonBlockingPlayer.h"
#include "sound/SoundUnit.h"

namespace lerno {

std::unique_ptr<NonBlockingPlayer> PracticeHost::makePlayer(QObject* parent) {
  return std::make_unique<NonBlockingPlayer>(sound(), parent);
}

void PracticeHost::beginPractice(const QString& name, std::function<void(const QString&)> statusLine) {
  notices().practiceStarted(name, std::move(statusLine));
  sound().practiceStarted(name);
}

// Undoes beginPractice in reverse order: the sound stops before notices drops the run and queues
// any held box.
void PracticeHost::endPractice(const QString& name) {
  sound().practiceStopped(name);
  notices().practiceStopped(name);
}

} // namespace lerno
