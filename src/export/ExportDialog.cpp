#include "export/ExportDialog.h"

#include "app/KeepOnScreen.h"
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "conditions/ConditionsFile.h"
#include "conditions/ConditionsWindow.h"
#include "conditions/LiveConditions.h"
#include "export/AudioFile.h"
#include "export/TextExport.h"
#include "platform/Errors.h"
#include "sound/SoundUnit.h"
#include "text/TextSending.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTextEdit>
#include <sstream>

namespace lerno {
namespace {

ExportFileChooser fileChooser;

QString settingsPath() {
  return QDir::current().filePath(ConditionsFileName);
}

std::optional<QString> chooseExportFile(QWidget* parent) {
  if (fileChooser)
    return fileChooser();
  const QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Export Audio"),
                                                    QDir::current().filePath(QStringLiteral("morse.mp3")),
                                                    QStringLiteral("Audio files (*.mp3 *.ogg *.flac *.wav)"));
  if (path.isEmpty())
    return std::nullopt;
  return path;
}

// The bytes the text sender would hand to the sound engine, one per character of the box.
std::string sentBytes(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (QChar c : text)
    bytes.push_back(c == QLatin1Char('\n') ? '\n' : playableByte(plainTextChar(c)));
  return bytes;
}

} // namespace

void setExportFileChooser(ExportFileChooser chooser) {
  fileChooser = std::move(chooser);
}

void ExportAudio(TfrmTester& tester) {
  const auto chosen = chooseExportFile(&tester);
  if (!chosen)
    return;
  QString path = *chosen;
  if (QFileInfo(path).suffix().isEmpty())
    path += QStringLiteral(".mp3");
  if (!AudioFileTypeFor(path))
    raise(QStringLiteral("\"%1\" is not a %2 file").arg(path, SupportedAudioFiles()));

  ExportSettings settings;
  settings.charSpeedText = tester.SpeedEdit->text();
  settings.overallSpeedText = tester.CSpeedEdit->text();
  settings.pitchHz = frmSoundUnit->Frequency;
  settings.riseFallText = tester.SpinEdit2->text();
  settings.harmonics = tester.SpinEdit3->value();
  settings.squareWave = tester.CheckBox3->isChecked();
  settings.conditions = liveConditions().settings();
  settings.answerMode = LoadAnswerMode(settingsPath());

  const std::string text = sentBytes(tester.Memo1->toPlainText());
  std::istringstream in(text);
  QProgressDialog progress(QStringLiteral("Exporting audio to %1").arg(QFileInfo(path).fileName()),
                           QStringLiteral("Cancel"), 0, 1000, &tester);
  progress.setObjectName(QStringLiteral("ExportProgress"));
  progress.setWindowTitle(QStringLiteral("Export Audio"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(400); // milliseconds: only for more than a moment
  const ExportOutcome outcome = ExportText(in, text.size(), path, settings, [&](double fraction) {
    progress.setValue(static_cast<int>(fraction * 1000));
    QCoreApplication::processEvents();
    return !progress.wasCanceled();
  });
  progress.reset();
  if (outcome.status == ExportOutcome::Failed)
    raise(outcome.message);
  tester.SetStatusText(outcome.status == ExportOutcome::Done
                           ? QStringLiteral("Audio exported to %1").arg(QDir::toNativeSeparators(path))
                           : QStringLiteral("Export cancelled"));
}

void AddBandMenu(TfrmTester& tester, QMenu& menu) {
  liveConditions().setSettings(LoadConditions(settingsPath()));
  auto* conditions = menu.addAction(QStringLiteral("&Conditions…"));
  conditions->setObjectName(QStringLiteral("ConditionsMenuItem"));
  auto* exportAudio = menu.addAction(QStringLiteral("&Export Audio…"));
  exportAudio->setObjectName(QStringLiteral("ExportAudioMenuItem"));
  QObject::connect(conditions, &QAction::triggered, &tester, [&tester] {
    guarded([&] {
      auto* window = tester.findChild<ConditionsWindow*>(QStringLiteral("ConditionsWindow"));
      if (!window)
        window = new ConditionsWindow(&tester, settingsPath());
      ShowNearMainWindow(window);
    });
  });
  QObject::connect(exportAudio, &QAction::triggered, &tester,
                   [&tester] { guarded([&] { ExportAudio(tester); }); });
}

} // namespace lerno
