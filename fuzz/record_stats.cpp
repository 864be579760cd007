// The learning record's statistics over rows a damaged or hand-edited record may hold.
#include "FuzzInput.h"
#include "record/RecordStats.h"

#include <vector>

using namespace lerno::record;

// Decodes the bytes into at most 64 answers and any number of session rows, then runs every
// statistic and CSV line over them. No result is checked, so only a crash counts as a failure.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lerno::fuzz::Reader in(data, size);
  std::vector<AnswerRecord> answers;
  std::vector<SessionRecord> sessions;
  // The empty day lets rows carry no day at all.
  const QString days[] = {QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02"), QStringLiteral("")};
  while (in.restSize() > 0 && answers.size() < 64) {
    const auto kind = in.take<std::uint8_t>();
    // The kind byte with its high bit set makes a session row, otherwise an answer. Bits 0-1 give
    // the session id and kind >> 2 modulo 3 picks the day. For example, 0xC5 gives session 1 on
    // the second day, with an end time.
    if (kind & 0x80) {
      SessionRecord s;
      s.id = kind & 3;
      s.startedMs = in.take<std::int64_t>();
      if (kind & 0x40)
        s.endedMs = in.take<std::int64_t>();
      s.day = days[(kind >> 2) % 3];
      sessions.push_back(s);
      continue;
    }
    AnswerRecord a;
    a.sessionId = kind & 3;
    a.atMs = in.take<std::int64_t>();
    a.day = days[(kind >> 2) % 3];
    // Four sent letters against five typed ones means some answers can never be correct. A zero
    // key byte, which is also what an exhausted input reads as, gives no typed character and a
    // time-out.
    a.sent = QChar(u'a' + in.take<std::uint8_t>() % 4);
    const auto key = in.take<std::uint8_t>();
    a.typed = key ? QChar(u'a' + key % 5) : QChar();
    a.timedOut = !key;
    a.correct = a.typed == a.sent;
    a.stray = kind & 0x20;
    if (kind & 0x10)
      a.reactionMs = in.take<std::int32_t>();
    a.charWpm = in.take<std::uint8_t>();
    a.overallWpm = a.charWpm;
    answers.push_back(a);
  }
  // The last answer's time may be any 64-bit value, even earlier than other rows.
  const std::int64_t now = answers.empty() ? 0 : answers.back().atMs;
  // The totals count every answer under 'a', whatever each one sent, so the statistics meet totals
  // that disagree with the rows.
  CharacterTotals totals{QChar(u'a'), int(answers.size()), 0};
  const CharacterStats stats = characterStats(totals, answers, answers, now);
  weakness(stats);
  confusions(answers, 5);
  const std::vector<DayProgress> progress = progressByDay(answers, sessions, days[0], days[1]);
  describeProgress(progress);
  for (const AnswerRecord& a : answers)
    csvLine(a);
  return 0;
}
