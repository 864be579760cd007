#pragma once
// Errors the handlers raise. A handler that fails throws; the one guard around every
// handler shows the message and lets the program go on. Nothing else catches.
#include <QString>
#include <stdexcept>

namespace lerno {

class AppError : public std::runtime_error {
public:
  explicit AppError(const QString& message) : std::runtime_error(message.toStdString()) {}
  QString message() const { return QString::fromStdString(what()); }
};

[[noreturn]] void raise(const QString& message);

// The platform's wording for the failures the program reports.
QString invalidIntegerMessage(const QString& text);  // "abc" is an invalid integer
QString invalidFloatMessage(const QString& text);    // "abc" is an invalid float
QString openFailedMessage(const QString& fileName);   // Unable to open file "x"
QString createFailedMessage(const QString& fileName); // Unable to create file "x"
QString listIndexMessage(int index);                  // List index exceeds bounds (3)
inline const char* divisionByZeroMessage() { return "Division by zero"; }

// Where the guard sends a caught error's message. The program shows it in an error box;
// tests record it.
using ErrorSink = void (*)(const QString& message);
void setErrorSink(ErrorSink sink);
void reportError(const QString& message);

// Runs one handler; an uncaught error is reported and the program goes on.
template <class Handler>
void guarded(Handler&& handler) {
  try {
    handler();
  } catch (const std::exception& e) {
    reportError(QString::fromStdString(e.what()));
  }
}

} // namespace lerno
