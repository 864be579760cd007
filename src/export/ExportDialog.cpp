#include "export/ExportDialog.h"

#include "app/KeepOnScreen.h"
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "conditions/ConditionsFile.h"
#include "conditions/ConditionsWindow.h"
#include "conditions/LiveConditions.h"
#include "export/AudioFile.h"
#include "export/AudioFileDialog.h"
#include "export/TextExport.h"
#include "platform/Errors.h"
#include "side/TextBox.h"
#include "text/TextSending.h"
#include "timing/ListeningControls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QTextEdit>
#include <sstream>

namespace lerno {
namespace {

ExportFileChooser fileChooser;

QString settingsPath() {
  return QDir::current().filePath(ConditionsFileName);
}

std::optional<QString> chooseExportFile(QWidget* parent, const QString& title = QStringLiteral("Export Audio"),
                                        const QString& suggestedName = QStringLiteral("morse.mp3")) {
  std::optional<QString> chosen;
  if (fileChooser) {
    chosen = fileChooser();
  } else {
    const QString path = QFileDialog::getSaveFileName(parent, title, QDir::current().filePath(suggestedName),
                                                      QStringLiteral("Audio files (*.mp3 *.ogg *.flac *.wav)"));
    if (!path.isEmpty())
      chosen = path;
  }
  if (!chosen)
    return std::nullopt;
  QString path = *chosen;
  if (QFileInfo(path).suffix().isEmpty())
    path += QStringLiteral(".mp3");
  if (!AudioFileTypeFor(path))
    raise(QStringLiteral("\"%1\" is not a %2 file").arg(path, SupportedAudioFiles()));
  return path;
}

// The bytes the text sender would hand to the sound engine, one per character of the box's
// lines (where the box folded a long line there is none).
std::string sentBytes(const QStringList& lines) {
  std::string bytes;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0)
      bytes.push_back('\n');
    for (QChar c : lines[i])
      bytes.push_back(playableByte(plainTextChar(c)));
  }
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
  const QString path = *chosen;

  ExportSettings settings;
  settings.listening = ListeningSettingsOf(tester);
  settings.answerMode = LoadAnswerMode(settingsPath());
  // Exactly what "Send Text" sends: a line feed is the sender's wait.
  settings.lineBreaks = LineBreaks::Pause;

  const std::string text = sentBytes(BoxLines(tester.Memo1));
  std::istringstream in(text);
  QProgressDialog progress(QStringLiteral("Exporting audio to %1").arg(QFileInfo(path).fileName()),
                           QStringLiteral("Cancel"), 0, 1000, &tester);
  progress.setObjectName(QStringLiteral("ExportProgress"));
  progress.setWindowTitle(QStringLiteral("Export Audio"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(400); // milliseconds: only for more than a moment
  const ExportOutcome outcome = ExportText(in, text.size(), path, settings, [&](std::uint64_t done, std::uint64_t total) {
    progress.setValue(total ? static_cast<int>(done * 1000 / total) : 0);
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
  ShowConditionsState(tester, liveConditions().settings());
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

std::optional<QString> ChooseAudioFile(QWidget* parent, const QString& title, const QString& suggestedName) {
  return chooseExportFile(parent, title, suggestedName);
}

} // namespace lerno
