#include "copy/CopyScoring.h"

#include "material/MaterialCode.h"
#include "platform/Convert.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace lerno {

QString NormaliseCopy(const QString& text) {
  QString normal = text.simplified();
  for (QChar& c : normal)
    c = MaterialUpper(c); // ä typed for Ä is right
  return normal;
}

namespace {

enum Step : std::uint8_t { Diagonal, Up, Left }; // up consumes a sent character, left a typed one

// The edit distance with the most matches among the cheapest alignments, as one number:
// cost * weight - matches, where weight exceeds any count of matches. Only the cells within
// `band` of the diagonal are filled, widened once when a path outside could be as cheap. The
// table is filled by anti-diagonals (cells with the same i + j): no cell of one depends on
// another of the same, so each is one loop without a serial chain that the vectoriser takes.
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

  // The cells of anti-diagonal d within the band: i from FirstOf(d) to LastOf(d), at most
  // band + 1 of them, kept from BandStart(d) on.
  static std::size_t BandStart(std::size_t d, std::size_t band) { return d > band ? (d - band + 1) / 2 : 0; }
  std::size_t FirstOf(std::size_t d, std::size_t band) const {
    return std::max(BandStart(d, band), d > typed_.size() ? d - typed_.size() : 0);
  }
  std::size_t LastOf(std::size_t d, std::size_t band) const { return std::min({(d + band) / 2, sent_.size(), d}); }
  std::uint8_t StepAt(std::size_t band, std::size_t i, std::size_t j) const {
    return steps_[(i + j) * (band + 1) + i - BandStart(i + j, band)];
  }

  // Fills the band; returns the cost of the whole alignment. Everything the loops touch is
  // local: a byte store may alias any member, which would stop the vectoriser.
  Key Fill(std::size_t band) {
    const std::size_t n = sent_.size(), m = typed_.size(), stride = band + 1;
    const Key weight = weight_;
    // Both texts as wide as the keys, so comparing them needs no widening in the loop; the
    // typed text backwards, so that along an anti-diagonal both run forwards.
    const std::vector<Key> sentWide(sent_.begin(), sent_.end());
    std::vector<Key> typedBackwards(typed_.rbegin(), typed_.rend());
    typedBackwards.push_back(0);
    const Key* sent = sentWide.data();
    steps_.resize((n + m + 1) * stride); // the backtrace reads only cells of the band
    // Three anti-diagonals by i, one slot of room either side for the unreachable cells.
    std::vector<Key> buffers[3];
    for (auto& buffer : buffers)
      buffer.assign(n + 3, Unreachable);
    Key* twoBack = buffers[0].data() + 1;
    Key* oneBack = buffers[1].data() + 1;
    Key* current = buffers[2].data() + 1;
    for (std::size_t d = 0; d <= n + m; ++d) {
      const std::size_t first = FirstOf(d, band), last = LastOf(d, band);
      std::uint8_t* row = steps_.data() + d * stride - BandStart(d, band); // by i
      // The edges of the table: all typed characters extra, or all sent ones missed.
      const std::size_t inner = std::max<std::size_t>(first, 1), innerLast = d == 0 ? 0 : std::min(last, d - 1);
      if (first == 0) {
        current[0] = static_cast<Key>(d) * weight;
        row[0] = Left;
      }
      if (last == d && d > 0) {
        current[d] = static_cast<Key>(d) * weight;
        row[d] = Up;
      }
      // Cell (i, d - i): diagonal from (i - 1, j - 1), up from (i - 1, j), left from (i, j - 1).
      // typed[d - i - 1] is typedBackwards[i + m - d]; every cell of the band has i + m >= d.
      const Key* typed = typedBackwards.data();
      for (std::size_t i = inner; i <= innerLast; ++i) {
        const Key diagonal = twoBack[i - 1] + (sent[i - 1] == typed[i + m - d] ? Key(-1) : weight);
        const Key up = oneBack[i - 1] + weight, left = oneBack[i] + weight;
        const Key upOrDiagonal = std::min(diagonal, up);
        current[i] = std::min(upOrDiagonal, left);
        row[i] = left < upOrDiagonal ? std::uint8_t(Left) : diagonal <= up ? std::uint8_t(Diagonal) : std::uint8_t(Up);
      }
      current[static_cast<std::ptrdiff_t>(first) - 1] = Unreachable;
      current[last + 1] = Unreachable;
      Key* const oldest = twoBack;
      twoBack = oneBack, oneBack = current, current = oldest;
    }
    const Key key = oneBack[n];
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
