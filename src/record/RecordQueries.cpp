#include "record/RecordQueries.h"

#include <QDate>
#include <QDateTime>
#include <map>

namespace lerno::record {

namespace {
QString dayBefore(std::int64_t nowMs, int days) {
  return QDateTime::fromMSecsSinceEpoch(nowMs).date().addDays(-days).toString(Qt::ISODate);
}
} // namespace

StatisticsData loadStatistics(RecordStore& store, const QString& order, std::int64_t nowMs) {
  StatisticsData data;
  std::map<QChar, CharacterTotals> totals;
  for (const CharacterTotals& t : store.characterTotals())
    totals[t.character] = t;
  // One read of the recent days serves both the trends (14 days) and the progress chart.
  const std::vector<AnswerRecord> recentDays = store.answersFrom(dayBefore(nowMs, ProgressDays - 1));
  std::map<QChar, std::vector<AnswerRecord>> byCharacter;
  for (const AnswerRecord& a : recentDays)
    byCharacter[a.sent].push_back(a);

  for (const QChar c : order) {
    CharacterTotals t = totals.count(c) ? totals[c] : CharacterTotals{c, 0, 0};
    const auto latest =
        t.answers > 0 ? store.latestAnswers(c, LatestPerCharacter) : std::vector<AnswerRecord>();
    data.characters.push_back(characterStats(t, latest, byCharacter[c], nowMs));
  }
  data.confusions = confusions(store.mistakes(), ConfusionsShown);
  const auto sessions = store.sessionsFrom(dayBefore(nowMs, ProgressDays - 1));
  data.days = progressByDay(recentDays, sessions, dayBefore(nowMs, ProgressDays - 1), dayOf(nowMs));
  return data;
}

std::optional<QString> weakCharacterText(RecordStore& store, const DrawSource& draw) {
  const auto last = store.lastSession();
  if (!last)
    return std::nullopt;
  const QString characters = last->charsAtEnd.isEmpty() ? last->charsAtStart : last->charsAtEnd;
  std::vector<double> weights;
  bool anyAnswered = false;
  for (const QChar c : characters) {
    const auto latest = store.latestAnswers(c, LatestPerCharacter);
    const auto answered = std::count_if(latest.begin(), latest.end(), counts);
    anyAnswered = anyAnswered || answered > 0;
    const CharacterTotals t{c, static_cast<int>(answered), 0};
    weights.push_back(weakness(characterStats(t, latest, {}, 0)));
  }
  if (!anyAnswered)
    return std::nullopt;
  return weightedGroups(characters, weights, WeakGroupCount, draw);
}

CharacterWeights weakCharacterWeights(RecordStore& store) { return weakCharacterWeights(store.characterTotals()); }

} // namespace lerno::record
