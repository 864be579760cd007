/*
 * Keeps a stack of running practices, each with its status line and held messages. notify and say
 * go to the latest run, and stopping it shows what it held in one queued box.
 */
#include "practice/PracticeNotices.h"

#include "platform/Dialogs.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

namespace lerno {

// A zero-delay single shot runs from the event loop, after the caller has returned; the text is
// copied into the lambda.
void WarnLater(const QString& text) {
  QTimer::singleShot(0, QCoreApplication::instance(), [text] { dialogs().warning(text); });
}

void PracticeNotices::practiceStarted(const QString& name, StatusLine statusLine) {
  running_.push_back({name, std::move(statusLine), {}});
}

void PracticeNotices::practiceStopped(const QString& name) {
  // Searched from the back, so the latest run of that name ends; a name not running is ignored.
  const auto it = std::find_if(running_.rbegin(), running_.rend(),
                               [&name](const Running& r) { return r.name == name; });
  if (it == running_.rend())
    return;
  const QStringList held = it->held;
  // held is copied first because erase frees it; std::next(it).base() is the forward iterator to
  // the found entry.
  running_.erase(std::next(it).base());
  if (!held.isEmpty())
    WarnLater(held.join(QStringLiteral("\n\n")));
}

void PracticeNotices::notify(const QString& text) {
  if (running_.empty()) {
    WarnLater(text);
    return;
  }
  Running& practice = running_.back();
  // A repeated text is held once for the box, but the status line shows it every time.
  if (!practice.held.contains(text))
    practice.held << text;
  if (practice.statusLine)
    practice.statusLine(text);
}

void PracticeNotices::say(const QString& text) {
  if (!running_.empty() && running_.back().statusLine)
    running_.back().statusLine(text);
}

} // namespace lerno
