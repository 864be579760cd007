#pragma once
// Sending practice's side of the learning record: a session (source "sending") from the
// first word keyed until the window closes or the keyer mode changes, and a `sendings` row
// per word. Nothing goes into
// the answers: the receiving statistics and the memory model stay receiving only.
#include "record/LearningRecord.h"
#include "sending/SendingPracticeWindow.h"

#include <functional>
#include <optional>

namespace lerno {

class SendingRecorder final : public SendingLog {
public:
  // `record`: the learning record, asked each time (none when there is none);
  // `wallClock`: UTC milliseconds.
  SendingRecorder(std::function<record::LearningRecord*()> record, std::function<std::int64_t()> wallClock);

  void wordSent(const WordFeedback& feedback, KeyerMode mode) override;
  // Ends the session with the mean fist rating of its words as its rating.
  void practiceEnded() override;

private:
  std::function<record::LearningRecord*()> record_;
  std::function<std::int64_t()> wallClock_;
  std::optional<std::int64_t> session_;
  KeyerMode sessionMode_ = KeyerMode::Straight;
  int words_ = 0;
  long ratings_ = 0; // added up
};

} // namespace lerno
