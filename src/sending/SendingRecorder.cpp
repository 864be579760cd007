/*
 * Writes judged words to the learning record. The first word opens a session tagged with the keyer
 * mode, and each word adds a sending row under it. practiceEnded closes the session with the mean
 * fist rating, as a change of mode does mid-practice.
 */
#include "sending/SendingRecorder.h"

#include <cmath>

namespace lerno {

SendingRecorder::SendingRecorder(std::function<record::LearningRecord*()> record,
                                 std::function<std::int64_t()> wallClock)
    : record_(std::move(record)), wallClock_(std::move(wallClock)) {}

void SendingRecorder::wordSent(const WordFeedback& feedback, KeyerMode mode) {
  // The record is asked for on each word; without one, the word is dropped.
  record::LearningRecord* record = record_();
  if (!record)
    return;
  // The session says which keyer it was keyed with: another keyer, another session.
  if (session_ && mode != sessionMode_)
    practiceEnded();
  const std::int64_t now = wallClock_();
  if (!session_) {
    record::SessionRecord session;
    session.startedMs = now;
    session.day = record::dayOf(now);
    session.method = KeyerModeName(mode);
    session.source = QStringLiteral("sending");
    // Once a session: the words need its number.
    session_ = record->beginSession(session);
    // If no session could be started, the word is dropped and the next word tries again.
    if (!session_)
      return;
    sessionMode_ = mode;
  }
  record::SendingRecord row = SendingRecordOf(feedback);
  row.sessionId = *session_;
  row.atMs = now;
  row.day = record::dayOf(now);
  record->recordSending(row);
  ++words_;
  ratings_ += row.rating;
}

void SendingRecorder::practiceEnded() {
  const std::optional<std::int64_t> session = std::exchange(session_, std::nullopt);
  record::LearningRecord* record = session ? record_() : nullptr;
  if (!record)
    return;
  // For example, ratings of 70 and 75 over two words give 72.5, which rounds to 73; with no words,
  // the rating is 0.
  const int rating = words_ ? static_cast<int>(std::lround(static_cast<double>(ratings_) / words_)) : 0;
  record->endSession(*session, wallClock_(), QString(), rating);
  words_ = 0;
  ratings_ = 0;
}

} // namespace lerno
