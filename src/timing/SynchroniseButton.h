#pragma once
// The caption of "Synchonise Speeds" as the window design spells it, and its accessible name
// spelt right, so that a screen reader says a word it knows.
#include <QPushButton>

namespace lerno {

// What the button offers: to separate the speeds while they are synchronised, else to
// synchronise them.
inline void ShowSynchroniseButton(QPushButton& button, bool synchronised) {
  button.setText(synchronised ? QStringLiteral("Separate Speeds") : QStringLiteral("Synchonise Speeds"));
  button.setAccessibleName(synchronised ? QStringLiteral("Separate Speeds") : QStringLiteral("Synchronise Speeds"));
}

} // namespace lerno
