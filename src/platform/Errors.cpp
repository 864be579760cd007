/*
 * Builds the error messages and passes caught errors to a replaceable sink; until one is set, each
 * message is printed to standard error on a line of its own.
 */
#include "platform/Errors.h"

#include <cstdio>

namespace lerno {
namespace {
void printError(const QString& message) { std::fprintf(stderr, "%s\n", qPrintable(message)); }
ErrorSink currentSink = printError;
} // namespace

// The AppError carries the message as its what() text, which the guard hands to reportError.
void raise(const QString& message) { throw AppError(message); }

QString invalidIntegerMessage(const QString& text) {
  return QStringLiteral("\"%1\" is an invalid integer").arg(text);
}
QString invalidFloatMessage(const QString& text) {
  return QStringLiteral("\"%1\" is an invalid float").arg(text);
}
QString openFailedMessage(const QString& fileName) {
  return QStringLiteral("Unable to open file \"%1\"").arg(fileName);
}
QString createFailedMessage(const QString& fileName) {
  return QStringLiteral("Unable to create file \"%1\"").arg(fileName);
}
QString listIndexMessage(int index) {
  return QStringLiteral("List index exceeds bounds (%1)").arg(index);
}

// A null sink restores printing to standard error instead of leaving no sink.
void setErrorSink(ErrorSink sink) { currentSink = sink ? sink : printError; }
void reportError(const QString& message) { currentSink(message); }

} // namespace lerno
