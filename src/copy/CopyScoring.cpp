#include "copy/CopyScoring.h"

#include "platform/Convert.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lerno {

QString NormaliseCopy(const QString& text) { return UpCase(text.simplified()); }

namespace {

enum Step : std::uint8_t { Diagonal, Up, Left }; // up consumes a sent character, left a typed one

// The edit distance with the most matches among the cheapest alignments, as one number:
// cost * weight - matches, where weight exceeds any count of matches. Only the cells within
// `band` of the diagonal are filled, widened once when a path outside could be as cheap. Each
// row is filled in three passes so that only a running minimum is serial: diagonal or up for
// every cell, then the cheaper of that and the cell to the left, then which of them won.
template <typename Key> class BandedAlignment {
public:
  BandedAlignment(std::u16string_view sent, std::u16string_view typed)
      : sent_(sent), typed_(typed), weight_(static_cast<Key>(std::min(sent.size(), typed.size())) + 1) {}

  void AddMarks(std::vector<CopyMark>& marks) {
    const std::size_t n = sent_.size(), m = typed_.size();
    // A path that strays d cells from the diagonal costs at least 2 d - |n - m|. A narrow
    // band first: when what it finds is cheaper than leaving it, it is exact; otherwise its
    // cost, that of a real alignment, bounds how far a path as cheap can stray.
    const std::size_t difference = n > m ? n - m : m - n, longer = std::max(n, m);
    std::size_t band = std::min(std::max<std::size_t>(difference, 16), longer);
    const auto cost = static_cast<std::size_t>(Fill(band));
    if (cost > 2 * band + 1 - difference && band < longer) {
      band = std::min((cost + difference + 1) / 2, longer);
      Fill(band);
    }
    Backtrace(band, marks);
  }

private:
  static constexpr Key Unreachable = std::numeric_limits<Key>::max() / 4;

  std::size_t Width(std::size_t band) const { return 2 * band + 1; }
  std::uint8_t& StepAt(std::size_t band, std::size_t i, std::size_t j) {
    return steps_[i * Width(band) + j + band - i];
  }

  // Fills the band; returns the cost of the whole alignment. Everything the loops touch is
  // local: a byte store may alias any member, which would stop the vectoriser.
  Key Fill(std::size_t band) {
    const std::size_t n = sent_.size(), m = typed_.size(), width = Width(band);
    const Key weight = weight_;
    const char16_t* typed = typed_.data();
    steps_.assign((n + 1) * width, Diagonal);
    std::vector<Key> previousRow(m + 2, Unreachable), currentRow(m + 2, Unreachable), upOrDiagonalRow(m + 1);
    Key* previous = previousRow.data();
    Key* current = currentRow.data();
    Key* upOrDiagonal = upOrDiagonalRow.data();
    for (std::size_t j = 0; j <= std::min(m, band); ++j) {
      previous[j] = static_cast<Key>(j) * weight;
      StepAt(band, 0, j) = Left;
    }
    for (std::size_t i = 1; i <= n; ++i) {
      const std::size_t first = i > band ? i - band : 0, last = std::min(m, i + band);
      const char16_t s = sent_[i - 1];
      std::uint8_t* row = &StepAt(band, i, first) - first; // indexed by j
      for (std::size_t j = std::max<std::size_t>(first, 1); j <= last; ++j) {
        const Key diagonal = previous[j - 1] + (s == typed[j - 1] ? Key(-1) : weight);
        const Key up = previous[j] + weight;
        upOrDiagonal[j] = std::min(diagonal, up);
        row[j] = diagonal <= up ? Diagonal : Up;
      }
      Key best;
      if (first == 0) {
        best = static_cast<Key>(i) * weight;
        row[0] = Up;
      } else {
        best = upOrDiagonal[first];
      }
      current[first] = best;
      for (std::size_t j = first + 1; j <= last; ++j) {
        best = std::min(upOrDiagonal[j], best + weight);
        current[j] = best;
      }
      for (std::size_t j = first + 1; j <= last; ++j)
        row[j] = current[j] < upOrDiagonal[j] ? std::uint8_t(Left) : row[j];
      current[last + 1] = Unreachable;
      std::swap(previous, current);
    }
    const Key key = previous[m];
    return (key + weight - 1) / weight;
  }

  void Backtrace(std::size_t band, std::vector<CopyMark>& marks) {
    const std::size_t start = marks.size();
    std::size_t i = sent_.size(), j = typed_.size();
    while (i > 0 || j > 0) {
      switch (StepAt(band, i, j)) {
      case Diagonal: {
        const QChar s(sent_[i - 1]), t(typed_[j - 1]);
        marks.push_back({s == t ? CopyMarkKind::Right : CopyMarkKind::Wrong, s, t});
        --i, --j;
        break;
      }
      case Up:
        marks.push_back({CopyMarkKind::Missed, QChar(sent_[i - 1]), QChar()});
        --i;
        break;
      default:
        marks.push_back({CopyMarkKind::Extra, QChar(), QChar(typed_[j - 1])});
        --j;
        break;
      }
    }
    std::reverse(marks.begin() + static_cast<std::ptrdiff_t>(start), marks.end());
  }

  std::u16string_view sent_, typed_;
  Key weight_;
  std::vector<std::uint8_t> steps_;
};

void AddRight(std::u16string_view same, std::vector<CopyMark>& marks) {
  for (const char16_t c : same)
    marks.push_back({CopyMarkKind::Right, QChar(c), QChar(c)});
}

} // namespace

CopyAlignment AlignCopy(const QString& sentText, const QString& typedText) {
  const QString sentNormal = NormaliseCopy(sentText), typedNormal = NormaliseCopy(typedText);
  const std::u16string_view sent(reinterpret_cast<const char16_t*>(sentNormal.utf16()),
                                 static_cast<std::size_t>(sentNormal.size()));
  const std::u16string_view typed(reinterpret_cast<const char16_t*>(typedNormal.utf16()),
                                  static_cast<std::size_t>(typedNormal.size()));
  // What both share at the ends is right in every cheapest alignment; only the middle
  // needs the table.
  std::size_t prefix = 0;
  while (prefix < sent.size() && prefix < typed.size() && sent[prefix] == typed[prefix])
    ++prefix;
  std::size_t suffix = 0;
  while (suffix < sent.size() - prefix && suffix < typed.size() - prefix &&
         sent[sent.size() - 1 - suffix] == typed[typed.size() - 1 - suffix])
    ++suffix;

  CopyAlignment result;
  result.sentLength = static_cast<int>(sent.size());
  result.typedLength = static_cast<int>(typed.size());
  result.marks.reserve(std::max(sent.size(), typed.size()));
  AddRight(sent.substr(0, prefix), result.marks);
  const std::u16string_view sentMiddle = sent.substr(prefix, sent.size() - prefix - suffix);
  const std::u16string_view typedMiddle = typed.substr(prefix, typed.size() - prefix - suffix);
  // 32-bit keys are quicker; they hold (both lengths) * (the shorter length + 1), well
  // below the mark of an unreachable cell, up to texts of some 7,000 characters.
  const double largestKey = static_cast<double>(sentMiddle.size() + typedMiddle.size() + 1) *
                            static_cast<double>(std::min(sentMiddle.size(), typedMiddle.size()) + 1);
  if (largestKey < 1e8)
    BandedAlignment<std::int32_t>(sentMiddle, typedMiddle).AddMarks(result.marks);
  else
    BandedAlignment<std::int64_t>(sentMiddle, typedMiddle).AddMarks(result.marks);
  AddRight(sent.substr(sent.size() - suffix), result.marks);
  result.distance = static_cast<int>(std::count_if(result.marks.begin(), result.marks.end(), [](const CopyMark& mark) {
    return mark.kind != CopyMarkKind::Right;
  }));
  return result;
}

double ItemScore(const CopyAlignment& alignment) { return RunScore({&alignment, 1}); }

double RunScore(std::span<const CopyAlignment> items) {
  long distance = 0, longer = 0;
  for (const CopyAlignment& item : items) {
    distance += item.distance;
    longer += std::max(item.sentLength, item.typedLength);
  }
  return longer == 0 ? 100.0 : 100.0 * (1.0 - static_cast<double>(distance) / static_cast<double>(longer));
}

namespace {

QString Spoken(QChar c) { return c == QLatin1Char(' ') ? QStringLiteral("space") : QString(c); }

} // namespace

QString DescribeMarks(std::span<const CopyMark> marks) {
  QStringList parts;
  QString rightRun;
  const auto endRightRun = [&] {
    if (!rightRun.isEmpty())
      parts << rightRun + QStringLiteral(" right");
    rightRun.clear();
  };
  for (const CopyMark& mark : marks) {
    if (mark.kind == CopyMarkKind::Right) {
      rightRun += mark.sent;
      continue;
    }
    endRightRun();
    switch (mark.kind) {
    case CopyMarkKind::Right: break;
    case CopyMarkKind::Missed: parts << Spoken(mark.sent) + QStringLiteral(" missed"); break;
    case CopyMarkKind::Wrong: parts << Spoken(mark.sent) + QStringLiteral(" typed as ") + Spoken(mark.typed); break;
    case CopyMarkKind::Extra: parts << QStringLiteral("extra ") + Spoken(mark.typed); break;
    }
  }
  endRightRun();
  return parts.isEmpty() ? QStringLiteral("nothing sent, nothing typed") : parts.join(QStringLiteral(", "));
}

CallsignSpeedRun AfterCallsignCopy(CallsignSpeedRun run, int length, bool exact) {
  if (exact)
    return {run.speed + 1, run.score + static_cast<long>(length) * run.speed};
  return {std::max(CallsignSpeedFloor, run.speed - 1), run.score};
}

namespace {

// A space stays visible where it is marked (a missed space is underlined), and a zero-width
// space after it lets a long line break there instead of widening the window.
QString Escaped(QChar c) {
  return c == QLatin1Char(' ') ? QStringLiteral("&nbsp;&#8203;") : QString(c).toHtmlEscaped();
}

} // namespace

QString MarksHtml(std::span<const CopyMark> marks) {
  QString html;
  for (const CopyMark& mark : marks) {
    switch (mark.kind) {
    case CopyMarkKind::Right:
      html += QStringLiteral("<span style=\"color:#1a7f37\">%1</span>").arg(Escaped(mark.sent));
      break;
    case CopyMarkKind::Missed:
      html += QStringLiteral("<span style=\"color:#c62828;text-decoration:underline\">%1</span>")
                  .arg(Escaped(mark.sent));
      break;
    case CopyMarkKind::Wrong:
      html += QStringLiteral("<span style=\"color:#b35900\">%1<sub>%2</sub></span>")
                  .arg(Escaped(mark.sent), Escaped(mark.typed));
      break;
    case CopyMarkKind::Extra:
      html += QStringLiteral("<span style=\"color:#6a1b9a;text-decoration:line-through\">%1</span>")
                  .arg(Escaped(mark.typed));
      break;
    }
  }
  return html;
}

} // namespace lerno
