#pragma once
// One rule for a fault or warning met while the learner practises (the output failed, the
// record cannot be written, the disk is full): while a practice runs, it goes to that
// practice's status line, where it does not take the keys, and is shown in one box when the
// practice stops; with no practice running it is shown in a box at once.
//
// A practice window calls practiceStarted with its status line as its run begins and
// practiceStopped as it ends. Whoever meets a fault calls notify; the sound engine and the
// record service are handed a call to it by the window set.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace lerno {

class PracticeNotices {
public:
  using StatusLine = std::function<void(const QString&)>;

  // `name` runs from now on and shows notices on `statusLine`. The last one started that is
  // still running takes them.
  void practiceStarted(const QString& name, StatusLine statusLine);
  // `name` has stopped: what it was told is shown in one box, after the caller returns.
  void practiceStopped(const QString& name);
  // Says `text` as the rule above says. A box is shown once the caller has returned, so that
  // it never holds up a character or a key.
  void notify(const QString& text);
  // Says `text` in the running practice's status line only, with no box now or later: news that
  // ends a fault said before (the sound is back). Nothing without a practice running.
  void say(const QString& text);
  bool practising() const { return !running_.empty(); }

private:
  struct Running {
    QString name;
    StatusLine statusLine;
    QStringList held;
  };
  std::vector<Running> running_;
};

// Shows `text` in a warning box once the caller has returned to the event loop.
void WarnLater(const QString& text);

} // namespace lerno
