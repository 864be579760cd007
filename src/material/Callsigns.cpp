/*
 * Generates random practice callsigns from a weighted table of country prefixes, each listed with
 * the call-area digits it may use. CallsignGenerator builds its running totals once: one over the
 * prefixes by table weight, and one over the letters from 'A' by the given character weights. Each
 * value in [0,1) from the draw source then picks an entry through Pick. NextCallsign takes a fresh
 * draw for each part: home prefix, digit, suffix length and letters, and optionally a foreign host
 * prefix with '/' and a /P, /M or /QRP ending. It returns the call together with the country it is
 * heard from.
 */
#include "material/Callsigns.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace lerno {

namespace {

// Weights: our own estimate of each prefix's share of the calls heard on the amateur bands
// (contest logs and spotting networks show the same order: the United States first, then
// Germany, Japan, Italy, Russia, England, Spain, France, ...), in per cent, rounded.
constexpr CallsignPrefix Prefixes[] = {
    {"US", "K", "0123456789", 5.0},     {"US", "W", "0123456789", 5.0},     {"US", "N", "0123456789", 3.0},
    {"US", "AA", "0123456789", 0.8},    {"US", "AB", "0123456789", 0.3},    {"US", "AC", "0123456789", 0.3},
    {"US", "AD", "0123456789", 0.4},    {"US", "AE", "0123456789", 0.3},    {"US", "AF", "0123456789", 0.2},
    {"US", "AG", "0123456789", 0.2},    {"US", "AI", "0123456789", 0.2},    {"US", "AJ", "0123456789", 0.2},
    {"US", "AK", "0123456789", 0.2},    {"US", "KB", "0123456789", 0.5},    {"US", "KC", "0123456789", 0.6},
    {"US", "KD", "0123456789", 0.5},    {"US", "KE", "0123456789", 0.4},    {"US", "KG", "0123456789", 0.2},
    {"US", "KI", "0123456789", 0.3},    {"US", "KJ", "0123456789", 0.2},    {"US", "KN", "0123456789", 0.3},
    {"US", "WA", "0123456789", 0.5},    {"US", "WB", "0123456789", 0.5},
    {"CA", "VE", "123456789", 1.5},     {"CA", "VA", "234567", 0.8},        {"CA", "VO", "12", 0.2},
    {"CA", "VY", "2", 0.1},
    {"DE", "DL", "0123456789", 3.5},    {"DE", "DK", "0123456789", 1.5},    {"DE", "DJ", "0123456789", 1.0},
    {"DE", "DF", "0123456789", 0.8},    {"DE", "DG", "0123456789", 0.8},    {"DE", "DH", "0123456789", 0.6},
    {"DE", "DM", "0123456789", 0.8},    {"DE", "DO", "0123456789", 0.5},    {"DE", "DB", "0123456789", 0.4},
    {"DE", "DC", "0123456789", 0.4},    {"DE", "DD", "0123456789", 0.3},
    {"JP", "JA", "0123456789", 3.0},    {"JP", "JH", "0123456789", 1.2},    {"JP", "JR", "0123456789", 0.8},
    {"JP", "JE", "0123456789", 0.5},    {"JP", "JF", "0123456789", 0.5},    {"JP", "JG", "0123456789", 0.5},
    {"JP", "JI", "0123456789", 0.4},    {"JP", "JJ", "0123456789", 0.3},    {"JP", "JK", "0123456789", 0.3},
    {"JP", "JL", "0123456789", 0.3},    {"JP", "JM", "0123456789", 0.3},    {"JP", "JN", "0123456789", 0.3},
    {"JP", "JO", "0123456789", 0.3},    {"JP", "JS", "0123456789", 0.3},    {"JP", "7K", "1234", 0.2},
    {"JP", "7L", "1234", 0.2},          {"JP", "7M", "1234", 0.2},          {"JP", "7N", "1234", 0.2},
    {"IT", "I", "012345678", 1.5},      {"IT", "IK", "012345678", 2.0},     {"IT", "IZ", "012345678", 1.5},
    {"IT", "IW", "012345678", 0.8},     {"IT", "IU", "012345678", 0.5},
    {"RU", "R", "0123456789", 1.0},     {"RU", "RA", "0123456789", 1.0},    {"RU", "RU", "0123456789", 0.6},
    {"RU", "RV", "0123456789", 0.4},    {"RU", "RW", "0123456789", 0.5},    {"RU", "RX", "0123456789", 0.4},
    {"RU", "RZ", "0123456789", 0.4},    {"RU", "UA", "0123456789", 2.0},
    {"GB", "G", "0123456789", 2.5},     {"GB", "M", "0135679", 1.5},        {"GB", "GM", "0345678", 0.5},
    {"GB", "GW", "034678", 0.4},        {"GB", "GI", "034", 0.2},           {"GB", "2E", "01", 0.3},
    {"ES", "EA", "123456789", 2.0},     {"ES", "EB", "123456789", 0.3},     {"ES", "EC", "123456789", 0.4},
    {"FR", "F", "1234568", 2.5},
    {"PL", "SP", "123456789", 1.5},     {"PL", "SQ", "123456789", 0.8},     {"PL", "SO", "123456789", 0.2},
    {"PL", "SN", "123456789", 0.2},
    {"NL", "PA", "0123456789", 1.0},    {"NL", "PD", "0123456789", 0.5},    {"NL", "PE", "0123456789", 0.3},
    {"NL", "PH", "0123456789", 0.2},
    {"BE", "ON", "1234567", 0.8},       {"BE", "OO", "1234567", 0.1},       {"BE", "OT", "1234567", 0.1},
    {"CZ", "OK", "12", 1.0},            {"SK", "OM", "0123456789", 0.4},    {"AT", "OE", "123456789", 0.6},
    {"CH", "HB", "39", 0.5},
    {"SE", "SM", "01234567", 0.8},      {"SE", "SA", "01234567", 0.2},      {"NO", "LA", "123456789", 0.4},
    {"NO", "LB", "123456789", 0.2},     {"FI", "OH", "0123456789", 0.8},    {"FI", "OG", "0123456789", 0.1},
    {"DK", "OZ", "123456789", 0.5},     {"DK", "OU", "123456789", 0.1},
    {"UA", "UR", "0123456789", 0.6},    {"UA", "UT", "0123456789", 0.4},    {"UA", "UX", "0123456789", 0.3},
    {"UA", "UY", "0123456789", 0.2},    {"UA", "US", "0123456789", 0.2},
    {"BR", "PY", "12345678", 0.8},      {"BR", "PU", "12345678", 0.3},      {"BR", "PP", "12345678", 0.2},
    {"AR", "LU", "123456789", 0.4},     {"AR", "LW", "123456789", 0.2},
    {"AU", "VK", "12345678", 0.8},      {"NZ", "ZL", "12345", 0.3},         {"ZA", "ZS", "123456", 0.3},
    {"PT", "CT", "1237", 0.4},          {"IE", "EI", "23456789", 0.3},      {"HU", "HA", "1235678", 0.5},
    {"HU", "HG", "1235678", 0.2},       {"HR", "9A", "1234567", 0.5},       {"SI", "S5", "123456789", 0.4},
    {"RO", "YO", "2345689", 0.5},       {"BG", "LZ", "12345", 0.4},         {"GR", "SV", "123456789", 0.4},
    {"RS", "YU", "1", 0.2},             {"RS", "YT", "1", 0.2},             {"LT", "LY", "12345", 0.3},
    {"LV", "YL", "2", 0.2},             {"EE", "ES", "1234567", 0.2},       {"BY", "EW", "12345678", 0.3},
    {"IL", "4X", "1456", 0.2},          {"IL", "4Z", "1459", 0.1},          {"TR", "TA", "12345679", 0.3},
    {"CN", "BY", "1234", 0.3},          {"CN", "BG", "1234", 0.1},          {"CN", "BH", "1234", 0.1},
    {"IN", "VU", "2", 0.2},             {"KR", "HL", "12345", 0.3},         {"KR", "DS", "12345", 0.2},
    {"ID", "YB", "0123456789", 0.3},    {"ID", "YC", "0123456789", 0.2},    {"MX", "XE", "123", 0.3},
    {"CL", "CE", "123456789", 0.2},     {"CU", "CO", "2678", 0.1},
};

// Suffixes of three letters are the usual, of one the rare.
constexpr double SuffixLengthShares[] = {0.05, 0.30, 0.65};

// Scales the draw to the grand total and finds the first running total above it. With totals
// {5,10,13}, a draw of 0.6 gives 7.8 and picks index 1. The clamp covers a draw of 1.0, rounding
// at the top, and all-zero totals, where every case lands on the last entry. The span must not be
// empty.
std::size_t Pick(std::span<const double> runningTotals, double draw) {
  const auto at = std::upper_bound(runningTotals.begin(), runningTotals.end(), draw * runningTotals.back());
  return std::min(static_cast<std::size_t>(at - runningTotals.begin()), runningTotals.size() - 1);
}

} // namespace

std::span<const CallsignPrefix> CallsignPrefixes() { return Prefixes; }

CharacterWeights EvenCharacterWeights() {
  CharacterWeights weights;
  weights.fill(1.0);
  return weights;
}

// Prefix totals follow table order, so an index from ChoosePrefix indexes Prefixes directly.
// Letter weights are looked up by character code, and negative ones count as zero.
CallsignGenerator::CallsignGenerator(const CharacterWeights& weights, const CallsignShares& shares)
    : weights_(weights), shares_(shares) {
  double total = 0.0;
  for (const CallsignPrefix& prefix : Prefixes)
    prefixTotals_.push_back(total += prefix.weight);
  total = 0.0;
  for (std::size_t i = 0; i < letterTotals_.size(); ++i)
    letterTotals_[i] = total += std::max(0.0, weights_['A' + i]);
}

std::size_t CallsignGenerator::ChoosePrefix(double draw) const { return Pick(prefixTotals_, draw); }

// Each of up to eight tries uses up a draw, so the number of draws a call takes varies. The
// fallback is the first table entry of another country: VE for a US home, and K for any other
// home.
const CallsignPrefix& CallsignGenerator::HostPrefix(const CallsignPrefix& home, const DrawSource& draw) const {
  // Another country's prefix, as heard; after a few draws of the home country any other.
  for (int tries = 0; tries < 8; ++tries) {
    const CallsignPrefix& host = Prefixes[ChoosePrefix(draw())];
    if (std::string_view(host.country) != home.country)
      return host;
  }
  return *std::find_if(std::begin(Prefixes), std::end(Prefixes), [&](const CallsignPrefix& p) {
    return std::string_view(p.country) != home.country;
  });
}

char CallsignGenerator::ChooseSuffixLetter(double draw) const {
  return static_cast<char>('A' + Pick(letterTotals_, draw));
}

// Handles at most ten allowed digits, the size of totals. Weights are found by the digit's
// character code.
char CallsignGenerator::ChooseDigit(const char* allowed, double draw) const {
  std::array<double, 10> totals{};
  std::size_t count = 0;
  double total = 0.0;
  for (const char* d = allowed; *d; ++d)
    totals[count++] = total += std::max(0.0, weights_[static_cast<unsigned char>(*d)]);
  if (total <= 0.0) // every allowed digit weighted out: take them evenly
    return allowed[static_cast<std::size_t>(draw * static_cast<double>(count))];
  return allowed[Pick(std::span<const double>(totals.data(), count), draw)];
}

CallsignGenerator::Callsign CallsignGenerator::NextCallsign(const DrawSource& draw) const {
  const CallsignPrefix& home = Prefixes[ChoosePrefix(draw())];
  // The longest call the table allows, for example "2E/2E1ABC/QRP" at 13 characters, fits.
  char call[24];
  std::size_t length = 0;
  const auto append = [&](const char* text) {
    for (; *text; ++text)
      call[length++] = *text;
  };

  // One draw decides both the form and, at home, the ending. Below shares_.reciprocal the call is
  // abroad; otherwise the remainder is measured against the ending shares.
  const double form = draw();
  const bool abroad = form < shares_.reciprocal;
  const char* country = home.country;
  if (abroad) {
    const CallsignPrefix& host = HostPrefix(home, draw);
    country = host.country;
    append(host.prefix);
    call[length++] = '/';
  }
  append(home.prefix);
  call[length++] = ChooseDigit(home.digits, draw());
  const double lengthDraw = draw();
  // Draws below 0.05 give one letter, below 0.35 two, and all others three.
  const int suffixLength = lengthDraw < SuffixLengthShares[0]                          ? 1
                           : lengthDraw < SuffixLengthShares[0] + SuffixLengthShares[1] ? 2
                                                                                        : 3;
  for (int i = 0; i < suffixLength; ++i)
    call[length++] = ChooseSuffixLetter(draw());

  // Abroad, half are portable; at home the form's draw goes on into the other shares.
  const double rest = abroad ? (draw() < 0.5 ? 0.0 : 1.0) : form - shares_.reciprocal;
  if (rest < shares_.portable)
    append("/P");
  else if (rest < shares_.portable + shares_.mobile)
    append("/M");
  else if (rest < shares_.portable + shares_.mobile + shares_.lowPower)
    append("/QRP");
  // Abroad, the country reported is the host's, not the home prefix's.
  return {QString::fromLatin1(call, static_cast<qsizetype>(length)), country};
}

} // namespace lerno
