#include "side/About.h"
#include "side/DocumentOpener.h"
#include "support/AppFixture.h"

#include <QDir>
#include <QPushButton>
#include <QTest>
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
  QTimer::singleShot(0, [&] {
    wasModal = about.isModal() && about.isVisible();
    focused = about.focusWidget();
    QTest::keyClick(&about, Qt::Key_Escape);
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

TEST_F(AboutAndHelp, HelpFileOpensTheAbsolutePageAndReportsNothing) {
  QList<QUrl> opened;
  setDocumentOpener([&](const QUrl& url) {
    opened << url;
    return false; // no page, no browser: still nothing to say
  });
  tester().MenuItem13->trigger();
  tester().MenuItem13->trigger();
  setDocumentOpener(nullptr);
  const QUrl page = QUrl::fromLocalFile(QDir::current().absoluteFilePath(QStringLiteral("help.htm")));
  EXPECT_TRUE(page.isLocalFile());
  EXPECT_EQ(opened, (QList<QUrl>{page, page}));
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_TRUE(dialogs.warnings.isEmpty());
  EXPECT_TRUE(dialogs.informations.isEmpty());
}

} // namespace
} // namespace lerno::test
