#pragma once
// The one table of the program's command-line options: the parsers take their names and
// ranges from it, and "--help", "--export --help" and the manual page are written from it.
#include <QList>
#include <QString>
#include <optional>

namespace lerno {

// The numbers an option takes.
struct NumberRule {
  double low;
  double high;
  bool whole;
};

struct CommandOption {
  QString name;  // "--wpm"
  QString value; // what follows it: "N"; empty for a switch
  QString help;  // what it does, lower case, no full stop
  // Shown after the help in brackets: the range, the default.
  QString range;
  QString defaultText;
  bool exportOption = false;      // belongs to --export
  std::optional<NumberRule> rule; // a single number
};

const QList<CommandOption>& CommandOptions();
// The option of that name; null for none.
const CommandOption* FindCommandOption(const QString& name);

// "a whole number from 5 to 60 words per minute", for messages.
QString RangeText(NumberRule rule, const QString& unit);

// Option lines for a usage text: every option, or only the export's.
QString OptionsHelp(bool exportOnly);
// The manual page's option list, in roff.
QString OptionsManPage();

} // namespace lerno
