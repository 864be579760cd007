#pragma once
// "Sending Keys": the learner picks up to two keys for the straight key and for each paddle,
// each by pressing it. OK keeps them (a role left without a key keeps its keys), "Restore
// Defaults" goes back to the default keys, Cancel changes nothing.
#include "sending/KeyBindings.h"

#include <QDialog>

#include <functional>

namespace lerno {

class SendingKeysDialog final : public QDialog {
public:
  SendingKeysDialog(const KeyBindings& keys, QWidget* parent);
  // The keys chosen, as the dialog closes with them.
  std::function<void(const KeyBindings&)> chosen;
};

} // namespace lerno
