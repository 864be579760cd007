/*
 * Turns the store's rows into the figures of the statistics window and into the text and weights
 * of the weak-characters practice. loadStatistics reads the answers from the first day of the
 * progress window on just once, and gives the same rows to the per-character figures and to the
 * per-day chart. loadMemoryFigures replays every review answer apart from that. addMemoryFigures
 * then merges its result into the data loadStatistics made, matching characters by value and days
 * by position.
 */
#include "record/RecordQueries.h"

#include "record/MemoryCache.h"

#include <QDate>
#include <QDateTime>
#include <map>

namespace lerno::record {

namespace {
// Uses the local calendar date of nowMs and gives ISO text, so with days = 29 it is the first day
// of a 30-day window that ends today.
QString dayBefore(std::int64_t nowMs, int days) {
  return QDateTime::fromMSecsSinceEpoch(nowMs).date().addDays(-days).toString(Qt::ISODate);
}
} // namespace

StatisticsData loadStatistics(RecordStore& store, const QString& order, std::int64_t nowMs) {
  StatisticsData data;
  // ProgressDays - 1 because today counts as one of the days: 29 days back plus today gives the 30
  // days of the chart.
  const QString firstDay = dayBefore(nowMs, ProgressDays - 1);
  if (const auto calibration = store.latestCalibration())
    data.typingLatencyMs = calibration->medianMs;

  std::map<QChar, CharacterTotals> totals;
  for (const CharacterTotals& t : store.characterTotals())
    totals[t.character] = t;
  // One read of the recent days serves both the trends (14 days) and the progress chart.
  const std::vector<AnswerRecord> recentDays = store.answersFrom(firstDay);
  // operator[] below adds an empty list for a character with no recent answers, so characterStats
  // always gets a list.
  std::map<QChar, std::vector<AnswerRecord>> byCharacter;
  for (const AnswerRecord& a : recentDays)
    byCharacter[a.sent].push_back(a);

  for (const QChar c : order) {
    // A character of the order with no totals row gets zero counts, and its latest answers are
    // then not read.
    CharacterTotals t = totals.count(c) ? totals[c] : CharacterTotals{c, 0, 0};
    const auto latest =
        t.answers > 0 ? store.latestAnswers(c, LatestPerCharacter) : std::vector<AnswerRecord>();
    data.characters.push_back(characterStats(t, latest, byCharacter[c], nowMs));
  }
  data.confusions = confusions(store.mistakes(), ConfusionsShown);
  const auto sessions = store.sessionsFrom(firstDay);
  // The chart runs from firstDay to today, and the same recent answers that the trends used feed
  // it.
  data.days = progressByDay(recentDays, sessions, firstDay, dayOf(nowMs));
  const auto sendings = store.sendingsFrom(firstDay);
  // This adds to the day rows that progressByDay has just made, so it must come after it.
  addCopyAndSending(data.days, store.copiesFrom(firstDay), sendings);
  data.sending = sendingMistakes(sendings);
  return data;
}

std::optional<MemoryFigures> loadMemoryFigures(RecordStore& store, std::int64_t nowMs) {
  // The memory model gets the chart's first day and today, so entry i of its knownPerDay lines up
  // with data.days[i].
  MemoryStatistics memory(replaySettings(store), dateOfDay(dayBefore(nowMs, ProgressDays - 1)),
                          QDateTime::fromMSecsSinceEpoch(nowMs).date());
  // If the replay fails, no figures are returned at all rather than partial ones.
  if (!store.forEachReviewAnswer([&memory](const review::ReviewAnswer& a) { memory.add(a); }))
    return std::nullopt;
  return memory.take();
}

void addMemoryFigures(StatisticsData& data, const MemoryFigures& figures) {
  for (CharacterStats& c : data.characters) {
    const auto it = figures.columns.find(c.character);
    // A character the model has no column for gets an empty MemoryColumns.
    c.memory = it != figures.columns.end() ? it->second : MemoryColumns{};
  }
  // Days are matched by index: with 30 days and 28 counts, the last two days show 0 known.
  for (std::size_t i = 0; i < data.days.size(); ++i)
    data.days[i].known = i < figures.knownPerDay.size() ? figures.knownPerDay[i] : 0;
}

std::optional<QString> weakCharacterText(RecordStore& store, const DrawSource& draw) {
  // The last drill's characters in use (its new ones not answered yet are the weakest), then
  // every character answered in any receiving practice: drill, Daily Practice, copy.
  QString characters;
  // The last drill's characters as it ended, or as it began when it left none at the end.
  if (const auto last = store.lastSessionOf(QStringLiteral("drill")))
    characters = last->charsAtEnd.isEmpty() ? last->charsAtStart : last->charsAtEnd;
  // Answered characters are appended only once each, so every character gets one weight.
  for (const CharacterTotals& t : store.characterTotals())
    if (t.answers > 0 && !characters.contains(t.character))
      characters += t.character;
  std::vector<double> weights;
  bool anyAnswered = false;
  for (const QChar c : characters) {
    const auto latest = store.latestAnswers(c, LatestPerCharacter);
    const auto answered = std::count_if(latest.begin(), latest.end(), counts);
    anyAnswered = anyAnswered || answered > 0;
    // The totals come from the latest answers alone, and no recent days or clock are given, so the
    // weakness measures recent answering only.
    const CharacterTotals t{c, static_cast<int>(answered), 0};
    weights.push_back(weakness(characterStats(t, latest, {}, 0)));
  }
  // If none of them has a counted answer there are no groups, even when the last drill named
  // characters.
  if (!anyAnswered)
    return std::nullopt;
  return weightedGroups(characters, weights, WeakGroupCount, draw);
}

CharacterWeights weakCharacterWeights(RecordStore& store) { return weakCharacterWeights(store.characterTotals()); }

QString knownCharacters(RecordStore& store) {
  const auto last = store.lastSessionOf(QStringLiteral("review"));
  if (!last)
    return {};
  return last->charsAtEnd.isEmpty() ? last->charsAtStart : last->charsAtEnd;
}

} // namespace lerno::record
