/*
 * Tests how practice notices reach the learner. With no practice running, `notify` queues a
 * warning box that appears only once the event loop runs, and `say` never makes a box. While
 * practices run, each notice goes to the status callback of the practice started last. When a
 * practice stops, its notices come out as one box with repeats merged. The host test checks that
 * `beginPractice` and `endPractice` switch the sound's and the notices' practising state together.
 */
#include "app/WindowSet.h"
#include "practice/PracticeHost.h"
#include "practice/PracticeNotices.h"
#include "support/AppFixture.h"

#include <QCoreApplication>

namespace lerno::test {
namespace {

class PracticeNoticesTest : public ::testing::Test {
protected:
  // Boxes are recorded in `dialogs.warnings` instead of being shown; `TearDown` removes the hook
  // so later tests are not affected.
  void SetUp() override { setDialogs(&dialogs); }
  void TearDown() override { setDialogs(nullptr); }
  // Boxes wait for the event loop, as they do behind a handler.
  QStringList boxes() {
    // Queued boxes appear only when the event loop runs, so the list is read after it.
    QCoreApplication::processEvents();
    return dialogs.warnings;
  }

  ScriptedDialogs dialogs;
  PracticeNotices notices;
};

TEST_F(PracticeNoticesTest, WithNoPracticeRunningANoticeIsABoxOnceTheCallerHasReturned) {
  notices.notify(QStringLiteral("The output failed."));
  EXPECT_TRUE(dialogs.warnings.isEmpty()) << "never a box inside the caller";
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("The output failed.")});
  notices.say(QStringLiteral("Sound is back."));
  // The count stays at the one box from the earlier `notify`.
  EXPECT_EQ(boxes().size(), 1) << "news that ends a fault is no box";
}

TEST_F(PracticeNoticesTest, WhileAPracticeRunsItsStatusLineSaysItAndOneBoxFollowsTheStop) {
  QStringList daily, copy;
  notices.practiceStarted(QStringLiteral("daily"), [&](const QString& t) { daily << t; });
  notices.notify(QStringLiteral("The disk is full."));
  // From here on, notices go to the copy callback and not to daily's.
  notices.practiceStarted(QStringLiteral("copy"), [&](const QString& t) { copy << t; });
  notices.notify(QStringLiteral("The output failed."));
  notices.notify(QStringLiteral("The output failed.")); // said again: one line in the box
  EXPECT_EQ(daily, QStringList{QStringLiteral("The disk is full.")});
  EXPECT_EQ(copy.size(), 2) << "the practice started last takes them";
  EXPECT_TRUE(boxes().isEmpty()) << "no box takes the keys of a running practice";

  // Stopping copy brings up one box holding only copy's notices, its repeated line merged.
  notices.practiceStopped(QStringLiteral("copy"));
  EXPECT_EQ(boxes(), QStringList{QStringLiteral("The output failed.")});
  notices.notify(QStringLiteral("Written again."));
  EXPECT_EQ(daily.last(), QStringLiteral("Written again.")) << "the one still running";
  notices.practiceStopped(QStringLiteral("daily"));
  // Daily's box joins the notice from before copy started and the later one, with a blank line
  // between them.
  EXPECT_EQ(boxes().last(), QStringLiteral("The disk is full.\n\nWritten again."));
  EXPECT_FALSE(notices.practising());
  notices.practiceStopped(QStringLiteral("daily")); // a second stop does nothing
  // Still the two boxes from the two real stops.
  EXPECT_EQ(boxes().size(), 2);
}

class PracticeHostTest : public AppFixture {};

// `dialogs` comes from `AppFixture`. The status callback takes the notice while the run lasts, and
// the box follows only after `endPractice` and an event-loop pass.
TEST_F(PracticeHostTest, APracticeRunTakesTheBandSoundsAndTheNoticesUntilItEnds) {
  PracticeHost& host = *WindowSetHost();
  QStringList status;
  host.beginPractice(QStringLiteral("copy practice"), [&](const QString& t) { status << t; });
  EXPECT_TRUE(sound().practising());
  host.notices().notify(QStringLiteral("The output failed."));
  EXPECT_EQ(status, QStringList{QStringLiteral("The output failed.")});
  host.endPractice(QStringLiteral("copy practice"));
  EXPECT_FALSE(sound().practising());
  EXPECT_FALSE(host.notices().practising());
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.warnings, QStringList{QStringLiteral("The output failed.")}) << "in a box after the run";
}

} // namespace
} // namespace lerno::test
