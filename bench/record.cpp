// The learning record at a heavy learner's size: one million answers over a thousand days and
// a month of sending and copy practice, generated through the store. Measures what the drill
// waits for when it records an answer (and, beside it, the write-through commit that the
// writer's thread does), opening the statistics window, the weak-characters draw, replaying
// the memory model from scratch, Daily Practice's first Start and the size of the file.
//
//   bench_record                      run the measurements (about a minute to generate)
//   bench_record --seed FILE DAYS N   add one drill session of N generated answers, DAYS days
//                                     ago, to the record FILE (for screenshots and trials)
#include "OffscreenBenchmarks.h"
#include "platform/Random.h"
#include "record/LearningRecord.h"
#include "record/MemoryCache.h"
#include "record/RecordQueries.h"
#include "record/RecordWriter.h"
#include "record/StatisticsWindow.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <random>

using namespace lerno::record;

namespace {

const QString Order = QStringLiteral("q7zg098o1jpwlram6bxdyckn23fu45vhsite.,?/");
constexpr int Answers = 1'000'000;
constexpr int Days = 1000;
constexpr int SendingsPerDay = 100; // words keyed; half as many items copied

// One generated drill session: characters harder further along the order, some confused
// with their neighbours, a few time-outs and stray keys.
void addSession(RecordStore& store, std::mt19937& random, std::int64_t startMs, int answers, int charsInUse) {
  SessionRecord session;
  session.startedMs = startMs;
  session.day = dayOf(startMs);
  session.method = QStringLiteral("Varden");
  session.charsAtStart = Order.left(charsInUse);
  const auto id = store.beginSession(session);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::vector<AnswerRecord> rows;
  rows.reserve(static_cast<std::size_t>(answers));
  std::int64_t at = startMs;
  for (int i = 0; i < answers; ++i) {
    const int position = static_cast<int>(unit(random) * charsInUse);
    const double hardness = 0.05 + 0.3 * position / 40.0;
    AnswerRecord a;
    a.sessionId = *id;
    at += 1500 + static_cast<int>(unit(random) * 1500);
    a.atMs = at;
    a.day = session.day;
    a.sent = Order.at(position);
    const double r = unit(random);
    a.timedOut = r < 0.03;
    a.correct = !a.timedOut && r >= hardness;
    if (!a.timedOut) {
      a.typed = a.correct ? a.sent : Order.at((position + 1) % 40);
      a.reactionMs = 250 + static_cast<int>(unit(random) * (600 + 2000 * hardness));
      a.stray = a.correct && unit(random) < 0.03;
    }
    a.charWpm = 20;
    a.overallWpm = 12;
    a.method = session.method;
    rows.push_back(a);
  }
  store.addAnswers(rows);
  store.endSession(*id, at + 1000, session.charsAtStart, 50);
}

// One day of sending and copy practice: words keyed, some decoded with a character wrong, and
// copied items with their scores.
void addSendingAndCopy(RecordStore& store, std::mt19937& random, std::int64_t startMs) {
  static const QStringList Words{QStringLiteral("cq"), QStringLiteral("test"), QStringLiteral("paris"),
                                 QStringLiteral("de"), QStringLiteral("5nn"),  QStringLiteral("qth"),
                                 QStringLiteral("73"), QStringLiteral("rig")};
  SessionRecord session;
  session.startedMs = startMs;
  session.day = dayOf(startMs);
  session.source = QStringLiteral("sending");
  const auto id = store.beginSession(session);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < SendingsPerDay; ++i) {
    SendingRecord word;
    word.sessionId = *id;
    word.atMs = startMs + i * 3000;
    word.day = session.day;
    word.target = Words.at(static_cast<qsizetype>(unit(random) * static_cast<double>(Words.size())));
    word.decoded = word.target.toUpper();
    if (unit(random) < 0.1)
      word.decoded[static_cast<qsizetype>(unit(random) * static_cast<double>(word.decoded.size()))] = u'E';
    word.wpm = 15 + 5 * unit(random);
    word.rating = static_cast<int>(50 + 40 * unit(random));
    store.addSending(word);
    if (i % 2 == 0) {
      CopyRecord copy;
      copy.sessionId = *id;
      copy.atMs = word.atMs;
      copy.day = word.day;
      copy.material = QStringLiteral("Words");
      copy.sent = word.target;
      copy.typed = word.decoded;
      copy.score = 100 * unit(random);
      store.addCopy(copy);
    }
  }
  store.endSession(*id, startMs + SendingsPerDay * 3000, {}, 0);
}

struct GeneratedRecord {
  QTemporaryDir dir;
  QString path;
  double generateSeconds = 0;
  std::int64_t nowMs = 0;

  GeneratedRecord() : path(dir.filePath(QString::fromLatin1(RecordFileName))) {
    QElapsedTimer timer;
    timer.start();
    RecordStore store(path);
    if (!store.open())
      std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
    std::mt19937 random(12);
    nowMs = QDateTime::currentMSecsSinceEpoch();
    for (int day = Days; day > 0; --day)
      addSession(store, random, nowMs - day * DayMs, Answers / Days, std::min(40, 2 + (Days - day) / 20));
    for (int day = ProgressDays; day > 0; --day) // the days the statistics read them for
      addSendingAndCopy(store, random, nowMs - day * DayMs + DayMs / 2);
    generateSeconds = static_cast<double>(timer.elapsed()) / 1000.0;
  }
  double megabytes() const {
    double bytes = 0;
    for (const QString& part : QStringList{path, path + QStringLiteral("-wal")})
      bytes += static_cast<double>(QFileInfo(part).size());
    return bytes / 1e6;
  }
};

GeneratedRecord& generated() {
  static GeneratedRecord record;
  return record;
}

double medianOf(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

AnswerRecord sampleAnswer(std::int64_t sessionId) {
  AnswerRecord a;
  a.sessionId = sessionId;
  a.atMs = QDateTime::currentMSecsSinceEpoch();
  a.day = dayOf(a.atMs);
  a.sent = u'k';
  a.typed = u'k';
  a.correct = true;
  a.reactionMs = 480;
  a.charWpm = 20;
  a.overallWpm = 12;
  a.method = QStringLiteral("Koch");
  return a;
}

// What the drill waits for: handing one answer to the writer's thread.
void RecordOneAnswer(benchmark::State& state) {
  auto store = std::make_unique<RecordStore>(generated().path);
  store->open();
  const auto session = store->beginSession({0,
                                            generated().nowMs,
                                            {},
                                            dayOf(generated().nowMs),
                                            QStringLiteral("Koch"),
                                            QStringLiteral("km"),
                                            {},
                                            {}});
  RecordWriter writer(std::move(store), [](Failure, QString) {});
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    writer.post([a = sampleAnswer(*session)](RecordStore& s) { return s.addAnswer(a); });
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
    state.PauseTiming();
    writer.flush(); // answers come seconds apart: each finds the writer idle
    state.ResumeTiming();
  }
  state.counters["median_us"] = medianOf(times);
}
BENCHMARK(RecordOneAnswer)->Iterations(200)->Unit(benchmark::kMicrosecond);

// The commit itself, written through to the disk, on the writer's thread.
void CommitOneAnswer(benchmark::State& state) {
  RecordStore store(generated().path);
  store.open();
  const auto session = store.beginSession({0,
                                           generated().nowMs,
                                           {},
                                           dayOf(generated().nowMs),
                                           QStringLiteral("Koch"),
                                           QStringLiteral("km"),
                                           {},
                                           {}});
  std::vector<double> times;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    store.addAnswer(sampleAnswer(*session));
    const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
    times.push_back(took.count());
  }
  state.counters["median_us"] = medianOf(times);
}
BENCHMARK(CommitOneAnswer)->Iterations(100)->Unit(benchmark::kMicrosecond);

// Opening the window: a fresh connection, every query, the tables filled, the window shown
// and painted; with the memory model's figures (worked out on a thread beside the window's)
// shown too, or without waiting for them.
void OpenStatistics(benchmark::State& state) {
  generated();
  const bool withMemory = state.range(0) != 0;
  for (auto _ : state) {
    RecordStore store(generated().path);
    store.open();
    StatisticsWindow window([&store] { return &store; }, [] { return Order; },
                            [] { return generated().nowMs; });
    window.refresh();
    window.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(window.grab());
    state.PauseTiming();
    if (!withMemory)
      window.finishMemory(); // the thread ends outside the measured time
    state.ResumeTiming();
    if (withMemory) {
      window.finishMemory();
      benchmark::DoNotOptimize(window.grab());
    }
  }
  state.counters["answers"] = Answers;
  state.counters["database_MB"] = generated().megabytes();
  state.counters["generate_s"] = generated().generateSeconds;
}
BENCHMARK(OpenStatistics)
    ->ArgName("with_memory")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The parts of opening the window, one by one.
void StatisticsQueries(benchmark::State& state) {
  RecordStore store(generated().path);
  store.open();
  const QString month = dayOf(generated().nowMs - 29 * DayMs);
  for (auto _ : state) {
    switch (state.range(0)) {
    case 0:
      benchmark::DoNotOptimize(store.characterTotals());
      break;
    case 1:
      benchmark::DoNotOptimize(store.mistakes());
      break;
    case 2:
      benchmark::DoNotOptimize(store.answersFrom(month));
      break;
    case 3:
      for (const QChar c : Order)
        benchmark::DoNotOptimize(store.latestAnswers(c, LatestPerCharacter));
      break;
    case 4:
      // The memory model's columns and the characters known per day: every answer replayed.
      benchmark::DoNotOptimize(loadMemoryFigures(store, generated().nowMs));
      break;
    case 6:
      benchmark::DoNotOptimize(loadStatistics(store, Order, generated().nowMs));
      break;
    case 7:
      // Sending practice's words of the month aligned with their targets.
      benchmark::DoNotOptimize(sendingMistakes(store.sendingsFrom(month)));
      break;
    case 5: {
      // The read of every answer alone, what the replay above waits for.
      int n = 0;
      store.forEachReviewAnswer([&n](const lerno::review::ReviewAnswer&) { ++n; });
      benchmark::DoNotOptimize(n);
      break;
    }
    default:
      break;
    }
  }
}
BENCHMARK(StatisticsQueries)->DenseRange(0, 7)->Unit(benchmark::kMillisecond)->Iterations(5);

void WeakCharactersDraw(benchmark::State& state) {
  RecordStore store(generated().path);
  store.open();
  // The draw takes the characters of the last drill: make it one with all forty.
  const auto last = store.beginSession(
      {0, generated().nowMs, {}, dayOf(generated().nowMs), QStringLiteral("Varden"), Order, {}, {}});
  store.endSession(*last, generated().nowMs, Order, 40);
  for (auto _ : state)
    benchmark::DoNotOptimize(weakCharacterText(store, lerno::RandomDraw));
}
BENCHMARK(WeakCharactersDraw)->Unit(benchmark::kMillisecond)->Iterations(20);

// Daily Practice's first Start on the whole record: the time the window's thread spends before
// it can plan the first item. Without loading ahead (0), Start replays the memory while the
// window waits, as it did before the replay moved to a thread of its own; loaded ahead (1), the
// replay starts as the window opens and Start comes once it is ready (the learner's reading
// the window meanwhile is not counted).
void FirstDailyStart(benchmark::State& state) {
  generated();
  const bool ahead = state.range(0) != 0;
  double windowMs = 0;
  for (auto _ : state) {
    LearningRecord record(generated().path);
    QElapsedTimer onWindow;
    onWindow.start();
    if (ahead) {
      record.loadMemory(); // the window opens
      double ms = static_cast<double>(onWindow.nsecsElapsed()) / 1e6;
      state.PauseTiming();
      QEventLoop ready;
      QObject::connect(&record, &LearningRecord::memoryLoaded, &ready, &QEventLoop::quit);
      if (!record.memoryReady())
        ready.exec();
      state.ResumeTiming();
      onWindow.restart();
      benchmark::DoNotOptimize(record.memories()); // Start
      ms += static_cast<double>(onWindow.nsecsElapsed()) / 1e6;
      windowMs += ms;
    } else {
      benchmark::DoNotOptimize(record.memories()); // Start
      windowMs += static_cast<double>(onWindow.nsecsElapsed()) / 1e6;
    }
    state.PauseTiming();
    record.finishWrites(); // the cache written anew, on the writer's thread
    state.ResumeTiming();
  }
  state.counters["window_thread_ms"] = windowMs / static_cast<double>(state.iterations());
}
BENCHMARK(FirstDailyStart)->ArgName("loaded_ahead")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// The memory model replayed from every answer and its cache written anew.
void RebuildCharacterMemory(benchmark::State& state) {
  RecordStore store(generated().path);
  store.open();
  for (auto _ : state)
    benchmark::DoNotOptimize(rebuildCharacterMemory(store));
}
BENCHMARK(RebuildCharacterMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

int seed(const QString& path, int daysAgo, int answers) {
  RecordStore store(path);
  if (!store.open()) {
    std::fprintf(stderr, "%s\n", qPrintable(failureMessage(store.failure(), path, store.failureDetail())));
    return 1;
  }
  std::mt19937 random(static_cast<unsigned>(daysAgo));
  addSession(store, random, QDateTime::currentMSecsSinceEpoch() - daysAgo * DayMs, answers, 6);
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc == 5 && QByteArray(argv[1]) == "--seed")
    return seed(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt());
  return lerno::bench::RunOffscreenBenchmarks(argc, argv);
}
