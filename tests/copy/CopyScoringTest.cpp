/*
 * AlignCopy lines up a sent text with a typed one after normalising both, giving one mark per
 * character (right, wrong, missed or extra), the edit distance and both lengths. ItemScore and
 * RunScore turn alignments into percentages, MarksHtml renders marks, and AfterCallsignCopy steps
 * a speed run. A fixed table checks small cases through their DescribeMarks wording. Two seeded
 * random tests compare AlignCopy with whole-table oracles defined here: ReferenceDistance for the
 * least distance, and ReferenceMarks for the exact marks under the same tie-breaking.
 */
#include "copy/CopyScoring.h"

#include "support/QtPrinters.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>
#include <random>

namespace lerno {
namespace {

// The expected scores all fit 100 × (1 − distance ÷ the longer normalised length), with 100 when
// both are empty: "one extra" is 1 − 1/6 and the transposition is 1 − 2/4. Normalising
// upper-cases, trims and folds each run of blanks, tabs included, into one space. So "  cq
// de\tG4XYZ " matches "CQ DE g4xyz" exactly, and "  " counts as nothing typed.
TEST(AlignCopy, MarksEveryCharacterAndScoresTheItem) {
  const struct {
    const char* name;
    const char* sent;
    const char* typed;
    const char* marks; // as DescribeMarks says them
    int distance;
    double score;
  } cases[] = {
      {"exact", "CQ DX", "CQ DX", "CQ DX right", 0, 100.0},
      {"one missed", "G4XYZ", "G4YZ", "G4 right, X missed, YZ right", 1, 80.0},
      {"one extra", "G4XYZ", "G44XYZ", "G4 right, extra 4, XYZ right", 1, 100.0 * 5 / 6},
      {"one wrong", "PA3ABC", "PA3AGC", "PA3A right, B typed as G, C right", 1, 100.0 * 5 / 6},
      // Of the cheapest alignments, the one that keeps a character right.
      {"a transposition", "CQDX", "CQXD", "CQ right, extra X, D right, X missed", 2, 50.0},
      {"all wrong", "TEST", "ABCD", "T typed as A, E typed as B, S typed as C, T typed as D", 4, 0.0},
      {"empty copy", "K1A", "", "K missed, 1 missed, A missed", 3, 0.0},
      {"nothing sent", "", "AB", "extra A, extra B", 2, 0.0},
      {"both empty", "", "  ", "nothing sent, nothing typed", 0, 100.0},
      {"case and repeated blanks", "  cq  de\tG4XYZ ", "CQ DE g4xyz", "CQ DE G4XYZ right", 0, 100.0},
      {"a missed space counts", "CQ DX", "CQDX", "CQ right, space missed, DX right", 1, 80.0},
      {"a wrong space", "5NN TU", "5NN8TU", "5NN right, space typed as 8, TU right", 1, 100.0 * 5 / 6},
  };
  for (const auto& c : cases) {
    const CopyAlignment alignment = AlignCopy(QString::fromLatin1(c.sent), QString::fromLatin1(c.typed));
    EXPECT_EQ(DescribeMarks(alignment.marks), QString::fromLatin1(c.marks)) << c.name;
    EXPECT_EQ(alignment.distance, c.distance) << c.name;
    EXPECT_DOUBLE_EQ(ItemScore(alignment), c.score) << c.name;
  }
}

TEST(AlignCopy, MarksCarryTheCharactersOnBothSides) {
  // The typed "xb" is upper-cased before matching, so A is wrong against X while B is right.
  // Missed marks carry a null QChar on their typed side.
  const CopyAlignment alignment = AlignCopy(QStringLiteral("AB C"), QStringLiteral("xb"));
  const std::vector<CopyMark> expected{{CopyMarkKind::Wrong, QLatin1Char('A'), QLatin1Char('X')},
                                       {CopyMarkKind::Right, QLatin1Char('B'), QLatin1Char('B')},
                                       {CopyMarkKind::Missed, QLatin1Char(' '), QChar()},
                                       {CopyMarkKind::Missed, QLatin1Char('C'), QChar()}};
  EXPECT_EQ(alignment.marks, expected);
  EXPECT_EQ(alignment.sentLength, 4);
  EXPECT_EQ(alignment.typedLength, 2);
}

// Plain edit distance over the whole table, the oracle for the quicker alignment.
int ReferenceDistance(const QString& a, const QString& b) {
  // Two rolling rows of the Levenshtein table are kept: previous holds row i − 1 while current is
  // filled as row i, starting from row 0 where j typed characters cost j insertions.
  std::vector<int> previous(static_cast<std::size_t>(b.size()) + 1), current(previous.size());
  std::iota(previous.begin(), previous.end(), 0);
  for (qsizetype i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (qsizetype j = 1; j <= b.size(); ++j) {
      const auto J = static_cast<std::size_t>(j);
      // The diagonal costs 0 on a match and 1 on a substitution; up and left each cost one
      // deletion or insertion.
      current[J] = std::min({previous[J - 1] + (a[i - 1] == b[j - 1] ? 0 : 1), previous[J] + 1, current[J - 1] + 1});
    }
    // After the swap, previous holds the finished row, so back() is the distance of the whole
    // texts, or b.size() when a is empty.
    std::swap(previous, current);
  }
  return previous.back();
}

// Long copies with shifted runs and moved blocks make the alignment widen its first narrow
// band.
TEST(AlignCopy, LongCopiesGetTheLeastDistanceAndKeepBothTexts) {
  // A fixed seed makes every round reproducible from the texts printed on failure.
  std::mt19937 random(20261217);
  const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
  for (int round = 0; round < 200; ++round) {
    QString sent;
    for (int i = pick(300); i > 0; --i)
      sent += QChar(u'A' + pick(4));
    QString typed = sent;
    if (round % 4 == 0) { // a block of digits heard at the end instead of the start
      QString block;
      for (int i = 17 + pick(10); i > 0; --i)
        block += QChar(u'0' + pick(10));
      sent = block + sent.left(30 + pick(30));
      typed = sent.mid(block.size()) + block;
    }
    // Rounds that moved a digit block take no edits, so the block alone sets the distance; the
    // others take up to 79 cuts, runs of B or replacements, stopping if typed empties.
    for (int edits = round % 4 ? pick(80) : 0; edits > 0 && !typed.isEmpty(); --edits) {
      const qsizetype at = pick(static_cast<int>(typed.size()));
      switch (pick(4)) {
      case 0: typed.remove(at, 1 + pick(20)); break;
      case 1: typed.insert(at, QString(1 + pick(20), QLatin1Char('B'))); break;
      default: typed[at] = QChar(u'A' + pick(5)); break;
      }
    }
    const CopyAlignment alignment = AlignCopy(sent, typed);
    // These texts hold only capitals and digits, so normalising leaves them unchanged and they can
    // be compared with the marks directly.
    ASSERT_EQ(alignment.distance, ReferenceDistance(sent, typed)) << sent.toStdString() << " / " << typed.toStdString();
    QString sentAgain, typedAgain;
    // Every mark except an extra gives one sent character, and every mark except a missed one
    // gives one typed character. Rebuilding both texts therefore shows that no character is
    // dropped, doubled or reordered.
    for (const CopyMark& mark : alignment.marks) {
      if (mark.kind != CopyMarkKind::Extra)
        sentAgain += mark.sent;
      if (mark.kind != CopyMarkKind::Missed)
        typedAgain += mark.typed;
      if (mark.kind == CopyMarkKind::Wrong) {
        ASSERT_NE(mark.sent, mark.typed);
      }
    }
    ASSERT_EQ(sentAgain, sent);
    ASSERT_EQ(typedAgain, typed);
  }
}

// The alignment over the whole table with the same tie-breaking: the shared ends right, then
// of equal keys a diagonal step before an up step before a left one. The oracle for the
// banded, quicker alignment.
std::vector<CopyMark> ReferenceMarks(const QString& sentText, const QString& typedText) {
  // Both texts are normalised first, as AlignCopy does before marking.
  QString sent = NormaliseCopy(sentText), typed = NormaliseCopy(typedText);
  QString prefix, suffix;
  // Characters shared at both ends are taken out and marked right, so the table covers only the
  // middle; for "CQDX" against "CQXD" that middle is "DX" against "XD".
  while (!sent.isEmpty() && !typed.isEmpty() && sent.front() == typed.front()) {
    prefix += sent.front();
    sent.remove(0, 1), typed.remove(0, 1);
  }
  while (!sent.isEmpty() && !typed.isEmpty() && sent.back() == typed.back()) {
    suffix.prepend(sent.back());
    sent.chop(1), typed.chop(1);
  }
  const auto n = static_cast<std::size_t>(sent.size()), m = static_cast<std::size_t>(typed.size());
  // Matches never exceed min(n, m), which is less than weight, so a lower cost always gives a
  // lower key, and among equal costs more matches win. For n = m = 2 (weight 3), cost 1 with one
  // match keys 2, while cost 1 with no match keys 3.
  const long weight = static_cast<long>(std::min(n, m)) + 1; // key: cost * weight - matches
  enum Step : char { Diagonal, Up, Left };
  std::vector<std::vector<long>> key(n + 1, std::vector<long>(m + 1));
  std::vector<std::vector<Step>> step(n + 1, std::vector<Step>(m + 1, Left));
  for (std::size_t i = 0; i <= n; ++i) {
    for (std::size_t j = 0; j <= m; ++j) {
      if (i == 0 || j == 0) {
        key[i][j] = static_cast<long>(i + j) * weight;
        // The top row can be reached only by extra typed characters and the left column only by
        // missed sent ones; step[0][0] is never read.
        step[i][j] = i == 0 ? Left : Up;
        continue;
      }
      const long diagonal = key[i - 1][j - 1] + (sent[i - 1] == typed[j - 1] ? -1 : weight);
      const long up = key[i - 1][j] + weight, left = key[i][j - 1] + weight;
      key[i][j] = std::min({diagonal, up, left});
      // Left is chosen only when strictly cheaper than both others; otherwise the diagonal wins a
      // tie with up.
      step[i][j] = left < std::min(diagonal, up) ? Left : diagonal <= up ? Diagonal : Up;
    }
  }
  std::vector<CopyMark> marks;
  // Marks are gathered backwards (suffix, then the traceback, then the prefix), and the list is
  // reversed once at the end.
  for (qsizetype k = suffix.size() - 1; k >= 0; --k)
    marks.push_back({CopyMarkKind::Right, suffix[k], suffix[k]});
  for (std::size_t i = n, j = m; i > 0 || j > 0;) {
    const Step s = step[i][j];
    // The side a step does not consume gets a null QChar.
    const QChar sentChar = s == Left ? QChar() : sent[i - 1], typedChar = s == Up ? QChar() : typed[j - 1];
    marks.push_back({s == Up ? CopyMarkKind::Missed
                     : s == Left ? CopyMarkKind::Extra
                     : sentChar == typedChar ? CopyMarkKind::Right
                                             : CopyMarkKind::Wrong,
                     sentChar, typedChar});
    // A left step keeps i, an up step keeps j, and a diagonal moves both.
    i -= s != Left;
    j -= s != Up;
  }
  for (qsizetype k = prefix.size() - 1; k >= 0; --k)
    marks.push_back({CopyMarkKind::Right, prefix[k], prefix[k]});
  std::reverse(marks.begin(), marks.end());
  return marks;
}

// Related copies, copies with long runs missed or added, and unrelated texts over small and
// large alphabets: the quick alignment must pick exactly the marks of the whole table.
TEST(AlignCopy, PicksTheSameMarksAsTheWholeTable) {
  std::mt19937 random(17);
  const auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
  const auto text = [&](int length, int letters) {
    QString result;
    for (int i = 0; i < length; ++i)
      result += QChar(u'A' + pick(letters));
    return result;
  };
  for (int round = 0; round < 400; ++round) {
    // Odd rounds draw from 2 to 4 letters and even rounds from 2 to 27.
    const int letters = 2 + pick(round % 2 ? 3 : 26);
    // The last 20 rounds allow texts up to 699 characters; the rest stay under 120.
    const QString sent = text(pick(round < 380 ? 120 : 700), letters);
    QString typed;
    switch (round % 3) {
    case 0: typed = text(pick(round < 380 ? 120 : 700), letters); break; // unrelated
    case 1: // a few faults, some of them long
      typed = sent;
      for (int edits = pick(12); edits > 0 && !typed.isEmpty(); --edits) {
        const qsizetype at = pick(static_cast<int>(typed.size()));
        switch (pick(3)) {
        // Half of the cuts and insertions are 1 to 3 characters long, the other half up to 40.
        case 0: typed.remove(at, 1 + pick(pick(2) ? 3 : 40)); break;
        case 1: typed.insert(at, text(1 + pick(pick(2) ? 3 : 40), letters)); break;
        default: typed[at] = QChar(u'A' + pick(letters)); break;
        }
      }
      break;
    // A shifted copy drops up to 19 leading characters and appends up to 39 random ones.
    default: typed = sent.mid(pick(20)) + text(pick(40), letters); // shifted
    }
    ASSERT_EQ(AlignCopy(sent, typed).marks, ReferenceMarks(sent, typed))
        << sent.toStdString() << " / " << typed.toStdString();
  }
}

// Item distances 0, 5 and 1 over lengths 5, 5 and 9 give 1 − 6/19, so a run weighs each item by
// its length instead of averaging item scores. An empty run scores 100.
TEST(RunScore, WeighsItemsByTheirLength) {
  const std::vector<CopyAlignment> run{AlignCopy(QStringLiteral("G4XYZ"), QStringLiteral("G4XYZ")),
                                       AlignCopy(QStringLiteral("DL1AB"), QString()),
                                       AlignCopy(QStringLiteral("THE QUICK"), QStringLiteral("THE QUACK"))};
  EXPECT_DOUBLE_EQ(RunScore(run), 100.0 * (1.0 - 6.0 / 19.0));
  EXPECT_DOUBLE_EQ(RunScore({}), 100.0);
}

// An exact copy adds length × old speed to the points and raises the speed by one (6 × 20 = 120,
// then 120 + 4 × 21 = 204). A miss lowers the speed by one, never below 5, and leaves the points
// unchanged.
TEST(CallsignSpeedMode, RisesOnExactCopiesAndFallsOnMissesNotBelowFive) {
  const struct {
    CallsignSpeedRun before;
    int length;
    bool exact;
    CallsignSpeedRun after;
  } cases[] = {
      {{20, 0}, 6, true, {21, 120}},
      {{21, 120}, 4, true, {22, 204}},
      {{22, 204}, 5, false, {21, 204}},
      {{6, 50}, 5, false, {5, 50}},
      {{5, 50}, 5, false, {5, 50}},
      {{5, 50}, 3, true, {6, 65}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(AfterCallsignCopy(c.before, c.length, c.exact), c.after) << c.before.speed << " " << c.exact;
}

// Wrong marks show the typed character as a subscript, missed ones are underlined and extra ones
// struck through, so each kind is shown by more than colour. A missed space is written as &nbsp;
// followed by &#8203;, and < and & are escaped.
TEST(MarksHtml, ShowsEachKindWithoutColourTooAndEscapesTheText) {
  const QString wrong = MarksHtml(AlignCopy(QStringLiteral("A<B"), QStringLiteral("X<&")).marks);
  EXPECT_TRUE(wrong.contains(QStringLiteral("&lt;")));
  EXPECT_TRUE(wrong.contains(QStringLiteral("A<sub>X</sub>"))) << wrong.toStdString();
  EXPECT_TRUE(wrong.contains(QStringLiteral("B<sub>&amp;</sub>"))) << wrong.toStdString();
  const QString missedExtra = MarksHtml(AlignCopy(QStringLiteral("A B"), QStringLiteral("BC")).marks);
  EXPECT_TRUE(missedExtra.contains(QStringLiteral("underline\">A<"))) << missedExtra.toStdString();
  EXPECT_TRUE(missedExtra.contains(QStringLiteral("underline\">&nbsp;&#8203;<"))) << missedExtra.toStdString();
  EXPECT_TRUE(missedExtra.contains(QStringLiteral("line-through\">C<")));
}

} // namespace
} // namespace lerno
