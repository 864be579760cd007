/*
 * Builds the feedback on one decoded word and the texts that report it. FeedbackOf normalises the
 * target and the decoded text, aligns them and analyses the spans' timing. It then takes the
 * learner's marks from the spans and the ideal marks by keying the target at the analysed dit
 * length. SendingRecordOf, TimingText and the descriptions read the finished WordFeedback.
 */
#include "sending/SendingFeedback.h"

#include "sound/AudioFormat.h"

namespace lerno {

std::vector<KeyedMark> MarksOfSpans(std::span<const KeyedSpan> spans) {
  std::vector<KeyedMark> marks;
  // Time runs from the first mark. A word gap, dit, element gap and dah of 8400, 1200, 1200 and
  // 3600 samples give marks from 0 to 1200 and from 2400 to 6000; spans after the last mark only
  // move the clock.
  std::int64_t now = 0;
  for (const KeyedSpan& span : spans) {
    const bool mark = span.kind == KeyedSpanKind::Dit || span.kind == KeyedSpanKind::Dah;
    if (mark)
      marks.push_back({now, now + span.length});
    if (mark || !marks.empty()) // the silence before the first mark is not part of the word
      now += span.length;
  }
  return marks;
}

std::vector<KeyedMark> IdealMarks(const QString& word, double ditLength) {
  std::vector<KeyedMark> marks;
  if (ditLength <= 0.0)
    return marks;
  KeyingStyle style;
  style.ditLength = ditLength;
  // The word is keyed from 0 with the default dah ratio and gaps and no jitter. The edges come in
  // on and off pairs, read two at a time.
  const std::vector<ToneEdge> edges = KeyText(word, style, 0);
  for (std::size_t i = 0; i + 1 < edges.size(); i += 2)
    marks.push_back({edges[i].at, edges[i + 1].at});
  return marks;
}

WordFeedback FeedbackOf(const QString& targetWord, const DecodedWord& word) {
  WordFeedback feedback;
  feedback.target = NormaliseCopy(targetWord);
  feedback.decoded = NormaliseCopy(word.text);
  feedback.alignment = AlignCopy(feedback.target, feedback.decoded);
  const std::span<const KeyedSpan> spans = word.spans;
  feedback.timing = AnalyseTiming(spans);
  feedback.learner = MarksOfSpans(spans);
  // The ideal falls back to the decoded word when no target was given; a dit length of 0 gives no
  // ideal marks.
  feedback.ideal =
      IdealMarks(feedback.target.isEmpty() ? feedback.decoded : feedback.target, feedback.timing.ditLength);
  return feedback;
}

std::optional<double> DahDitRatio(const TimingAnalysis& timing) {
  if (!timing.measured || timing.dits.count == 0 || timing.dahs.count == 0)
    return std::nullopt;
  // The dah mean is already in dits, so it is the ratio itself.
  return timing.dahs.mean;
}

record::SendingRecord SendingRecordOf(const WordFeedback& feedback) {
  const TimingAnalysis& t = feedback.timing;
  // A mean is kept from one span and a spread only from two; otherwise the field stays empty.
  const auto mean = [](const SpanFigures& figures) {
    return figures.count ? std::optional<double>(figures.mean) : std::nullopt;
  };
  const auto spread = [](const SpanFigures& figures) {
    return figures.count >= 2 ? std::optional<double>(figures.variation) : std::nullopt;
  };
  record::SendingRecord row;
  row.target = feedback.target;
  row.decoded = feedback.decoded;
  row.wpm = t.speed;
  row.dahDitRatio = DahDitRatio(t);
  row.elementGap = mean(t.elementGaps);
  row.characterGap = mean(t.characterGaps);
  row.wordGap = mean(t.wordGaps);
  row.ditSpread = spread(t.dits);
  row.dahSpread = spread(t.dahs);
  row.elementGapSpread = spread(t.elementGaps);
  row.characterGapSpread = spread(t.characterGaps);
  row.wordGapSpread = spread(t.wordGaps);
  row.rating = t.fistRating;
  return row;
}

namespace {

QString Fixed(double value, int decimals = 1) {
  return QString::number(value, 'f', decimals);
}

QString Spread(const SpanFigures& figures) {
  // A variation of 0.083 reads ", spread 8 %".
  return figures.count >= 2 ? QStringLiteral(", spread %1 %").arg(Fixed(100.0 * figures.variation, 0))
                            : QString();
}

// "Character gap 3.2 dits (ideal 3), spread 8 %", or that it was not keyed.
QString GapLine(const char* name, const SpanFigures& figures, int ideal) {
  const QString caption = QLatin1String(name);
  if (figures.count == 0)
    return caption + QStringLiteral(" not keyed");
  return QStringLiteral("%1 %2 dits (ideal %3)%4")
      .arg(caption, Fixed(figures.mean), QString::number(ideal), Spread(figures));
}

} // namespace

QString TimingText(const TimingAnalysis& timing) {
  if (!timing.measured)
    return QStringLiteral("Nothing keyed.");
  // This converts samples to milliseconds: with SampleRate at 12,000 a second, 1200 samples are
  // 100 ms.
  const double ditMs = timing.ditLength * 1000.0 / SampleRate;
  QStringList lines;
  lines << QStringLiteral("Speed %1 wpm, dit %2 ms%3")
               .arg(Fixed(timing.speed), Fixed(ditMs, 0), Spread(timing.dits));
  const std::optional<double> ratio = DahDitRatio(timing);
  lines << (ratio ? QStringLiteral("Dah/dit ratio %1 (ideal 3)%2").arg(Fixed(*ratio), Spread(timing.dahs))
                  : QStringLiteral("Dah/dit ratio not measured"));
  lines << GapLine("Element gap", timing.elementGaps, 1);
  lines << GapLine("Character gap", timing.characterGaps, 3);
  lines << GapLine("Word gap", timing.wordGaps, 7);
  return lines.join(QLatin1Char('\n'));
}

QString WordDescription(const WordFeedback& feedback) {
  // Copy practice's words for the marks, said of a key instead of a keyboard.
  const QString marks = DescribeMarks(feedback.alignment.marks)
                            .replace(QStringLiteral(" typed as "), QStringLiteral(" keyed as "));
  // With no target there is nothing to align, so only the decoded text is said.
  return feedback.target.isEmpty()
             ? QStringLiteral("Keyed %1.").arg(feedback.decoded)
             : QStringLiteral("Keyed %1 for %2: %3.").arg(feedback.decoded, feedback.target, marks);
}

QString FeedbackDescription(const WordFeedback& feedback) {
  const QString said = WordDescription(feedback);
  if (!feedback.timing.measured)
    return said;
  // The timing lines are joined with "; " and closed with a full stop, so a screen reader hears
  // one paragraph, such as "Fist rating 82. Speed 20.0 wpm, dit 60 ms; Dah/dit ratio 3.1 (ideal
  // 3); ...".
  return said + QStringLiteral(" Fist rating %1. ").arg(feedback.timing.fistRating) +
         TimingText(feedback.timing).split(QLatin1Char('\n')).join(QStringLiteral("; ")) + QLatin1Char('.');
}

} // namespace lerno
