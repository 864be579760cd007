#include "export/ExportDialog.h"
#include "export/ExportFixture.h"
#include "drill/DrillRecorder.h"
#include "record/RecordStore.h"
#include "speech/SpeechSynth.h"
#include "support/AppFixture.h"
#include "support/StandInSpeech.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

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
    speech::spokenNames().setProgram(program);
    setExportFileChooser(nullptr);
    AppFixture::TearDown();
  }
  // One right answer, recognised fast, given `daysAgo` in a session of `source` ("drill",
  // "review", ...) that follows the Koch order.
  void answered(char character, int daysAgo, const QString& source = QStringLiteral("drill")) {
    record::RecordStore store(QDir::current().filePath(QLatin1String(record::RecordFileName)));
    ASSERT_TRUE(store.open());
    record::SessionRecord session;
    session.startedMs = Now - daysAgo * Day;
    session.day = record::dayOf(session.startedMs);
    session.method = QStringLiteral("Koch");
    session.source = source;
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
    answer.source = source;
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
  // Lets the names be made: the file is written when the last is made or has failed.
  void waitForNames() {
    QSignalSpy settled(&speech::spokenNames(), &speech::SpeechSynth::settled);
    if (speech::spokenNames().busy()) {
      ASSERT_TRUE(settled.wait(10000));
    }
  }
  const QString program = speech::spokenNames().program();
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
  waitForNames();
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

// Speech that fails or never answers costs the file its names only, and the status line says so.
TEST_F(ReviewAudioMenu, WritesTheFileWithoutTheNamesSpeechCouldNotMake) {
  answered('k', 30);
  answered('m', 30);
  setExportFileChooser([] { return std::optional(QStringLiteral("review.wav")); });
  const test::StandInSpeech failing(test::FailingSpeech);
  const test::StandInSpeech stopped(test::StoppedSpeech);
  const struct {
    const test::StandInSpeech& program;
    QString why;
  } cases[] = {
      {failing, QStringLiteral("the speech synthesiser failed (status 3): no such voice")},
      {stopped, QStringLiteral("the speech synthesiser did not answer within 5 s")},
  };
  for (const auto& c : cases) {
    QFile::remove(QStringLiteral("review.wav"));
    speech::spokenNames().setProgram(c.program.path());
    exportReviewAudio();
    if (speech::spokenNames().busy() && &c.program == &stopped) {
      EXPECT_FALSE(QFile::exists(QStringLiteral("review.wav"))) << "the window goes on while names are made";
      speech::spokenNames().timeUp();
    }
    waitForNames();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tester().StatusText(), QStringLiteral("Review audio of 2 due characters exported to review.wav, "
                                                    "without the spoken names of M, K: ") +
                                         c.why);
    // m and k in Morse and the pauses, with no names: seven seconds or so.
    const double seconds = double(readAudioFile(QStringLiteral("review.wav")).size()) / 12000;
    EXPECT_GT(seconds, 6.0);
    EXPECT_LT(seconds, 9.0);
  }
}

// Characters equally due come in the order Daily Practice follows (its last session's, Koch
// here), not the main window's (Varden, where M comes before K).
TEST_F(ReviewAudioMenu, DueCharactersFollowDailyPracticesOrder) {
  answered('m', 30, QStringLiteral("review"));
  answered('k', 30, QStringLiteral("review"));
  setExportFileChooser([] { return std::optional(QStringLiteral("review.wav")); });
  const test::StandInSpeech failing(test::FailingSpeech);
  speech::spokenNames().setProgram(failing.path());
  exportReviewAudio();
  waitForNames();
  EXPECT_TRUE(tester().StatusText().contains(QStringLiteral("without the spoken names of K, M:")))
      << tester().StatusText().toStdString();
}

} // namespace
} // namespace lerno::test
