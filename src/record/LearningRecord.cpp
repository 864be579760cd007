#include "record/LearningRecord.h"

#include "platform/Dialogs.h"

#include <QDateTime>

namespace lerno::record {

// The replay thread's result, taken once on the record's thread.
struct LearningRecord::Loaded {
  int generation = 0;
  bool read = false;
  LiveMemory memory;
};

LearningRecord::LearningRecord(QString path, QObject* parent)
    : QObject(parent),
      warn([this](const QString& message) {
        // Shown once the caller has returned, so the box never holds up a character.
        QMetaObject::invokeMethod(
            this, [message] { dialogs().warning(message); }, Qt::QueuedConnection);
      }),
      wallClock([] { return QDateTime::currentMSecsSinceEpoch(); }), path_(std::move(path)) {}

LearningRecord::~LearningRecord() {
  joinReplay();
  writer_.reset(); // every queued answer is written before the program ends
}

void LearningRecord::report(const QString& message) {
  if (warn)
    warn(message);
}

bool LearningRecord::startWriting() {
  if (unusable_)
    return false;
  if (writer_)
    return true;
  auto store = std::make_unique<RecordStore>(path_);
  const bool opened = store->open();
  if (const auto recovery = store->takeRecovery())
    recovered(*recovery, true);
  if (!opened) {
    unusable_ = true;
    report(failureMessage(store->failure(), path_, store->failureDetail(), runningPractice()));
    return false;
  }
  writer_ = std::make_unique<RecordWriter>(
      std::move(store),
      [this](Failure f, QString detail) {
        QMetaObject::invokeMethod(
            this, [this, f, detail] { writeFailed(f, detail); }, Qt::QueuedConnection);
      },
      [this](Recovery recovery) {
        QMetaObject::invokeMethod(
            this, [this, recovery] { recovered(recovery, true); }, Qt::QueuedConnection);
      });
  return true;
}

QString LearningRecord::runningPractice() const {
  return practiceName(openSessions_.empty() ? lastBegun_ : openSessions_.back().second);
}

void LearningRecord::writeFailed(Failure failure, const QString& detail) {
  unusable_ = true;
  report(failureMessage(failure, path_, detail, runningPractice()));
}

void LearningRecord::recovered(const Recovery& recovery, bool byWriter) {
  report(recoveryMessage(path_, recovery));
  if (recovery.kind != Recovery::Kind::Rebuilt)
    return;
  // The other store still has the damaged file open under its new name. Sessions keep their
  // numbers in the new file, so writing simply goes on there.
  if (byWriter)
    reader_.reset();
  else
    writer_.reset();
}

void LearningRecord::finishWrites() {
  if (writer_)
    writer_->flush();
}

RecordStore* LearningRecord::reader() {
  finishWrites();
  if (!reader_) {
    // A record that cannot be read only leaves the statistics empty: the practice records on
    // through its own connection, so there is nothing to warn about here.
    auto store = openForReading(path_);
    if (const auto recovery = store->takeRecovery())
      recovered(*recovery, false);
    if (!store->isOpen())
      return nullptr;
    // Told on this thread as the damage is mended, so that no answer is written into the
    // damaged file once the new one has taken its place.
    store->setRecoveryHandler([this](const Recovery& recovery) { recovered(recovery, false); });
    reader_ = std::move(store);
  }
  return reader_.get();
}

std::optional<std::int64_t> LearningRecord::beginSession(const SessionRecord& session) {
  lastBegun_ = session.source; // its failure to begin is told in its name
  if (!startWriting())
    return std::nullopt;
  const auto id = writer_->call([session](RecordStore& store) { return store.beginSession(session); });
  if (id)
    openSessions_.emplace_back(*id, session.source);
  return id;
}

void LearningRecord::endSession(std::int64_t id, std::int64_t endedMs, const QString& charsAtEnd, int rating) {
  std::erase_if(openSessions_, [id](const auto& open) { return open.first == id; });
  if (!startWriting())
    return;
  writer_->post([=](RecordStore& store) { return store.endSession(id, endedMs, charsAtEnd, rating); });
}

void LearningRecord::recordAnswer(const AnswerRecord& answer) {
  recordCopy(CopyRecord{}, std::span(&answer, 1));
}

void LearningRecord::recordCopy(const CopyRecord& copy, std::span<const AnswerRecord> answers) {
  const bool isCopy = !copy.sent.isNull();
  // The replay must not count an answer written after it has read the record: it starts
  // from the answers written so far, and those that follow are laid on top of it.
  if (!memoryReady())
    loadMemory();
  std::vector<CharacterMemoryRecord> rows;
  for (const AnswerRecord& answer : answers) {
    if (replaying_)
      answeredWhileReplaying_.push_back(answer);
    for (const auto& row : memory_.add(answer)) {
      std::erase_if(rows, [&row](const CharacterMemoryRecord& r) {
        return r.character == row.character && r.band == row.band;
      });
      rows.push_back(row);
    }
  }
  if (!startWriting())
    return;
  std::vector<AnswerRecord> written(answers.begin(), answers.end());
  if (isCopy)
    writer_->post([copy, written](RecordStore& store) {
      return store.addCopy(copy) && (written.empty() || store.addAnswers(written));
    });
  else if (written.size() == 1)
    writer_->post([answer = written.front()](RecordStore& store) { return store.addAnswer(answer); });
  else if (!written.empty())
    writer_->post([written](RecordStore& store) { return store.addAnswers(written); });
  if (!rows.empty())
    writer_->post([rows = std::move(rows)](RecordStore& store) { return store.writeCharacterMemory(rows); });
}

void LearningRecord::recordSending(const SendingRecord& sending) {
  if (startWriting())
    writer_->post([sending](RecordStore& store) { return store.addSending(sending); });
}

void LearningRecord::addCalibration(const CalibrationRecord& calibration) {
  // Every answer is graded anew with the new latency: a replay under way is of the old one.
  ++replayGeneration_;
  replaying_ = false;
  answeredWhileReplaying_.clear();
  memory_.unload();
  memoryUnreadable_ = false;
  if (!startWriting())
    return;
  writer_->post([calibration](RecordStore& store) { return store.addCalibration(calibration); });
}

void LearningRecord::joinReplay() {
  if (replay_.joinable())
    replay_.join();
}

void LearningRecord::loadMemory() {
  if (memoryReady() || replaying_)
    return;
  joinReplay();
  replayed_.reset(); // of an earlier calibration
  // The replay reads the answers written so far; later ones are laid on top when it is done.
  std::optional<std::int64_t> through;
  if (startWriting())
    through = writer_->call([](RecordStore& store) { return store.lastAnswerId(); });
  replaying_ = true;
  answeredWhileReplaying_.clear();
  // A connection of the thread's own, reading only: a damaged record is mended by the writer's.
  replay_ = std::thread([this, path = path_, through, generation = replayGeneration_] {
    auto loaded = std::make_unique<Loaded>();
    loaded->generation = generation;
    RecordStore store(path, RecordStore::Access::ReadOnly);
    loaded->read = store.open() && loaded->memory.load(store, through);
    {
      const std::lock_guard lock(replayedMutex_);
      replayed_ = std::move(loaded);
    }
    QMetaObject::invokeMethod(this, [this] { takeReplayed(); }, Qt::QueuedConnection);
  });
}

void LearningRecord::takeReplayed() {
  std::unique_ptr<Loaded> loaded;
  {
    const std::lock_guard lock(replayedMutex_);
    loaded = std::move(replayed_);
  }
  if (!loaded || loaded->generation != replayGeneration_ || !replaying_)
    return; // memories() took it already, or a new calibration came
  joinReplay();
  replaying_ = false;
  if (!loaded->read) {
    memoryUnreadable_ = true;
    answeredWhileReplaying_.clear();
    Q_EMIT memoryLoaded();
    return;
  }
  memory_ = std::move(loaded->memory);
  const bool stale = memory_.cacheStale() || !answeredWhileReplaying_.empty();
  for (const AnswerRecord& answer : std::exchange(answeredWhileReplaying_, {}))
    memory_.add(answer);
  if (stale && startWriting())
    writer_->post([rows = memory_.cacheRows()](RecordStore& store) { return store.replaceCharacterMemory(rows); });
  Q_EMIT memoryLoaded();
}

const std::vector<review::CharacterMemory>& LearningRecord::memories() {
  if (!memoryReady()) {
    loadMemory();
    joinReplay();
    takeReplayed();
  }
  return memory_.memories();
}

const review::ReplaySettings& LearningRecord::replaySettings() {
  memories();
  return memory_.settings();
}

} // namespace lerno::record
