/*
 * Builds one generated contact between two stations as a list of upper-case phrases. Each station
 * takes a call and its country from the CallsignGenerator; the country picks a name and town from
 * Locales, or a general name with the town from Towns, or "DX" when neither table lists it. A
 * Chooser turns draws from the same source the generator uses into indexes, so every choice
 * consumes draws in the order the code makes it. The phrases follow the fixed order of a contact,
 * and the station that calls CQ speaks first.
 */
#include "material/QsoPhrases.h"

#include <algorithm>
#include <string_view>

namespace lerno {
namespace {

// Operators' names and towns as they are sent, by the country that issues the prefix; the
// countries not here take the general names and send their country's best-known town.
struct Locale {
  // Compared as text with the country NextCallsign returns.
  const char* country;
  // Chooser::word splits these at spaces, so each space-separated word is one entry; the towns are
  // split the same way.
  const char* names; // separated by spaces
  const char* towns;
};

// Searched front to back in station(); the first entry whose country matches is used.
constexpr Locale Locales[] = {
    {"US", "BOB JIM BILL MIKE DAVE TOM RON JOHN ED AL DON STEVE MARY SUE",
     "BOSTON DENVER DALLAS AUSTIN TUCSON OMAHA RENO TAMPA DAYTON PORTLAND"},
    {"CA", "BOB DOUG GARY BRIAN PAUL ANNE", "TORONTO OTTAWA CALGARY HALIFAX REGINA"},
    {"DE", "HANS KLAUS UWE JUERGEN PETER WOLF DIRK FRANK GABI", "MUENCHEN HAMBURG BERLIN KOELN BREMEN KASSEL ESSEN"},
    {"JP", "TARO KENJI HIRO YUKI TAKA SHIN AKI", "TOKYO OSAKA KOBE NAGOYA SENDAI NARA"},
    {"IT", "MARCO LUIGI GIANNI PAOLO FRANCO ANNA", "ROMA MILANO TORINO NAPOLI BOLOGNA PISA"},
    {"RU", "IVAN OLEG SERGEI ALEX VLAD IGOR YURI", "MOSCOW KAZAN OMSK PERM SAMARA TOMSK"},
    {"GB", "JOHN PETE DAVE STEVE IAN NIGEL ALAN SUE", "LONDON LEEDS YORK BATH EXETER CARDIFF OXFORD"},
    {"ES", "JOSE JUAN PACO LUIS PEPE CARMEN", "MADRID SEVILLA VALENCIA BILBAO MALAGA LEON"},
    {"FR", "JEAN PIERRE MICHEL ALAIN LUC MARIE", "PARIS LYON NANTES LILLE DIJON NICE"},
    {"PL", "JAN PIOTR MAREK TOMEK ADAM EWA", "WARSZAWA KRAKOW GDANSK POZNAN LODZ"},
    {"NL", "JAN PIET HENK KEES BART", "UTRECHT DELFT LEIDEN ZWOLLE BREDA"},
    {"BE", "LUC JEF PATRICK DIRK", "GENT BRUGGE LIEGE NAMUR"},
    {"CZ", "JIRI PETR KAREL PAVEL", "PRAHA BRNO PLZEN"},
    {"AT", "HANS SEPP KARL FRANZ", "WIEN GRAZ LINZ SALZBURG"},
    {"CH", "URS BEAT PETER RETO", "BERN ZUERICH BASEL LUZERN"},
    {"SE", "LARS ERIK OLA BENGT", "STOCKHOLM MALMO UPPSALA LUND"},
    {"NO", "OLA KNUT PER ARNE", "OSLO BERGEN TROMSO"},
    {"FI", "JARI PEKKA MATTI TIMO", "HELSINKI TURKU OULU"},
    {"DK", "JENS SOREN OLE NIELS", "AARHUS ODENSE AALBORG"},
    {"UA", "TARAS OLEG ANDRIY YURI", "KYIV LVIV ODESA"},
    {"BR", "JOAO PAULO CARLOS LUIZ", "SAO PAULO RECIFE SANTOS"},
    {"AR", "JUAN CARLOS JORGE RUBEN", "CORDOBA ROSARIO MENDOZA"},
    {"AU", "BRUCE IAN COL GREG JAN", "SYDNEY PERTH DARWIN HOBART CAIRNS"},
    {"NZ", "KEVIN GRANT MURRAY", "NELSON NAPIER DUNEDIN"},
    {"ZA", "JOHAN PIET ANDRE", "DURBAN PRETORIA"},
    {"PT", "JOAO RUI JOSE", "LISBOA PORTO BRAGA"},
    {"IE", "SEAN PAT DECLAN", "CORK GALWAY DUBLIN"},
    {"HU", "LACI GABOR ZOLTAN", "BUDAPEST SZEGED PECS"},
};

// Names for any country that has no entry in Locales.
constexpr const char* GeneralNames = "ALEX SAM MAX BEN TONI DAN NIK LEO";

// The best-known town of the other countries in the prefix table.
constexpr std::pair<const char*, const char*> Towns[] = {
    {"SK", "BRATISLAVA"}, {"HR", "ZAGREB"}, {"SI", "LJUBLJANA"}, {"RO", "CLUJ"},    {"BG", "SOFIA"},
    {"GR", "ATHENS"},     {"RS", "NOVI SAD"}, {"LT", "VILNIUS"}, {"LV", "RIGA"},     {"EE", "TARTU"},
    {"BY", "MINSK"},      {"IL", "HAIFA"},  {"TR", "IZMIR"},     {"CN", "BEIJING"},  {"IN", "PUNE"},
    {"KR", "SEOUL"},      {"ID", "BANDUNG"}, {"MX", "PUEBLA"},   {"CL", "SANTIAGO"}, {"CU", "HAVANA"},
};

// A transceiver and the power sent with it in the "RIG ... PWR ...W" phrase.
struct Rig {
  const char* name;
  int watts;
};
constexpr Rig Rigs[] = {{"IC7300", 100}, {"FT991", 100}, {"TS590", 100}, {"K3", 100},       {"FT817", 5},
                        {"KX3", 10},     {"IC705", 10},  {"FT DX10", 100}, {"HOMEBREW", 5}, {"TS2000", 100}};
constexpr const char* Antennas[] = {"DIPOLE",     "VERTICAL", "3 EL YAGI", "EFHW",  "DELTA LOOP",
                                    "LONG WIRE",  "G5RV",     "WINDOM",    "INV V", "HEX BEAM"};
struct Weather {
  const char* sky;
  // Both bounds can come up: the temperature is drawn with Chooser::between.
  int lowest, highest; // degrees Celsius
};
constexpr Weather Weathers[] = {{"SUNNY", 12, 32}, {"CLOUDY", 4, 22}, {"RAIN", 3, 18}, {"SNOW", 0, 2},
                                {"FOG", 1, 12},    {"WINDY", 5, 20},  {"CLEAR", 8, 28}, {"HOT", 28, 36}};
// The report() lambda can send "599" in contest style instead.
constexpr const char* Reports[] = {"599", "579", "589", "569", "559", "449", "339"};
constexpr const char* Conditions[] = {"QSB HR", "SRI QRM", "PSE QRS", "QRN HR", "FB SOLID CPY", "QRM ES QSB"};
constexpr const char* Greetings[] = {"GM", "GA", "GE"};
constexpr const char* QslWays[] = {"QSL VIA BURO", "QSL DIRECT", "QSL OK VIA BURO", "PSE QSL VIA BURO"};
constexpr const char* Farewells[] = {"73 ES GL", "73 ES CU AGN", "HPE CU AGN 73", "73 ES GUD DX"};

// Turns draws into choices. It keeps a reference to the draw source, so it must not outlive it; in
// QsoPhrases both live for the whole call.
class Chooser {
public:
  explicit Chooser(const DrawSource& draw) : draw_(draw) {}
  // The draw is scaled to `count` and clamped, so a draw of 1.0 with count 7 gives 6, not 7; a
  // draw of 0.5 gives 3.
  std::size_t index(std::size_t count) const {
    return std::min(count - 1, static_cast<std::size_t>(draw_() * static_cast<double>(count)));
  }
  // N comes from the array type, so a table is passed without its size.
  template <class T, std::size_t N>
  const T& from(const T (&table)[N]) const {
    return table[index(N)];
  }
  // Empty parts are skipped, so doubled spaces add no empty entry; one draw picks the word.
  QString word(const char* spaced) const {
    const QStringList words = QString::fromLatin1(spaced).split(u' ', Qt::SkipEmptyParts);
    return words[static_cast<qsizetype>(index(static_cast<std::size_t>(words.size())))];
  }
  // Both ends count: for 3 to 18 there are 16 values, and a draw of 0.5 gives 3 + 8 = 11.
  int between(int low, int high) const { return low + static_cast<int>(index(static_cast<std::size_t>(high - low + 1))); }

private:
  // A reference, so Chooser and the generator draw from the same sequence.
  const DrawSource& draw_;
};

// Call, operator name and town, fixed for the whole contact.
struct Station {
  QString call, name, qth;
};

// Draws the call first, then the name, then the town.
Station station(const CallsignGenerator& calls, const Chooser& choose, const DrawSource& draw) {
  // For a call from abroad the country is the host's, so the name and town are those of where the
  // station is.
  const auto [call, country] = calls.NextCallsign(draw);
  const auto locale = std::find_if(std::begin(Locales), std::end(Locales),
                                   [&](const Locale& l) { return std::string_view(l.country) == country; });
  if (locale != std::end(Locales))
    return {call, choose.word(locale->names), choose.word(locale->towns)};
  const auto town = std::find_if(std::begin(Towns), std::end(Towns),
                                 [&](const auto& t) { return std::string_view(t.first) == country; });
  // "DX" when the country is in neither table.
  return {call, choose.word(GeneralNames), QString::fromLatin1(town != std::end(Towns) ? town->second : "DX")};
}

} // namespace

QStringList QsoPhrases(const CallsignGenerator& calls, const DrawSource& draw) {
  const Chooser choose(draw);
  // Calls CQ; `b` answers. Drawn in that order before any phrase.
  const Station a = station(calls, choose, draw); // calls CQ
  const Station b = station(calls, choose, draw); // answers
  // Calls, names and towns are sent twice, as "X X".
  const auto twice = [](const QString& what) -> QString { return what + u' ' + what; };
  // Called for each station's report, with new draws each time, so the two reports can differ.
  const auto report = [&]() -> QString {
    const QString rst = QString::fromLatin1(choose.from(Reports));
    // Contest style now and then: the cut number, nines as N.
    return rst == QLatin1String("599") && choose.index(2) == 0 ? QStringLiteral("UR 5NN 5NN")
                                                                  : QStringLiteral("UR RST ") + twice(rst);
  };
  // Drawn once, before the phrases, so the temperature range used later belongs to the same
  // weather.
  const Rig& rig = choose.from(Rigs);
  const Weather& weather = choose.from(Weathers);

  // A braced list is evaluated left to right, so the draws inside the phrases happen in phrase
  // order.
  return {
      QStringLiteral("CQ CQ DE ") + twice(a.call) + QStringLiteral(" K"),
      a.call + QStringLiteral(" DE ") + twice(b.call) + QStringLiteral(" K"),
      b.call + QStringLiteral(" DE ") + a.call,
      QString::fromLatin1(choose.from(Greetings)) + QStringLiteral(" TNX FER CALL"),
      report(),
      QStringLiteral("NAME ") + twice(a.name),
      QStringLiteral("QTH ") + twice(a.qth),
      QStringLiteral("HW CPY? ") + b.call + QStringLiteral(" DE ") + a.call + QStringLiteral(" KN"),
      a.call + QStringLiteral(" DE ") + b.call + QStringLiteral(" R R TNX ") + a.name,
      report(),
      QString::fromLatin1(choose.from(Conditions)),
      QStringLiteral("NAME ") + twice(b.name),
      QStringLiteral("QTH ") + twice(b.qth),
      QStringLiteral("RIG %1 PWR %2W").arg(QLatin1String(rig.name)).arg(rig.watts),
      QStringLiteral("ANT ") + QLatin1String(choose.from(Antennas)),
      QStringLiteral("WX %1 TEMP %2C")
          .arg(QLatin1String(weather.sky))
          .arg(choose.between(weather.lowest, weather.highest)),
      QString::fromLatin1(choose.from(QslWays)),
      QStringLiteral("BK ") + a.call + QStringLiteral(" DE ") + b.call + QStringLiteral(" KN"),
      QStringLiteral("R TNX FER QSO ") + b.name,
      QString::fromLatin1(choose.from(Farewells)),
      b.call + QStringLiteral(" DE ") + a.call + QStringLiteral(" TU SK"),
      QStringLiteral("TU EE"),
  };
}

} // namespace lerno
