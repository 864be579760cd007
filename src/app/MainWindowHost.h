#pragma once
// The main window's side of the practice host: the one place that reads the main window and
// the global sound engine for the practice modes.
#include "practice/PracticeHost.h"
#include "practice/PracticeNotices.h"

class TfrmTester;

namespace lerno {

class MainWindowHost final : public PracticeHost {
public:
  MainWindowHost(TfrmTester& tester, TfrmSoundUnit& sound, record::LearningRecord& record);

  ListeningSettings listening() const override;
  QString characterOrder() const override;
  QString methodName() const override;
  QString characterOrderOf(const QString& methodName) const override;
  QStringList textLines() const override;
  TfrmSoundUnit& sound() override { return sound_; }
  record::LearningRecord& record() override { return record_; }
  QWidget& mainWindow() override;
  void showWindow(QWidget& window, Placement placement) override;
  QMenu& practiceMenu() override;
  QMenu& advancedMenu() override;
  QAction& addMenuBarLine(const QString& caption, const char* objectName) override;
  void setStatus(const QString& text) override;
  bool closing() const override;
  PracticeNotices& notices() override { return notices_; }

private:
  TfrmTester& tester_;
  TfrmSoundUnit& sound_;
  record::LearningRecord& record_;
  PracticeNotices notices_;
};

// Installs every practice mode, each with its menu lines, from one list.
void InstallPracticeModes(PracticeHost& host);

} // namespace lerno
