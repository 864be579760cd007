/*
 * Checks the about box and the help command as the learner reaches them from the main window's
 * menu. Triggering the about item runs a modal loop, so a zero-delay timer does the checking from
 * inside that loop and closes the box with Esc. The help tests swap in a document opener that
 * records or refuses each URL, then set it back to null. Depending on what the opener answers and
 * whether the page exists, the page goes to the system, to a viewer window of the program's own,
 * or to one warning collected in the fixture's dialogs.
 */
#include "side/About.h"
#include "side/DocumentOpener.h"
#include "side/HelpViewer.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

namespace lerno::test {
namespace {

using AboutAndHelp = AppFixture;

TEST_F(AboutAndHelp, AboutOpensModallyWithOkFocusedAndEscClosesIt) {
  TfrmAbout& about = *frmAbout;
  EXPECT_TRUE(about.Image1->isValid()); // the pictures are found in the program's resources
  EXPECT_TRUE(about.Image2->isValid());
  bool wasModal = false;
  QWidget* focused = nullptr;
  // The timer fires only once trigger() has entered the box's modal loop, so the lambda sees the
  // open box; trigger() returns only after the box is hidden.
  QTimer::singleShot(0, [&] {
    wasModal = about.isModal() && about.isVisible();
    focused = about.focusWidget();
    QTest::keyClick(&about, Qt::Key_Escape);
    // Hiding the box ends its modal loop, so trigger() still returns when Esc fails.
    if (about.isVisible()) { // never leave the test hanging in the modal loop
      ADD_FAILURE() << "Esc did not close the about box";
      about.hide();
    }
  });
  tester().MenuItem14->trigger();
  EXPECT_TRUE(wasModal);
  EXPECT_EQ(focused, about.Button1);
  EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutAndHelp, HelpFileHandsTheAbsolutePageToTheSystem) {
  QList<QUrl> opened;
  // Reporting success for every URL makes the program treat the page as opened by the system.
  setDocumentOpener([&](const QUrl& url) {
    opened << url;
    return true;
  });
  tester().MenuItem13->trigger();
  // Triggered twice to check that each press hands over the page again, giving two equal URLs.
  tester().MenuItem13->trigger();
  setDocumentOpener(nullptr);
  // The expected URL is built from the working folder, and no file need exist there because this
  // opener accepts anything.
  const QUrl page = QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("help.htm")));
  EXPECT_TRUE(page.isLocalFile());
  EXPECT_EQ(opened, (QList<QUrl>{page, page}));
  EXPECT_TRUE(dialogs.warnings.isEmpty());
  EXPECT_EQ(tester().findChild<HelpViewer*>(), nullptr) << "a browser took it: no viewer of our own";
}

TEST_F(AboutAndHelp, HelpFileThatNoProgramCanOpenIsShownInTheProgram) {
  // The page is copied from the source tree so the viewer has a real document to show.
  ASSERT_TRUE(QFile::copy(QStringLiteral(LERNO_SOURCE_DIR "/data/help.htm"), QStringLiteral("help.htm")));
  setDocumentOpener([](const QUrl&) { return false; });
  tester().MenuItem13->trigger();
  // The viewer count below must stay at one after this second trigger.
  tester().MenuItem13->trigger(); // a second time: the same viewer, not a second one
  setDocumentOpener(nullptr);
  const QList<HelpViewer*> viewers = tester().findChildren<HelpViewer*>();
  ASSERT_EQ(viewers.size(), 1);
  HelpViewer& viewer = *viewers.front();
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_TRUE(viewer.isWindow());
  EXPECT_TRUE(viewer.notice()->text().contains(QStringLiteral("could open the help page")));
  EXPECT_EQ(viewer.browser()->documentTitle(), QStringLiteral("Lerno Morse Help"));
  EXPECT_TRUE(viewer.browser()->toPlainText().contains(QStringLiteral("The character drill")));
  EXPECT_TRUE(dialogs.warnings.isEmpty());
  QTest::keyClick(viewer.browser(), Qt::Key_Escape);
  EXPECT_FALSE(viewer.isVisible());
}

TEST_F(AboutAndHelp, HelpFileSaysWhenThePageIsMissing) {
  setDocumentOpener([](const QUrl&) { return false; });
  tester().MenuItem13->trigger();
  setDocumentOpener(nullptr);
  // With no page in the working folder and the opener refusing, the expected result is exactly one
  // warning and no viewer.
  ASSERT_EQ(dialogs.warnings.size(), 1);
  EXPECT_EQ(dialogs.warnings.front(),
            QStringLiteral("The help page \"%1\" is missing.")
                .arg(QDir::toNativeSeparators(QDir::current().absoluteFilePath(QStringLiteral("help.htm")))));
  EXPECT_EQ(tester().findChild<HelpViewer*>(), nullptr);
}

} // namespace
} // namespace lerno::test
