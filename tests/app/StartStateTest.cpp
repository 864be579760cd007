#include "support/AppFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace lerno::test {
namespace {

using StartState = AppFixture;

TEST_F(StartState, WindowSetIsCreatedInOrder) {
  ASSERT_NE(frmTester, nullptr);
  ASSERT_NE(frmNotepad, nullptr);
  ASSERT_NE(frmAbout, nullptr);
  ASSERT_NE(frmSoundUnit, nullptr);
  EXPECT_EQ(tester().CharOrder, tester().VardenOrder);
  EXPECT_EQ(tester().SpeedEdit->text(), QStringLiteral("12"));
  EXPECT_EQ(tester().SpeedScrollBar->value(), 14);
}

} // namespace
} // namespace lerno::test
