/*
 * Computes the learning record's statistics as plain functions of rows that are already loaded,
 * with no database access. `counts` decides which answers are counted, `accuracy` and
 * `medianReaction` build on it, and `trendOf` and `characterStats` combine these per character.
 * `progressByDay` groups answers and sessions by day key, `addCopyAndSending` adds daily means to
 * the days it returns, and `describeProgress` turns them into sentences. `weakCharacterWeights`
 * and `weightedGroups` turn misses into drawing weights, and the CSV functions write answers out.
 */
#include "record/RecordStats.h"

#include "copy/CopyScoring.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace lerno::record {

// Day keys are ISO dates ("yyyy-MM-dd"), so the QString-keyed maps below order them by date.
QString dayText(QDate date) {
  return date.toString(Qt::ISODate);
}

// The milliseconds are read in local time, so an answer belongs to the local calendar day it was
// given on.
QString dayOf(std::int64_t atMs) {
  return dayText(QDateTime::fromMSecsSinceEpoch(atMs).date());
}

// A malformed day string gives an invalid QDate rather than an error.
QDate dateOfDay(QStringView day) {
  return QDate::fromString(day, Qt::ISODate);
}

// Taking the vector by value lets nth_element reorder a private copy. For an even count, `middle`
// is the upper of the two middle values, and every element before it is no greater, so the largest
// of those is the lower one. For example, {4, 1, 3, 2} gives 3 and 2, so the median is 2.5.
std::optional<double> median(std::vector<double> values) {
  if (values.empty())
    return std::nullopt;
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2 == 1)
    return *middle;
  const double below = *std::max_element(values.begin(), middle);
  return (below + *middle) / 2.0;
}

// This is the one rule for counted rows that every statistic here applies. Timed-out answers
// count, as wrong ones.
bool counts(const AnswerRecord& answer) {
  return !answer.stray;
}

// Stray rows leave both the numerator and the denominator. For example, 3 right out of 4 counted
// rows gives 0.75.
std::optional<double> accuracy(std::span<const AnswerRecord> answers) {
  int total = 0;
  int right = 0;
  for (const AnswerRecord& a : answers) {
    if (!counts(a))
      continue;
    ++total;
    right += a.correct ? 1 : 0;
  }
  if (total == 0)
    return std::nullopt;
  return static_cast<double>(right) / total;
}

// Only right answers with a reaction time are used. A row sent at 0 wpm adds to the milliseconds
// but not to the dits, so the two medians may come from different sets. At 20 wpm a dit is 1200 /
// 20 = 60 ms, so a 300 ms reaction is 5 dits.
Reaction medianReaction(std::span<const AnswerRecord> answers) {
  std::vector<double> ms;
  std::vector<double> dits;
  for (const AnswerRecord& a : answers) {
    if (!counts(a) || !a.correct || !a.reactionMs)
      continue;
    ms.push_back(*a.reactionMs);
    if (a.charWpm > 0)
      dits.push_back(*a.reactionMs / (1200.0 / a.charWpm));
  }
  return {median(std::move(ms)), median(std::move(dits))};
}

// Unknown has no name and yields an empty string.
QString trendName(Trend trend) {
  switch (trend) {
  case Trend::Better:
    return QStringLiteral("better");
  case Trend::Same:
    return QStringLiteral("same");
  case Trend::Worse:
    return QStringLiteral("worse");
  case Trend::Unknown:
    break;
  }
  return QString();
}

Trend trendOf(std::span<const AnswerRecord> answers, std::int64_t nowMs) {
  const std::int64_t weekStart = nowMs - 7 * DayMs;
  const std::int64_t previousStart = nowMs - 14 * DayMs;
  std::vector<AnswerRecord> thisWeek;
  std::vector<AnswerRecord> weekBefore;
  for (const AnswerRecord& a : answers) {
    if (!counts(a) || a.atMs > nowMs || a.atMs < previousStart)
      continue;
    (a.atMs >= weekStart ? thisWeek : weekBefore).push_back(a);
  }
  if (thisWeek.size() < TrendMinimumAnswers || weekBefore.size() < TrendMinimumAnswers)
    return Trend::Unknown;
  const double change = *accuracy(thisWeek) - *accuracy(weekBefore);
  if (change > TrendMargin)
    return Trend::Better;
  if (change < -TrendMargin)
    return Trend::Worse;
  return Trend::Same;
}

// Overall accuracy comes from the running totals, not from rows. Recent accuracy uses the first
// RecentAnswers counted rows of `recent`, which is newest first. Reaction uses all of `recent`,
// and the trend uses `window`.
CharacterStats characterStats(const CharacterTotals& totals, std::span<const AnswerRecord> recent,
                              std::span<const AnswerRecord> window, std::int64_t nowMs) {
  CharacterStats stats;
  stats.character = totals.character;
  stats.answers = totals.answers;
  if (totals.answers > 0)
    stats.overallAccuracy = static_cast<double>(totals.correct) / totals.answers;
  std::vector<AnswerRecord> latest;
  for (const AnswerRecord& a : recent) {
    if (!counts(a))
      continue;
    latest.push_back(a);
    if (latest.size() == RecentAnswers)
      break;
  }
  stats.recentAccuracy = accuracy(latest);
  stats.reaction = medianReaction(recent);
  stats.trend = trendOf(window, nowMs);
  return stats;
}

// Only counted wrong answers that were actually typed count; timed-out answers have no typed key.
// A negative `top` is treated as 0 and gives an empty list.
std::vector<Confusion> confusions(std::span<const AnswerRecord> answers, int top) {
  std::map<std::pair<QChar, QChar>, int> counted;
  for (const AnswerRecord& a : answers) {
    if (counts(a) && !a.correct && !a.timedOut)
      ++counted[{a.sent, a.typed}];
  }
  std::vector<Confusion> list;
  list.reserve(counted.size());
  for (const auto& [pair, count] : counted)
    list.push_back({pair.first, pair.second, count});
  // The map is ordered by pair already; a stable sort keeps that order among equal counts.
  std::stable_sort(list.begin(), list.end(),
                   [](const Confusion& a, const Confusion& b) { return a.count > b.count; });
  if (list.size() > static_cast<std::size_t>(std::max(top, 0)))
    list.resize(static_cast<std::size_t>(std::max(top, 0)));
  return list;
}

namespace {
constexpr double DayMinutes = 24 * 60;

// A session's length in minutes, at most a day: a damaged or hand-edited record may hold any
// times, and a drill left running for days is not days of practice.
double practiceMinutes(std::int64_t startedMs, std::int64_t endedMs) {
  // A session that ends at or before its start has no length.
  if (endedMs <= startedMs)
    return 0.0;
  // Unsigned, as the difference of two extreme times does not fit a signed one.
  const auto lengthMs = static_cast<std::uint64_t>(endedMs) - static_cast<std::uint64_t>(startedMs);
  // For example, a 30-minute session is 1,800,000 ms, which gives 30.0 minutes. Anything longer
  // than DayMs is cut to 1440 minutes.
  return static_cast<double>(std::min<std::uint64_t>(lengthMs, DayMs)) / 60000.0;
}

// A figure rounded for reading; one beyond the range of int is shown at its end.
int spoken(double value) {
  // NaN reads as 0, values beyond the int range are pinned to ±INT_MAX, and everything else is
  // rounded half away from zero.
  constexpr double Highest = std::numeric_limits<int>::max();
  return std::isnan(value)   ? 0
         : value >= Highest  ? std::numeric_limits<int>::max()
         : value <= -Highest ? -std::numeric_limits<int>::max()
                             : qRound(value);
}
} // namespace

// A session's minutes go to its start day even if it runs past midnight. A session that was never
// ended lasts until its last answer, or counts 0 minutes when it has none. If firstDay is invalid,
// the loop yields no days.
std::vector<DayProgress> progressByDay(std::span<const AnswerRecord> answers,
                                       std::span<const SessionRecord> sessions, const QString& firstDay,
                                       const QString& lastDay) {
  std::map<QString, std::vector<AnswerRecord>> byDay;
  std::map<std::int64_t, std::int64_t> lastAnswerOfSession;
  for (const AnswerRecord& a : answers) {
    byDay[a.day].push_back(a);
    // A new map entry starts at 0, so max() takes the session's latest answer time.
    auto& last = lastAnswerOfSession[a.sessionId];
    last = std::max(last, a.atMs);
  }
  std::map<QString, double> minutes;
  for (const SessionRecord& s : sessions) {
    std::int64_t end = s.startedMs;
    if (s.endedMs)
      end = *s.endedMs;
    else if (const auto it = lastAnswerOfSession.find(s.id); it != lastAnswerOfSession.end())
      end = it->second;
    minutes[s.day] += practiceMinutes(s.startedMs, end);
  }

  std::vector<DayProgress> days;
  const QDate last = QDate::fromString(lastDay, Qt::ISODate);
  for (QDate d = QDate::fromString(firstDay, Qt::ISODate); d.isValid() && d <= last; d = d.addDays(1)) {
    DayProgress progress;
    progress.day = d.toString(Qt::ISODate);
    // This lookup with operator[] may add empty entries to the local maps, which changes no
    // result.
    progress.minutes = std::min(minutes[progress.day], DayMinutes); // two copies may overlap
    const auto& rows = byDay[progress.day];
    progress.accuracy = accuracy(rows);
    progress.medianReactionMs = medianReaction(rows).ms;
    days.push_back(progress);
  }
  return days;
}

namespace {
// Mean of the values per day, none for a day without any.
template <class Row>
void addDailyMeans(std::vector<DayProgress>& days, std::span<const Row> rows,
                   std::optional<double> (*value)(const Row&), std::optional<double> DayProgress::*into) {
  // Values that are absent or not finite are skipped. A day with nothing summed keeps its field as
  // it was, and sums for days outside `days` are ignored.
  std::map<QString, std::pair<double, int>> sums;
  for (const Row& row : rows)
    if (const auto v = value(row); v && std::isfinite(*v)) {
      auto& [sum, count] = sums[row.day];
      sum += *v;
      ++count;
    }
  for (DayProgress& d : days)
    if (const auto it = sums.find(d.day); it != sums.end())
      d.*into = it->second.first / it->second.second;
}
} // namespace

// Every copy has a score and every sending has a rating, so only the sending speed can be missing
// for a row.
void addCopyAndSending(std::vector<DayProgress>& days, std::span<const CopyRecord> copies,
                       std::span<const SendingRecord> sendings) {
  addDailyMeans<CopyRecord>(
      days, copies, [](const CopyRecord& c) -> std::optional<double> { return c.score; },
      &DayProgress::copyScore);
  // A word too short to time has no speed.
  addDailyMeans<SendingRecord>(
      days, sendings,
      [](const SendingRecord& s) { return s.wpm > 0 ? std::optional<double>(s.wpm) : std::nullopt; },
      &DayProgress::sendingWpm);
  addDailyMeans<SendingRecord>(
      days, sendings, [](const SendingRecord& s) -> std::optional<double> { return s.rating; },
      &DayProgress::fistRating);
}

// A day reads as "no practice" only when it has no minutes, accuracy, copy score or fist rating. A
// sending always brings a rating, so a sending speed alone never reaches that branch. The known
// count is added in both branches.
QString describeProgress(std::span<const DayProgress> days) {
  QStringList sentences;
  for (const DayProgress& d : days) {
    QString s = d.day + QStringLiteral(": ");
    if (d.minutes <= 0 && !d.accuracy && !d.copyScore && !d.fistRating) {
      s += QStringLiteral("no practice");
    } else {
      s += QStringLiteral("%1 minutes").arg(spoken(d.minutes));
      if (d.accuracy)
        s += QStringLiteral(", %1% right").arg(spoken(*d.accuracy * 100));
      if (d.medianReactionMs)
        s += QStringLiteral(", median reaction %1 ms").arg(spoken(*d.medianReactionMs));
      if (d.copyScore)
        s += QStringLiteral(", copy score %1").arg(spoken(*d.copyScore));
      if (d.sendingWpm)
        s += QStringLiteral(", sent at %1 wpm").arg(spoken(*d.sendingWpm));
      if (d.fistRating)
        s += QStringLiteral(", fist rating %1").arg(spoken(*d.fistRating));
    }
    if (d.known > 0)
      s += d.known == 1 ? QStringLiteral(", 1 character known")
                        : QStringLiteral(", %1 characters known").arg(*d.known);
    sentences << s + QLatin1Char('.');
  }
  return sentences.join(QLatin1Char(' '));
}

// Each target is aligned with its decoding. Marks with a null sent character (extra decoded
// characters) and spaces (word gaps) are skipped, and every other mark counts as one time the
// character was sent.
std::vector<SendingMistake> sendingMistakes(std::span<const SendingRecord> sendings) {
  struct Tally {
    int sent = 0;
    int missed = 0;
    std::map<QChar, int> decodedAs;
  };
  std::map<QChar, Tally> tallies;
  for (const SendingRecord& s : sendings) {
    for (const CopyMark& mark : AlignCopy(s.target, s.decoded).marks) {
      if (mark.sent.isNull() || mark.sent.isSpace())
        continue; // an extra character, or a word gap
      Tally& t = tallies[mark.sent];
      ++t.sent;
      if (mark.kind == CopyMarkKind::Missed)
        ++t.missed;
      else if (mark.kind == CopyMarkKind::Wrong)
        ++t.decodedAs[mark.typed];
    }
  }
  std::vector<SendingMistake> list;
  for (const auto& [character, t] : tallies) {
    // `wrong` starts at the miss count and adds every wrong decoding. For example, 'K' missed 2
    // times, decoded as 'N' once and as 'R' 3 times gives wrong = 6. Because `most` starts at 2,
    // only 'R' beats it, so mostOftenAs is 'R'.
    SendingMistake m{character, t.sent, t.missed, {}};
    int most = t.missed;
    for (const auto& [as, count] : t.decodedAs) {
      m.wrong += count;
      if (count > most) {
        most = count;
        m.mostOftenAs = as;
      }
    }
    if (m.wrong > 0)
      list.push_back(m);
  }
  // The tallies map is ordered by character, so a stable sort by `wrong` leaves ties in character
  // order.
  std::stable_sort(list.begin(), list.end(),
                   [](const SendingMistake& a, const SendingMistake& b) { return a.wrong > b.wrong; });
  return list;
}

namespace {
constexpr double WeaknessFloor = 0.1;     // every character can still come up
constexpr double InstantReactionMs = 300; // recognised, not worked out
constexpr double SlowReactionSpanMs = 1200;
} // namespace

// The result ranges from 0.1 to 2.1, and a character with no recent answers gets the maximum.
// Slowness rises linearly from 300 ms to 1500 ms. For example, 0.9 accuracy and a 900 ms reaction
// give slowness 0.5, so the weakness is 0.1 + 0.1 + 0.5 = 0.7.
double weakness(const CharacterStats& stats) {
  if (!stats.recentAccuracy)
    return WeaknessFloor + 2.0;
  double slowness = 0.0;
  if (stats.reaction.ms)
    slowness = std::clamp((*stats.reaction.ms - InstantReactionMs) / SlowReactionSpanMs, 0.0, 1.0);
  else
    slowness = 1.0; // never answered right yet
  return WeaknessFloor + (1.0 - *stats.recentAccuracy) + slowness;
}

// Weights are indexed by the upper-case UTF-16 code. Characters outside the table and characters
// with no answers keep the even weight. For example, 10 answers with 4 right give 6 misses, so the
// weight is 1 + 3 × 6 / 15 = 2.2. Five answers all missed give 1 + 3 × 5 / 10 = 2.5.
CharacterWeights weakCharacterWeights(std::span<const CharacterTotals> totals) {
  CharacterWeights weights = EvenCharacterWeights();
  for (const CharacterTotals& t : totals) {
    const char16_t c = t.character.toUpper().unicode();
    if (c >= weights.size() || t.answers <= 0)
      continue;
    const double misses = std::clamp(t.answers - t.correct, 0, t.answers);
    weights[c] = 1.0 + WeakCharacterBoost * misses / (t.answers + WeakCharacterPrior);
  }
  return weights;
}

QString weightedGroups(const QString& characters, std::span<const double> weights, int groups,
                       const DrawSource& draw) {
  // Only the shorter of the two lengths is used, and negative weights count as 0. No usable
  // weight, or zero groups, gives an empty string.
  const auto count = std::min<std::size_t>(static_cast<std::size_t>(characters.size()), weights.size());
  double total = 0.0;
  for (std::size_t i = 0; i < count; ++i)
    total += std::max(weights[i], 0.0);
  if (count == 0 || total <= 0.0)
    return QString();
  QString text;
  for (int g = 0; g < groups; ++g) {
    if (g > 0)
      text += QLatin1Char(' ');
    for (int k = 0; k < 5; ++k) {
      // The draw is scaled to the total weight and walked down the weights; the last character
      // takes any remainder, which keeps `i` in range. For example, weights {1, 3} and a draw of
      // 0.5 give left = 2; that is at least 1, so it drops to 1, and the walk stops at the second
      // character.
      double left = draw() * total;
      std::size_t i = 0;
      while (i + 1 < count && left >= std::max(weights[i], 0.0)) {
        left -= std::max(weights[i], 0.0);
        ++i;
      }
      text += characters.at(static_cast<qsizetype>(i));
    }
  }
  return text;
}

namespace {
// A field is quoted only when it holds a comma, a quote, CR or LF, and inner quotes are doubled:
// a"b becomes "a""b".
QString csvField(const QString& value) {
  if (!value.contains(QLatin1Char(',')) && !value.contains(QLatin1Char('"')) &&
      !value.contains(QLatin1Char('\n')) && !value.contains(QLatin1Char('\r')))
    return value;
  QString quoted = value;
  quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
  return QLatin1Char('"') + quoted + QLatin1Char('"');
}
QString flag(bool value) {
  return value ? QStringLiteral("1") : QStringLiteral("0");
}
} // namespace

// The column order must match the fields in csvLine.
QString csvHeader() {
  return QStringLiteral("session_id,at_utc,day,sent,typed,timed_out,correct,stray,reaction_ms,"
                        "char_wpm,overall_wpm,method,source,snr_db,fading,interference,filter_hz\r\n");
}

// Times are written in UTC with milliseconds, while `day` stays the stored local day. Missing
// optional values, and a null typed character, become empty fields.
QString csvLine(const AnswerRecord& a) {
  const auto optional = [](std::optional<double> value) {
    return value ? QString::number(*value) : QString();
  };
  const QStringList fields{
      QString::number(a.sessionId),
      QDateTime::fromMSecsSinceEpoch(a.atMs, Qt::UTC).toString(Qt::ISODateWithMs),
      a.day,
      QString(a.sent),
      a.typed.isNull() ? QString() : QString(a.typed),
      flag(a.timedOut),
      flag(a.correct),
      flag(a.stray),
      a.reactionMs ? QString::number(*a.reactionMs) : QString(),
      QString::number(a.charWpm),
      QString::number(a.overallWpm),
      a.method,
      a.source,
      optional(a.conditions.snrDb),
      a.conditions.fading,
      a.conditions.interference,
      optional(a.conditions.filterHz),
  };
  QStringList quoted;
  for (const QString& f : fields)
    quoted << csvField(f);
  return quoted.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

} // namespace lerno::record
