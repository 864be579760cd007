// The memory model of daily practice at a heavy learner's size: one million answers over a
// thousand days. Measures replaying every character's memory from scratch (from plain
// answers, and from record rows with their day text), planning one session from the
// replayed memories item by item, the choice of one next item, and the update after one
// answer that the practice window makes.
//
//   bench_review   (goals: replay under 1 s, planning under 50 ms, one update under 50 us)
#include "record/AnswerRecord.h"
#include "record/MemoryCache.h"
#include "record/RecordStore.h"
#include "review/Planner.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>
#include <random>

using namespace lerno;
using namespace lerno::review;

namespace {

const QString Order = QStringLiteral("q7zg098o1jpwlram6bxdyckn23fu45vhsite.,?/");
constexpr int Answers = 1'000'000;
constexpr int Days = 1000;
const QDate FirstDay(2024, 1, 1);

// Generated answers: a thousand a day, the characters further along the order harder and
// slower, a tenth of them in noise.
const std::vector<ReviewAnswer>& answers() {
  static const std::vector<ReviewAnswer> generated = [] {
    std::mt19937 random(20);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<ReviewAnswer> all;
    all.reserve(Answers);
    for (int i = 0; i < Answers; ++i) {
      const int position = static_cast<int>(unit(random) * Order.size());
      ReviewAnswer a;
      a.day = FirstDay.addDays(i / (Answers / Days));
      a.sent = Order.at(position);
      a.timedOut = unit(random) < 0.03;
      a.correct = !a.timedOut && unit(random) >= 0.05 + 0.3 * position / 40.0;
      if (!a.timedOut)
        a.reactionMs = 200 + static_cast<int>(unit(random) * (200 + 10 * position));
      if (unit(random) < 0.1)
        a.conditions.snrDb = 20 - 5 * static_cast<int>(unit(random) * 5);
      all.push_back(a);
    }
    return all;
  }();
  return generated;
}

const std::vector<record::AnswerRecord>& rows() {
  static const std::vector<record::AnswerRecord> converted = [] {
    std::vector<record::AnswerRecord> all;
    all.reserve(Answers);
    for (const auto& a : answers()) {
      record::AnswerRecord row;
      row.day = a.day.toString(Qt::ISODate);
      row.sent = a.sent;
      row.correct = a.correct;
      row.timedOut = a.timedOut;
      row.reactionMs = a.reactionMs;
      row.charWpm = a.charWpm;
      all.push_back(row);
    }
    return all;
  }();
  return converted;
}

void ReplayMillionAnswers(benchmark::State& state) {
  const auto& all = answers();
  for (auto _ : state)
    benchmark::DoNotOptimize(replayAnswers(all));
  state.SetItemsProcessed(state.iterations() * Answers);
}
BENCHMARK(ReplayMillionAnswers)->Unit(benchmark::kMillisecond);

// From rows as the record holds them: the day as text, parsed for each answer.
void ReplayMillionRecordRows(benchmark::State& state) {
  const auto& all = rows();
  for (auto _ : state) {
    std::vector<ReviewAnswer> converted;
    converted.reserve(all.size());
    for (const auto& row : all)
      if (const auto answer = reviewAnswerOf(row))
        converted.push_back(*answer);
    benchmark::DoNotOptimize(replayAnswers(converted));
  }
  state.SetItemsProcessed(state.iterations() * Answers);
}
BENCHMARK(ReplayMillionRecordRows)->Unit(benchmark::kMillisecond);

// A 5-minute session (a few hundred items) planned item by item from the replayed
// memories, with hardening on, over all 40 characters.
void PlanSession(benchmark::State& state) {
  const auto memories = replayAnswers(answers());
  const QDate today = FirstDay.addDays(Days + 3);
  for (auto _ : state)
    benchmark::DoNotOptimize(planSession({memories, today, Order, true}, 300));
}
BENCHMARK(PlanSession)->Unit(benchmark::kMicrosecond);

// The choice of the next item after an answer, half-way through such a session: what the
// practice window waits for between two characters.
void PlanNextItem(benchmark::State& state) {
  const auto memories = replayAnswers(answers());
  const PlanRequest request{memories, FirstDay.addDays(Days + 3), Order, true};
  SessionPlanner halfWay;
  for (int i = 0; i < 150; ++i)
    halfWay.next(request);
  for (auto _ : state) {
    SessionPlanner planner = halfWay;
    benchmark::DoNotOptimize(planner.next(request));
  }
}
BENCHMARK(PlanNextItem)->Unit(benchmark::kMicrosecond);

// One more answer for a character with a long history.
void UpdateAfterOneAnswer(benchmark::State& state) {
  const auto memories = replayAnswers(answers());
  CharacterMemory memory = memories.front();
  ReviewAnswer answer = answers().front();
  answer.sent = memory.character;
  int day = 0;
  for (auto _ : state) {
    answer.day = FirstDay.addDays(Days + day++ / 4); // new days and same-day answers alike
    applyAnswer(memory, answer);
    benchmark::DoNotOptimize(memory);
  }
}
BENCHMARK(UpdateAfterOneAnswer)->Unit(benchmark::kNanosecond);

// What the window's thread does for each recorded answer: the live memory loaded from a
// record takes one more and gives its character's cache rows. Its cost is that of one
// character's memory, whatever the record's size: a record of 20,000 answers (20 days, every
// character reviewed each day) keeps the set-up short.
void LiveMemoryAfterOneAnswer(benchmark::State& state) {
  QTemporaryDir dir;
  record::RecordStore store(dir.filePath(QStringLiteral("record.sqlite")));
  std::optional<std::int64_t> session;
  if (store.open())
    session = store.beginSession({});
  std::vector<record::AnswerRecord> recorded(rows().begin(), rows().begin() + 20'000);
  for (auto& row : recorded)
    row.sessionId = session.value_or(0);
  if (!session || !store.addAnswers(recorded)) {
    state.SkipWithError("the record could not be written");
    return;
  }
  record::LiveMemory live;
  if (!live.load(store)) {
    state.SkipWithError("the record could not be read");
    return;
  }
  record::AnswerRecord row = recorded.front();
  int day = 0;
  for (auto _ : state) {
    row.day = FirstDay.addDays(Days + day++ / 4).toString(Qt::ISODate);
    benchmark::DoNotOptimize(live.add(row));
  }
}
BENCHMARK(LiveMemoryAfterOneAnswer)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
