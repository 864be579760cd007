/*
 * Maps characters to the names a speech voice should say, and picks a voice language tag for a
 * locale. nameMarkup either returns a plain English name from englishName or wraps the character
 * in an SSML say-as element, depending on whether the voice tag is English. chooseVoiceLanguage
 * matches a locale name against the synthesiser's tags in a fixed order of preference. Every
 * function is stateless.
 */
#include "speech/CharacterNames.h"

#include <algorithm>

namespace lerno::speech {
namespace {

// Matches "en" and any regional form such as "en-gb", but not a tag that merely begins with those
// letters without the hyphen.
bool isEnglish(const QString& language) {
  return language == QLatin1String("en") || language.startsWith(QLatin1String("en-"));
}

// A single character read out by its name, in the voice's own language.
QString sayAsCharacter(QChar character) {
  // The character is HTML-escaped so that "<" or "&" cannot break the surrounding markup.
  return QStringLiteral("<say-as interpret-as=\"characters\">") + QString(character).toHtmlEscaped() +
         QStringLiteral("</say-as>");
}

} // namespace

std::optional<QString> englishName(QChar character) {
  static const char* const digits[] = {"zero", "one", "two",   "three", "four",
                                       "five", "six", "seven", "eight", "nine"};
  // Digits index the table by their offset from '0': '7' gives digits[7], "seven".
  const char16_t c = character.unicode();
  if (c >= u'0' && c <= u'9')
    return QString::fromLatin1(digits[c - u'0']);
  if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
    return QString(character.toUpper());
  switch (c) {
  case u'.': return QStringLiteral("full stop");
  case u',': return QStringLiteral("comma");
  case u'?': return QStringLiteral("question mark");
  case u'/': return QStringLiteral("slash");
  case u'=': return QStringLiteral("equals");
  case u'+': return QStringLiteral("plus");
  case u'-': return QStringLiteral("hyphen");
  case u'!': return QStringLiteral("exclamation mark");
  case u'&': return QStringLiteral("ampersand");
  case u'$': return QStringLiteral("dollar");
  case u'%': return QStringLiteral("percent");
  case u'*': return QStringLiteral("asterisk");
  case u'#': return QStringLiteral("hash");
  case u'@': return QStringLiteral("at");
  default: return std::nullopt;
  }
}

QString nameMarkup(QChar character, const QString& voiceLanguage) {
  if (isEnglish(voiceLanguage)) {
    // A lone letter is read as a word ("a" as the article): it is spelt instead.
    if (const auto name = englishName(character); name && !character.isLetter())
      return *name;
  }
  return sayAsCharacter(character);
}

QString chooseVoiceLanguage(const QString& localeName, const QStringList& available) {
  // The locale is lower-cased and split at '_': "pt_BR" gives "pt" and "br", tried first as
  // "pt-br". A name without a country, such as "C", gives one part and skips that step. contains
  // is case-sensitive, so only lower-case tags in available can match.
  const QStringList parts = localeName.toLower().split(QLatin1Char('_'));
  const QString language = parts.value(0);
  const auto has = [&](const QString& tag) { return available.contains(tag); };
  if (parts.size() > 1) {
    const QString full = language + QLatin1Char('-') + parts[1];
    if (has(full))
      return full;
  }
  if (has(language))
    return language;
  // Example: "fr_CA" against "fr-be" and "fr-fr" finds neither "fr-ca" nor "fr", so "fr-fr" is
  // chosen; against only "fr-ch" and "fr-be", sorting picks "fr-be".
  QStringList regional;
  for (const QString& tag : available)
    if (tag.startsWith(language + QLatin1Char('-')))
      regional.push_back(tag);
  if (regional.contains(language + QLatin1Char('-') + language))
    return language + QLatin1Char('-') + language; // the language's home country: "fr-fr"
  if (!regional.isEmpty()) {
    std::sort(regional.begin(), regional.end());
    return regional.front();
  }
  // Reached when no tag shares the language at all, which includes the "c" locale.
  return QString::fromLatin1(FallbackVoice);
}

} // namespace lerno::speech
