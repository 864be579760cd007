/*
 * Builds the table of command-line options once, with their help, ranges and defaults, and writes
 * it out two ways: as wrapped usage lines for a terminal and as a roff option list for the manual
 * page. buildOptions takes the defaults from freshly constructed listening and condition settings
 * and the ranges from the condition limits. CommandOptions keeps the table in a static for the
 * life of the process, so the pointer FindCommandOption returns stays valid. bracket, wrapped and
 * roff are the formatting steps that both writers share.
 */
#include "platform/CommandOptions.h"

#include "conditions/ConditionsMixer.h"
#include "timing/ListeningSettings.h"

#include <QStringList>

namespace lerno {
namespace {

using L = ConditionLimits;

// Twelve significant digits in 'g' form drop trailing zeros: 60 prints as "60" and 0.5 as "0.5".
QString number(double value) { return QString::number(value, 'g', 12); }

QString span(double low, double high) { return number(low) + QStringLiteral(" to ") + number(high); }

// The range text comes from the same rule the number is checked against: {300, 1500} with "Hz"
// gives "300 to 1500 Hz", and an empty unit adds no space.
CommandOption numberOption(const char* name, const char* value, const char* help, NumberRule rule,
                           const char* unit, const QString& defaultText) {
  CommandOption option{QLatin1String(name), QLatin1String(value), QLatin1String(help),
                       span(rule.low, rule.high) + (*unit ? u' ' + QLatin1String(unit) : QString()),
                       defaultText, true, rule};
  return option;
}

QList<CommandOption> buildOptions() {
  const ListeningSettings listening;
  const ConditionSettings band;
  const auto text = [](const char* s) { return QLatin1String(s); };
  // Each entry follows CommandOption's field order: name, value, help, range, default,
  // exportOption, rule. Options with no rule carry their range as text only.
  QList<CommandOption> options{
      {text("--working-folder"), text("[DIR]"),
       text("work in DIR, or without DIR in your own folder, $XDG_DATA_HOME/lerno-morse "
            "(~/.local/share/lerno-morse); the folder is created and given the practice pages and the "
            "help page it lacks, and files already there are never overwritten"),
       {}, text("the current folder"), false, {}},
      {text("--export"), text("INPUT.txt"),
       text("write the Morse sound of a text file to an audio file and exit, without a window; "
            "\"-\" reads standard input"),
       {}, {}, true, {}},
      {text("--export-material"), text("words|callsigns|qso"),
       text("write practice material to an audio file and exit, without a window: the most frequent "
            "English words, callsigns, or the phrases of contacts, one item a line"),
       {}, {}, true, {}},
      numberOption("--items", "N", "how many items --export-material writes", {1, 10000, true}, "", QStringLiteral("20")),
      {text("--output"), text("OUT.mp3"),
       text("the audio file to write; its extension chooses the type: .wav, .flac, .ogg or .mp3"), {}, {}, true,
       {}},
      numberOption("--wpm", "N", "character speed, words per minute", {5, 60, true}, "", listening.charSpeedText),
      {text("--effective-wpm"), text("N"),
       text("overall speed, words per minute; below the character speed it stretches the gaps"),
       text("3 to the character speed"), text("the character speed"), true, NumberRule{3, 60, true}},
      numberOption("--compression", "N",
                   "F compression, as in the main window: with stretched gaps, 0 stretches character and "
                   "word gaps alike, 10 puts all the stretch into the word gaps",
                   {0, 10, true}, "", number(listening.compression)),
      {text("--spacing"), text("standard|wordsworth"),
       text("with the overall speed below the character speed, stretch the gaps between characters and "
            "words (standard) or only those between words (wordsworth)"),
       {}, text("standard"), true, {}},
      numberOption("--pitch", "HZ", "tone pitch", {300, 1500, true}, "Hz", number(listening.pitchHz)),
      numberOption("--rise-fall", "MS", "rise and fall time of each tone", {1, 50, true}, "ms",
                   listening.riseFallText),
      {text("--line-breaks"), text("space|pause"),
       text("a line end sounds as a word space (good for books) or as the text sender's wait"), {},
       text("space"), true, {}},
      numberOption("--snr", "DB", "add noise at this signal-to-noise ratio in 500 Hz", {L::MinSnr, L::MaxSnr, false},
                   "dB", QString()),
      {text("--qsb"), text("DEPTH,PERIOD"), text("add fading: its depth in dB and its period in seconds"),
       span(L::MinFadingDepth, L::MaxFadingDepth) + QStringLiteral(" dB, ") +
           span(L::MinFadingPeriod, L::MaxFadingPeriod) + QStringLiteral(" s"),
       {}, true, {}},
      {text("--qrm"), text("OFFSET,WPM,LEVEL"),
       text("add another station: its pitch offset in Hz (either sign), its speed and its level in dB "
            "against the signal"),
       span(L::MinOffset, L::MaxOffset) + QStringLiteral(" Hz, ") +
           span(L::MinInterferenceWpm, L::MaxInterferenceWpm) + QStringLiteral(" wpm, ") +
           span(L::MinInterferenceLevel, L::MaxInterferenceLevel) + QStringLiteral(" dB"),
       {}, true, {}},
      numberOption("--filter", "WIDTH", "pass the sound through a receiver filter of this bandwidth",
                   {L::MinFilterWidth, L::MaxFilterWidth, true}, "Hz", QString()),
      numberOption("--seed", "N", "the same seed gives the same noise, fading, other station and material", {L::MinSeed, L::MaxSeed, true},
                   "", number(band.seed)),
      {text("--answer"), {}, text("send each group of characters again after a pause"), {}, {}, true, {}},
      {text("--help"), {}, text("show this help and exit (also -h)"), {}, {}, false, {}},
      {text("--version"), {}, text("show the version and exit"), {}, {}, false, {}},
  };
  return options;
}

// Both parts are optional: --items gives " (1 to 10000, default 20)", and an option with neither
// part gets nothing.
QString bracket(const CommandOption& option) {
  QStringList parts;
  if (!option.range.isEmpty())
    parts << option.range;
  if (!option.defaultText.isEmpty())
    parts << QStringLiteral("default ") + option.defaultText;
  return parts.isEmpty() ? QString() : QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
}

// Words wrapped to `width` characters, every line but the first indented by `indent`.
QString wrapped(const QString& text, int indent, int width) {
  QString out, line;
  for (const QString& word : text.split(u' ')) {
    // A word moves to the next line once the indent, the line, a space and the word together would
    // pass width. With indent 25 and width 79, each line holds at most 54 characters of help, and
    // a single longer word still gets a line of its own.
    if (!line.isEmpty() && indent + line.size() + 1 + word.size() > width) {
      // The break is followed by the indent, so continuation lines start under the help column.
      out += line + u'\n' + QString(indent, u' ');
      line.clear();
    }
    line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
  }
  return out + line;
}

QString roff(QString text) {
  // Backslashes are escaped before hyphens; in the other order, the backslash of each "\-" would
  // be turned into "\e".
  text.replace(u'\\', QStringLiteral("\\e"));
  text.replace(u'-', QStringLiteral("\\-"));
  return text;
}

} // namespace

const QList<CommandOption>& CommandOptions() {
  static const QList<CommandOption> options = buildOptions();
  return options;
}

const CommandOption* FindCommandOption(const QString& name) {
  for (const CommandOption& option : CommandOptions())
    if (option.name == name)
      return &option;
  return nullptr;
}

QString RangeText(NumberRule rule, const QString& unit) {
  return (rule.whole ? QStringLiteral("a whole number") : QStringLiteral("a number")) + QStringLiteral(" from ") +
         number(rule.low) + QStringLiteral(" to ") + number(rule.high) +
         (unit.isEmpty() ? QString() : u' ' + unit);
}

QString OptionsHelp(bool exportOnly) {
  constexpr int Column = 25, Width = 79;
  QString out;
  for (const CommandOption& option : CommandOptions()) {
    // With exportOnly, the options whose exportOption is false (the working folder, help and
    // version) are left out.
    if (exportOnly && !option.exportOption)
      continue;
    QString head = QStringLiteral("  ") + option.name;
    if (!option.value.isEmpty())
      head += u' ' + option.value;
    // A head shorter than 24 characters is padded to 25, leaving at least two spaces before the
    // help. A longer one, such as "  --working-folder [DIR]" at 24 characters, gets a line of its
    // own, and its help starts on the next line, indented 25.
    head = head.size() < Column - 1 ? head.leftJustified(Column) : head + u'\n' + QString(Column, u' ');
    out += head + wrapped(option.help + bracket(option), Column, Width) + u'\n';
  }
  return out;
}

QString OptionsManPage() {
  QString out;
  for (const CommandOption& option : CommandOptions()) {
    out += QStringLiteral(".TP\n");
    if (option.value.isEmpty())
      out += QStringLiteral(".B ") + roff(option.name) + u'\n';
    else
      out += QStringLiteral(".BI ") + roff(option.name) + QStringLiteral(" \" ") + roff(option.value) + QStringLiteral("\"\n");
    QString help = option.help + bracket(option) + u'.';
    // help always ends with the appended full stop, so its first character exists; it is
    // capitalised to start a sentence in the manual.
    help[0] = help[0].toUpper();
    out += roff(help) + u'\n';
  }
  return out;
}

} // namespace lerno
