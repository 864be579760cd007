/*
 * Runs the "Export Audio…" menu action. It asks for the content in an ExportContentDialog, then
 * for a file name, builds ExportSettings from the host's listening settings and the answer mode
 * saved in the working folder, and streams the text through ExportText under a cancellable
 * progress dialog. State kept at file scope: two hooks that tests set in place of a person, and
 * lastContent, which becomes the dialog's starting choice next time. AddBandMenu also loads the
 * saved conditions into the live conditions and adds the Conditions window to the same menu.
 */
#include "export/ExportDialog.h"

#include "conditions/ConditionsFile.h"
#include "conditions/ConditionsWindow.h"
#include "conditions/LiveConditions.h"
#include "export/AudioFile.h"
#include "export/AudioFileDialog.h"
#include "export/TextExport.h"
#include "platform/Errors.h"
#include "practice/PracticeHost.h"
#include "practice/PracticeWindows.h"
#include "record/LearningRecord.h"
#include "record/RecordQueries.h"
#include "text/TextSending.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QSpinBox>
#include <QTextEdit>
#include <sstream>

namespace lerno {
namespace {

// Empty until setExportFileChooser sets it; while empty, chooseExportFile shows the save dialog.
ExportFileChooser fileChooser;
ExportContentAnswer contentAnswer;
// Replaced only when the content dialog is accepted, so a cancelled dialog keeps the earlier
// choice.
ExportContent lastContent; // the dialog opens with the learner's last choice

// The choices of "Export", in the order shown.
constexpr std::pair<const char*, std::optional<MaterialKind>> Sources[] = {
    {"Text Box", std::nullopt},
    {"Words", MaterialKind::Words},
    {"Callsigns", MaterialKind::Callsigns},
    {"QSO Phrases", MaterialKind::QsoPhrases},
};

// Relative to the current working directory, so the conditions, the answer mode and the Conditions
// window all use the folder the program was started in.
QString settingsPath() {
  return QDir::current().filePath(ConditionsFileName);
}

// Returns nullopt only when the learner cancels, whether through the dialog's empty path or a
// chooser returning nullopt. A name with no extension gets ".mp3", so "drill" becomes "drill.mp3".
// A name with another extension, such as "drill.txt", goes to raise instead, which keeps a bad
// name apart from a cancel.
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
  // Lines are joined with '\n' between them, with none after the last. {"Ab","C"} gives the mapped
  // 'A', the mapped 'b', '\n', and the mapped 'C'.
  std::string bytes;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i > 0)
      bytes.push_back('\n');
    for (QChar c : lines[i])
      bytes.push_back(playableByte(plainTextChar(c)));
  }
  return bytes;
}

std::optional<ExportContent> chooseExportContent(QWidget* parent) {
  ExportContentDialog dialog(parent, lastContent);
  // A set contentAnswer replaces exec(), and its bool stands for acceptance.
  if (!(contentAnswer ? contentAnswer(dialog) : dialog.exec() == QDialog::Accepted))
    return std::nullopt;
  return lastContent = dialog.content();
}

// The text to render: the box's, or items of the material, one a line.
std::string exportText(PracticeHost& host, const ExportContent& content) {
  // No material kind means the "Text Box" choice.
  if (!content.material)
    return sentBytes(host.textLines());
  MaterialRequest request;
  request.kind = *content.material;
  request.items = content.items;
  // The learner's weak characters come up more often in the calls.
  if (auto* store = host.record().reader())
    request.weights = record::weakCharacterWeights(*store);
  // No seed is given, so each export draws new material.
  return MaterialText(MakeMaterial(request, RandomDraw));
}

} // namespace

ExportContentDialog::ExportContentDialog(QWidget* parent, const ExportContent& start)
    : QDialog(parent), source(new QComboBox(this)), items(new QSpinBox(this)), spacing(new QComboBox(this)) {
  setObjectName(QStringLiteral("ExportContentDialog"));
  setWindowTitle(QStringLiteral("Export Audio"));
  auto* form = new QFormLayout(this);
  const auto row = [&](const char* caption, QWidget* field, const char* name) {
    auto* label = new QLabel(QLatin1String(caption), this);
    label->setBuddy(field);
    field->setObjectName(QLatin1String(name));
    // Strips the mnemonic marker, so "&Items" is read out as "Items".
    field->setAccessibleName(QString(QLatin1String(caption)).remove(u'&'));
    form->addRow(label, field);
  };
  // Selects the row whose kind equals the start's. A nullopt start matches "Text Box", and with no
  // match the first row added stays selected.
  for (const auto& [caption, kind] : Sources) {
    source->addItem(QLatin1String(caption));
    if (kind == start.material)
      source->setCurrentIndex(source->count() - 1);
  }
  // A start count outside 1–10000 is clamped by the spin box.
  items->setRange(1, 10000);
  items->setValue(start.items);
  spacing->addItems({QStringLiteral("Standard"), QStringLiteral("Wordsworth")});
  spacing->setCurrentIndex(start.spacing == WordSpacing::Wordsworth ? 1 : 0);
  spacing->setToolTip(QStringLiteral("Wordsworth: characters keep their spacing at the character speed; only the "
                                     "gaps between words are stretched to the overall speed"));
  row("&Export", source, "ExportSource");
  row("&Items", items, "ExportItems");
  row("&Spacing", spacing, "ExportSpacing");
  // The count is the material's: the text box is sent whole.
  const auto showItems = [this] { items->setEnabled(source->currentIndex() > 0); };
  connect(source, &QComboBox::currentIndexChanged, this, showItems);
  showItems();
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(buttons);
}

ExportContent ExportContentDialog::content() const {
  ExportContent content;
  // currentIndex() is -1 when nothing is selected; max(0, …) maps that to the text box instead of
  // indexing before the array.
  content.material = Sources[static_cast<std::size_t>(std::max(0, source->currentIndex()))].second;
  content.items = items->value();
  content.spacing = spacing->currentIndex() == 1 ? WordSpacing::Wordsworth : WordSpacing::Standard;
  return content;
}

void setExportFileChooser(ExportFileChooser chooser) {
  fileChooser = std::move(chooser);
}

void setExportContentAnswer(ExportContentAnswer answer) {
  contentAnswer = std::move(answer);
}

// Content is asked first and the file second. Cancelling either one returns without touching the
// status line.
void ExportAudio(PracticeHost& host) {
  const auto content = chooseExportContent(&host.mainWindow());
  if (!content)
    return;
  const auto chosen = chooseExportFile(&host.mainWindow());
  if (!chosen)
    return;
  const QString path = *chosen;

  // The dialog's spacing overrides the learner's listening spacing for this export only.
  ExportSettings settings;
  settings.listening = host.listening();
  settings.listening.spacing = content->spacing;
  settings.answerMode = LoadAnswerMode(settingsPath());
  // Exactly what "Send Text" sends: a line feed is the sender's wait, also after each item.
  settings.lineBreaks = LineBreaks::Pause;

  const std::string text = exportText(host, *content);
  // The whole text is in memory here, so its size is exact and the progress fraction is known from
  // the start.
  std::istringstream in(text);
  QProgressDialog progress(QStringLiteral("Exporting audio to %1").arg(QFileInfo(path).fileName()),
                           QStringLiteral("Cancel"), 0, 1000, &host.mainWindow());
  progress.setObjectName(QStringLiteral("ExportProgress"));
  progress.setWindowTitle(QStringLiteral("Export Audio"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(400); // milliseconds: only for more than a moment
  // The progress value is in thousandths, so 300 of 1200 bytes gives 250. processEvents lets a
  // click on Cancel register, and wasCanceled() then returns false to stop ExportText.
  const ExportOutcome outcome = ExportText(in, text.size(), path, settings, [&](std::uint64_t done, std::uint64_t total) {
    progress.setValue(total ? static_cast<int>(done * 1000 / total) : 0);
    QCoreApplication::processEvents();
    return !progress.wasCanceled();
  });
  // Closes the progress dialog before an error is raised or the status line changes.
  progress.reset();
  // Failed goes to raise, and Cancelled only shows a status message.
  if (outcome.status == ExportOutcome::Failed)
    raise(outcome.message);
  host.setStatus(outcome.status == ExportOutcome::Done
                           ? QStringLiteral("Audio exported to %1").arg(QDir::toNativeSeparators(path))
                           : QStringLiteral("Export cancelled"));
}

void AddBandMenu(PracticeHost& host) {
  liveConditions().setSettings(LoadConditions(settingsPath()));
  // Only a QMainWindow gets the conditions indicator; the settings are loaded either way.
  if (auto* window = qobject_cast<QMainWindow*>(&host.mainWindow()))
    ShowConditionsState(*window, liveConditions().settings());
  QMenu& menu = host.advancedMenu();
  AddPracticeWindow(host, menu, QStringLiteral("&Conditions…"), "ConditionsMenuItem",
                    [&host] { return new ConditionsWindow(host, settingsPath()); });
  auto* exportAudio = menu.addAction(QStringLiteral("&Export Audio…"));
  exportAudio->setObjectName(QStringLiteral("ExportAudioMenuItem"));
  // The action is the connection's context object, so the connection ends with it. guarded wraps
  // the whole export, which can raise from several of its steps.
  QObject::connect(exportAudio, &QAction::triggered, exportAudio, [&host] { guarded([&] { ExportAudio(host); }); });
}

// Gives other callers the same extension rules and the same test hook as the export.
std::optional<QString> ChooseAudioFile(QWidget* parent, const QString& title, const QString& suggestedName) {
  return chooseExportFile(parent, title, suggestedName);
}

} // namespace lerno
