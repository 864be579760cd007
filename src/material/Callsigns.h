#pragma once
// Callsigns to copy and to send: ITU prefixes weighted by how often they are heard on the
// air, the formats 1x1 to 2x3 (prefix letters, a digit, suffix letters), portable and mobile
// forms, and the learner's weak characters brought up more often. Plain functions over
// plain data: the draws come from outside.
#include "platform/Random.h"

#include <QString>

#include <array>
#include <span>
#include <vector>

namespace lerno {

struct CallsignPrefix {
  const char* country; // who issues it
  const char* prefix;  // one or two characters, before the digit
  const char* digits;  // the digits that may follow it
  double weight;       // share of what is heard on the air, in per cent of all calls
};

// The table the generator draws from.
std::span<const CallsignPrefix> CallsignPrefixes();

// How often each character should come up, by its ASCII code; 1 is the usual share.
using CharacterWeights = std::array<double, 128>;
CharacterWeights EvenCharacterWeights();

struct CallsignShares {
  double portable = 0.05;   // "/P"
  double mobile = 0.03;     // "/M"
  double lowPower = 0.02;   // "/QRP"
  double reciprocal = 0.03; // "F/G4XYZ/P": operating abroad, under the host's prefix
};

class CallsignGenerator {
public:
  // The suffix letters and the digit follow `weights`; the prefixes follow the table.
  explicit CallsignGenerator(const CharacterWeights& weights = EvenCharacterWeights(),
                             const CallsignShares& shares = {});

  QString Next(const DrawSource& draw) const { return NextCallsign(draw).call; }

  struct Callsign {
    QString call;
    const char* country; // where the station is: the host's country for a call from abroad
  };
  Callsign NextCallsign(const DrawSource& draw) const;

private:
  std::size_t ChoosePrefix(double draw) const;
  const CallsignPrefix& HostPrefix(const CallsignPrefix& home, const DrawSource& draw) const;
  char ChooseSuffixLetter(double draw) const;
  char ChooseDigit(const char* allowed, double draw) const;

  CharacterWeights weights_;
  CallsignShares shares_;
  std::vector<double> prefixTotals_;  // running sums of the table's weights
  std::array<double, 26> letterTotals_{}; // running sums of the letters' weights
};

} // namespace lerno
