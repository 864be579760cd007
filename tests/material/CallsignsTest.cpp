/*
 * Checks the callsign generator against the prefix table it draws from: each generated call must
 * parse as a home call of some table entry, optionally behind a host prefix and before a suffix.
 * HomePrefix does the parsing. The tests tally formats, prefixes and characters over many seeded
 * draws and compare their frequencies with the shares and weights passed in.
 */
#include "material/Callsigns.h"

#include "support/QtPrinters.h"

#include <QHash>
#include <gtest/gtest.h>
#include <string_view>

namespace lerno {
namespace {

// The table entry a home call (without host or portable forms) belongs to, if any.
const CallsignPrefix* HomePrefix(const QString& call) {
  for (const CallsignPrefix& entry : CallsignPrefixes()) {
    const QLatin1String prefix(entry.prefix);
    // A home call is the prefix, one digit and one to three letters, so its length is two to four
    // past the prefix: "G4XYZ" after "G" is 5, within 3 to 5.
    if (!call.startsWith(prefix) || call.size() < prefix.size() + 2 || call.size() > prefix.size() + 4)
      continue;
    const QChar digit = call[prefix.size()];
    // The digit must be one the entry lists; the first entry in table order that matches wins.
    bool valid = digit.isDigit() && std::string_view(entry.digits).find(digit.toLatin1()) != std::string_view::npos;
    for (qsizetype i = prefix.size() + 1; i < call.size(); ++i)
      valid = valid && call[i] >= QLatin1Char('A') && call[i] <= QLatin1Char('Z');
    if (valid)
      return &entry;
  }
  return nullptr;
}

// Exact lookup of a prefix string; null when the table has no such entry.
const CallsignPrefix* PrefixEntry(const QString& prefix) {
  for (const CallsignPrefix& entry : CallsignPrefixes())
    if (prefix == QLatin1String(entry.prefix))
      return &entry;
  return nullptr;
}

// The home call inside a generated one: "F/G4XYZ/P" -> "G4XYZ".
QString HomeCall(const QString& call) {
  // Returns the first part that parses as a home call, or an empty string.
  for (const QString& part : call.split(QLatin1Char('/')))
    if (HomePrefix(part))
      return part;
  return {};
}

std::vector<QString> Generate(const CallsignGenerator& generator, int count) {
  // Reseeding the shared generator makes every call of Generate draw the same sequence.
  randomGenerator().seed(20261217);
  std::vector<QString> calls;
  for (int i = 0; i < count; ++i)
    calls.push_back(generator.Next(RandomDraw));
  return calls;
}

TEST(Callsigns, EveryCallIsValidForItsPrefixAndEveryFormComesUp) {
  constexpr int Count = 40000;
  QHash<QString, int> seen; // "2x3", "/P", "abroad", ...
  for (const QString& call : Generate(CallsignGenerator(), Count)) {
    QStringList parts = call.split(QLatin1Char('/'));
    ASSERT_LE(parts.size(), 3) << call.toStdString();
    QString home = parts[0];
    if (!HomePrefix(home)) { // a host prefix first: another country's
      ASSERT_GE(parts.size(), 2) << call.toStdString();
      const CallsignPrefix* host = PrefixEntry(parts[0]);
      const CallsignPrefix* own = HomePrefix(parts[1]);
      ASSERT_TRUE(host && own) << call.toStdString();
      EXPECT_NE(std::string_view(host->country), own->country) << call.toStdString();
      home = parts[1];
      parts.removeFirst();
      ++seen[QStringLiteral("abroad")];
    }
    const CallsignPrefix* entry = HomePrefix(home);
    ASSERT_TRUE(entry) << call.toStdString();
    const auto prefixLength = static_cast<int>(std::string_view(entry->prefix).size());
    // Tallies the form as prefix length by letter count: "G4XYZ" counts as "1x3".
    ++seen[QStringLiteral("%1x%2").arg(prefixLength).arg(home.size() - prefixLength - 1)];
    // With any host prefix removed, a second part is the suffix form.
    if (parts.size() == 2) {
      ASSERT_TRUE(parts[1] == QLatin1String("P") || parts[1] == QLatin1String("M") ||
                  parts[1] == QLatin1String("QRP"))
          << call.toStdString();
      ++seen[QLatin1Char('/') + parts[1]];
    }
  }
  for (const char* format : {"1x1", "1x2", "1x3", "2x1", "2x2", "2x3"})
    EXPECT_GT(seen.value(QString::fromLatin1(format)), 0) << format;
  const CallsignShares shares;
  // Each form must come up within 20% of its share of the draws.
  EXPECT_NEAR(seen.value(QStringLiteral("abroad")), shares.reciprocal * Count, 0.2 * shares.reciprocal * Count);
  EXPECT_NEAR(seen.value(QStringLiteral("/M")), shares.mobile * Count, 0.2 * shares.mobile * Count);
  EXPECT_NEAR(seen.value(QStringLiteral("/QRP")), shares.lowPower * Count, 0.2 * shares.lowPower * Count);
  // Half of the calls from abroad are portable too.
  const double portable = (shares.portable + shares.reciprocal / 2) * Count;
  EXPECT_NEAR(seen.value(QStringLiteral("/P")), portable, 0.2 * portable);
}

TEST(Callsigns, PrefixesComeUpAsOftenAsTheyAreHeard) {
  double total = 0.0;
  for (const CallsignPrefix& entry : CallsignPrefixes())
    total += entry.weight;
  constexpr int Count = 40000;
  QHash<QString, int> homes;
  // All form shares are zero, so each call is a bare home call that HomePrefix can read whole.
  CallsignShares noForms{0, 0, 0, 0};
  for (const QString& call : Generate(CallsignGenerator(EvenCharacterWeights(), noForms), Count))
    ++homes[QString::fromLatin1(HomePrefix(call)->prefix)];
  for (const char* prefix : {"K", "DL", "JA", "F", "OK", "VK"}) {
    const double expected = PrefixEntry(QString::fromLatin1(prefix))->weight / total * Count;
    // The added 10 gives prefixes with few expected calls room for chance.
    EXPECT_NEAR(homes.value(QString::fromLatin1(prefix)), expected, 0.15 * expected + 10) << prefix;
  }
}

TEST(Callsigns, WeakCharactersComeUpMoreOften) {
  CharacterWeights weights = EvenCharacterWeights();
  weights['Q'] = 4.0;
  weights['7'] = 5.0;
  const auto shares = [](const std::vector<QString>& calls) {
    double q = 0, letters = 0, sevens = 0, digits = 0;
    for (const QString& call : calls) {
      const QString home = HomeCall(call);
      const CallsignPrefix* entry = HomePrefix(home);
      const auto prefixLength = static_cast<qsizetype>(std::string_view(entry->prefix).size());
      const QChar digit = home[prefixLength];
      // Sevens are counted only among prefixes whose digits include 7, so that other entries do
      // not dilute the share.
      if (std::string_view(entry->digits).find('7') != std::string_view::npos) {
        ++digits;
        sevens += digit == QLatin1Char('7');
      }
      for (const QChar c : home.mid(prefixLength + 1)) {
        ++letters;
        q += c == QLatin1Char('Q');
      }
    }
    return std::pair{q / letters, sevens / digits};
  };
  const auto [evenQ, evenSeven] = shares(Generate(CallsignGenerator(), 20000));
  const auto [weakQ, weakSeven] = shares(Generate(CallsignGenerator(weights), 20000));
  EXPECT_NEAR(evenQ, 1.0 / 26, 0.01);
  // With Q at 4 and the other 25 letters at 1, Q's share is 4 / (25 + 4) = 4/29.
  EXPECT_NEAR(weakQ, 4.0 / 29, 0.015);
  EXPECT_GT(weakSeven, 2.5 * evenSeven);
}

} // namespace
} // namespace lerno
