/*
 * Builds the review audio file from the Practice menu. The learning record is replayed into
 * character memories, and a plan is made from them with today's date and the Daily Practice order.
 * A file is then chosen, and the shared speech synthesizer prepares the names of the planned
 * characters. writeReviewAudio writes the file and reports in the status line, either at once or,
 * when the synthesizer is still busy after prepare, on its first settled signal. Errors raised
 * from the menu and from the deferred write are both caught by guarded.
 */
#include "review/ReviewAudioExport.h"

#include "export/AudioFileDialog.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "practice/PracticeHost.h"
#include "record/LearningRecord.h"
#include "record/MemoryCache.h"
#include "record/RecordStore.h"
#include "review/DailyPractice.h"
#include "review/ReviewAudio.h"
#include "speech/SpeechSynth.h"

#include <QApplication>
#include <QDir>
#include <QMenu>

namespace lerno::review {
namespace {

// Restores the cursor however the export ends.
struct BusyCursor {
  BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~BusyCursor() { QApplication::restoreOverrideCursor(); }
  // Copying is deleted so that one override is never restored twice.
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

// A missing reader and a replay that gives nothing both raise. An empty vector therefore means the
// record was read and holds no characters, which the caller reports differently.
std::vector<CharacterMemory> recordedMemories(record::LearningRecord& record) {
  auto* store = record.reader();
  auto memories = store ? record::replayCharacterMemory(*store) : std::nullopt;
  if (!memories)
    raise(QStringLiteral("The learning record cannot be read, so the characters due today are not known"));
  return std::move(*memories);
}

// The order Daily Practice follows: that of the method of its last session, the main window's
// before the first.
QString dailyOrder(PracticeHost& host) {
  // With no reader, or no review session recorded, lastMethod stays empty and dailyMethod decides
  // from the main window's method name alone.
  std::optional<QString> lastMethod;
  if (record::RecordStore* store = host.record().reader())
    if (const auto last = store->lastSessionOf(QStringLiteral("review")))
      lastMethod = last->method;
  return host.characterOrderOf(dailyMethod(lastMethod, host.methodName()));
}

void writeReviewAudio(PracticeHost& host, const std::vector<ReviewAudioPart>& parts, const ListeningSettings& listening,
                      const QString& path, qsizetype characters) {
  // The same synthesizer that ExportReviewAudioFile asked to prepare these characters; the lambda
  // only takes what it has made, and a name it could not make ends up in written.unspoken.
  const auto& names = speech::spokenNames();
  // Held for the whole write, and released even when raise throws below.
  const BusyCursor busy;
  const auto written =
      ExportReviewAudio(parts, path, listening, [&names](QChar character) { return names.made(character); });
  // A failed export raises its message for guarded to show; any other status goes on to the status
  // line.
  if (written.outcome.status == ExportOutcome::Failed)
    raise(written.outcome.message);
  // For example 1 gives "of 1 due character" and 3 gives "of 3 due characters".
  QString said = QStringLiteral("Review audio of %1 due character%2 exported to %3")
                     .arg(characters)
                     .arg(characters == 1 ? QString() : QStringLiteral("s"))
                     .arg(QDir::toNativeSeparators(path));
  // Each missing name is listed by characterName, joined by commas, followed by the synthesizer's
  // error text.
  if (!written.unspoken.isEmpty()) {
    QStringList unspoken;
    for (const QChar c : written.unspoken)
      unspoken += characterName(c);
    said += QStringLiteral(", without the spoken names of %1: %2").arg(unspoken.join(QStringLiteral(", ")), names.error());
  }
  host.setStatus(said);
}

} // namespace

void ExportReviewAudioFile(PracticeHost& host) {
  const auto memories = recordedMemories(host.record());
  PlanRequest request;
  request.memories = memories;
  request.today = record::dateOfDay(record::dayOf(host.record().wallClock()));
  request.order = dailyOrder(host);
  const auto parts = planReviewAudio(request);
  // The empty record is tested before the empty plan, so a learner who has never practised gets
  // that message and not the nothing-due one.
  if (memories.empty()) {
    dialogs().information(QStringLiteral("Nothing recorded yet, so nothing is due for review: practise first "
                                         "(a drill or Daily Practice), then export what falls due."));
    return;
  }
  if (parts.empty()) {
    dialogs().information(QStringLiteral("Nothing is due for review today: every character you have met "
                                         "is still well remembered. There is no review audio to export."));
    return;
  }
  const auto path = ChooseAudioFile(&host.mainWindow(), QStringLiteral("Export Review Audio"), QStringLiteral("review.mp3"));
  // A cancelled dialog gives no path and ends the export with nothing written.
  if (!path)
    return;
  // Copied now and captured by value, so a change made while the names are spoken does not alter
  // this file.
  const ListeningSettings listening = host.listening();
  // Collected from the Name parts; its size is the count the status line reports.
  QString characters;
  for (const auto& part : parts)
    if (part.kind == ReviewAudioPart::Name)
      characters += part.character;
  // The names are made in the background; the file is written once each is made or has failed.
  auto& names = speech::spokenNames();
  // Everything but host is captured by value, since the write may run after this function has
  // returned.
  const auto write = [&host, parts, listening, path = *path, characters] {
    guarded([&] { writeReviewAudio(host, parts, listening, path, characters.size()); });
  };
  names.prepare(characters);
  if (names.busy()) {
    host.setStatus(QStringLiteral("Exporting review audio: the names are being spoken…"));
    // The single-shot connection writes the file once; with the main window as context, the write
    // is dropped if the window is destroyed first.
    QObject::connect(&names, &speech::SpeechSynth::settled, &host.mainWindow(), write, Qt::SingleShotConnection);
  } else {
    write();
  }
}

void AddReviewAudioMenu(PracticeHost& host) {
  QAction* action = host.practiceMenu().addAction(QStringLiteral("Export &Review Audio…"));
  action->setObjectName(QStringLiteral("ExportReviewAudioMenuItem"));
  // The action is the connection's context, so the handler goes with the action; guarded catches
  // what the export raises.
  QObject::connect(action, &QAction::triggered, action, [&host] { guarded([&] { ExportReviewAudioFile(host); }); });
}

} // namespace lerno::review
