#include "export/ExportDialog.h"
#include "export/ExportFixture.h"
#include "record/DrillRecorder.h"
#include "record/RecordStore.h"
#include "support/AppFixture.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QMenuBar>

namespace lerno::test {
namespace {

constexpr std::int64_t Now = 1'800'000'000'000; // UTC milliseconds
constexpr std::int64_t Day = 24 * 3600 * 1000;  // milliseconds

class ReviewAudioMenu : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
    tester().LearningRecord->record().wallClock = [] { return Now; };
  }
  void TearDown() override {
    setExportFileChooser(nullptr);
    AppFixture::TearDown();
  }
  // One right answer, recognised fast, given `daysAgo`.
  void answered(char character, int daysAgo) {
    record::RecordStore store(QDir::current().filePath(QLatin1String(record::RecordFileName)));
    ASSERT_TRUE(store.open());
    record::SessionRecord session;
    session.startedMs = Now - daysAgo * Day;
    session.day = record::dayOf(session.startedMs);
    session.method = QStringLiteral("Koch");
    const auto id = store.beginSession(session);
    ASSERT_TRUE(id);
    record::AnswerRecord answer;
    answer.sessionId = *id;
    answer.atMs = session.startedMs;
    answer.day = session.day;
    answer.sent = answer.typed = QLatin1Char(character);
    answer.correct = true;
    answer.reactionMs = 300;
    answer.charWpm = answer.overallWpm = 12;
    answer.method = session.method;
    ASSERT_TRUE(store.addAnswer(answer));
  }
  void exportReviewAudio() {
    QAction* line = nullptr;
    for (QAction* a : PracticeMenu()->actions())
      if (a->text() == QStringLiteral("Export &Review Audio…"))
        line = a;
    ASSERT_NE(line, nullptr);
    line->trigger();
  }
  QMenu* PracticeMenu() { return tester().menuBar()->findChild<QMenu*>(QStringLiteral("PracticeMenu")); }
};

TEST_F(ReviewAudioMenu, SaysSoWhenNothingIsDue) {
  bool asked = false;
  setExportFileChooser([&] {
    asked = true;
    return std::nullopt;
  });
  exportReviewAudio();
  answered('k', 0); // met today: well remembered
  exportReviewAudio();
  EXPECT_FALSE(asked);
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
  ASSERT_EQ(dialogs.informations.size(), 2);
  EXPECT_TRUE(dialogs.informations[0].startsWith(QLatin1String("Nothing recorded yet")));
  EXPECT_TRUE(dialogs.informations[1].startsWith(QLatin1String("Nothing is due for review today")));
}

TEST_F(ReviewAudioMenu, WritesTheDueCharactersToTheFileChosen) {
  answered('k', 30); // long ago: due
  answered('m', 0);
  setExportFileChooser([] { return std::optional(QStringLiteral("review")); });
  exportReviewAudio();
  EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(dialogs.informations.isEmpty());
  // As "Export Audio…" does: MP3 where the name has no extension.
  const QString path = QStringLiteral("review.mp3");
  EXPECT_EQ(tester().StatusText(), QStringLiteral("Review audio of 1 due character exported to review.mp3"));
  // k, a pause and its name: a few seconds.
  const double seconds = double(readAudioFile(path).size()) / 12000;
  EXPECT_GT(seconds, 2.5);
  EXPECT_LT(seconds, 5.0);
}

} // namespace
} // namespace lerno::test
