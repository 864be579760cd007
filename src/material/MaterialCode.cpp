#include "material/MaterialCode.h"

#include "sound/MorseCode.h"

namespace lerno {
namespace {

struct Extended {
  char16_t character;
  std::string_view pattern;
};
// The international code's marks the table leaves empty, and the letters of other languages
// that operators use. Ä and Å share their code with other letters in some countries' usage;
// each is sent as written here.
constexpr Extended ExtendedCodes[] = {
    {u'\'', ".----."}, {u'"', ".-..-."}, {u'(', "-.--."},   {u')', "-.--.-"}, {u':', "---..."},
    {u';', "-.-.-."},  {u'@', ".--.-."}, {u'\u00c4', ".-.-"}, {u'\u00c5', ".--.-"}, {u'\u00c0', ".--.-"},
    {u'\u00c7', "-.-.."}, {u'\u00c9', "..-.."}, {u'\u00c8', ".-..-"}, {u'\u00d1', "--.--"}, {u'\u00d6', "---."},
    {u'\u00d8', "---."},  {u'\u00dc', "..--"},  {u'\u0106', "-.-.."}, {u'\u0104', ".-.-"},  {u'\u0118', "..-.."},
    {u'\u0141', ".-..-"}, {u'\u015a', "...-..."}, {u'\u0179', "--..-."}, {u'\u017b', "--..-"}, {u'\u00d0', "..--."},
    {u'\u00de', ".--.."},
};

// The table's marks that sound operating signals, not the character.
constexpr std::u16string_view SignalMarks = u"!#$%&*@";

} // namespace

std::optional<std::string_view> MaterialPattern(QChar c) {
  const QChar upper = MaterialUpper(c);
  const char16_t code = upper.unicode();
  for (const Extended& e : ExtendedCodes)
    if (e.character == code)
      return e.pattern;
  if (SignalMarks.find(code) != std::u16string_view::npos || !MorseCodeTable::contains(code) ||
      MorseCodes[code].empty())
    return std::nullopt;
  return MorseCodes[code];
}

} // namespace lerno
