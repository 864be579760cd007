#include "practice/PracticeHost.h"

#include "sound/NonBlockingPlayer.h"

namespace lerno {

std::unique_ptr<NonBlockingPlayer> PracticeHost::makePlayer(QObject* parent) {
  return std::make_unique<NonBlockingPlayer>(sound(), parent);
}

} // namespace lerno
