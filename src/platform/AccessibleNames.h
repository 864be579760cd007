#pragma once
// Every control a test or a screen reader looks for has an object name and an accessible name.
#include <QLatin1String>
#include <QString>

namespace lerno {

// `control` with its object name and its accessible name (its caption, as a rule).
template <class Control> Control* Named(Control* control, const char* objectName, const QString& accessibleName) {
  control->setObjectName(QLatin1String(objectName));
  control->setAccessibleName(accessibleName);
  return control;
}

} // namespace lerno
