#pragma once
// What a character is called when it is spoken, and which speech voice speaks it: plain
// functions, so the names and the choice of voice are tested without a synthesiser.
#include <QString>
#include <QStringList>
#include <optional>

namespace lerno::speech {

// The English voice, used wherever the system's language has no voice.
inline constexpr const char* FallbackVoice = "en";

// The name an English listener expects: "A", "one", "full stop", "question mark"; none for a
// character without a name of its own (a letter's name is the letter in upper case).
std::optional<QString> englishName(QChar character);

// The speech markup that makes the voice of `voiceLanguage` ("en", "de", "pt-br") say the
// character's name: English voices say englishName, the others the name the voice's own
// language gives the character.
QString nameMarkup(QChar character, const QString& voiceLanguage);

// The voice language for a locale ("de_DE", "pt_BR", "C") from the languages the
// synthesiser has ("de", "en-gb", "pt-br", ...): the same language and country, else the
// language alone, else its home country's form ("fr-fr"), else any other form, else
// FallbackVoice.
QString chooseVoiceLanguage(const QString& localeName, const QStringList& available);

} // namespace lerno::speech
