#include "review/ReviewAudioExport.h"

#include "export/AudioFileDialog.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "practice/PracticeHost.h"
#include "record/DrillRecorder.h"
#include "record/MemoryCache.h"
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
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

std::vector<CharacterMemory> recordedMemories(record::DrillRecorder& record) {
  auto* store = record.reader();
  auto memories = store ? record::replayCharacterMemory(*store) : std::nullopt;
  if (!memories)
    raise(QStringLiteral("The learning record cannot be read, so the characters due today are not known"));
  return std::move(*memories);
}

} // namespace

void ExportReviewAudioFile(PracticeHost& host) {
  const auto memories = recordedMemories(host.record());
  PlanRequest request;
  request.memories = memories;
  request.today = record::dateOfDay(record::dayOf(host.record().wallClock()));
  request.order = host.characterOrder();
  const auto parts = planReviewAudio(request);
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
  speech::SpeechSynth synth;
  if (synth.voice().isEmpty())
    raise(QStringLiteral("The names cannot be spoken: %1").arg(synth.error()));
  const auto path = ChooseAudioFile(&host.mainWindow(), QStringLiteral("Export Review Audio"), QStringLiteral("review.mp3"));
  if (!path)
    return;
  const ListeningSettings listening = host.listening();
  const BusyCursor busy;
  const ExportOutcome outcome = ExportReviewAudio(parts, *path, listening, [&synth](QChar character) {
    auto samples = synth.speakName(character);
    if (samples.empty())
      raise(QStringLiteral("The name of \"%1\" cannot be spoken: %2").arg(character).arg(synth.error()));
    return samples;
  });
  if (outcome.status == ExportOutcome::Failed)
    raise(outcome.message);
  const auto characters = std::count_if(parts.begin(), parts.end(),
                                        [](const ReviewAudioPart& p) { return p.kind == ReviewAudioPart::Name; });
  host.setStatus(QStringLiteral("Review audio of %1 due character%2 exported to %3")
                           .arg(characters)
                           .arg(characters == 1 ? QString() : QStringLiteral("s"))
                           .arg(QDir::toNativeSeparators(*path)));
}

void AddReviewAudioMenu(PracticeHost& host) {
  QAction* action = host.practiceMenu().addAction(QStringLiteral("Export &Review Audio…"));
  action->setObjectName(QStringLiteral("ExportReviewAudioMenuItem"));
  QObject::connect(action, &QAction::triggered, action, [&host] { guarded([&] { ExportReviewAudioFile(host); }); });
}

} // namespace lerno::review
