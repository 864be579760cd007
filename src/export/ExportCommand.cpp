/*
 * Command-line export: arguments are parsed into an ExportRequest, and the request is then run
 * through ExportText without any window. The argc/argv entry point builds a Qt Core application,
 * drops the program name and passes the remaining arguments to the stream overload. That overload
 * prints help or the parse error, picks the text source (generated material, a file or standard
 * input) and reports progress on the error stream. Its result is one of three exit statuses, for
 * success, a file that could not be read or written, and a bad argument. IsExportCommand works on
 * the raw argv, so a caller can test for export mode before any Qt application exists.
 */
#include "export/ExportCommand.h"

#include "platform/CommandOptions.h"
#include "export/AudioFile.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <unistd.h>

namespace lerno {
namespace {

using L = ConditionLimits;

// The value is trimmed first, must convert fully, must be finite and must lie within low and high
// inclusive; a whole rule also rejects fractions, so " 12 " passes while "7.5" fails.
std::optional<double> number(const QString& text, NumberRule rule) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value) || value < rule.low || value > rule.high)
    return std::nullopt;
  if (rule.whole && value != std::floor(value))
    return std::nullopt;
  return value;
}

QString expected(const QString& option, const QString& text, const QString& what) {
  // The message reads like `--wpm: "abc" is not a whole number from ...`.
  return QStringLiteral("%1: \"%2\" is not %3").arg(option, text, what);
}

// Reads "A,B,C" into as many numbers as there are rules.
std::variant<std::vector<double>, ArgumentError>
numbers(const QString& option, const QString& text,
        std::initializer_list<std::pair<NumberRule, const char*>> rules, const char* shape) {
  // Empty parts are kept, so "3,,5" splits into three parts and the empty middle one fails the
  // number check; the number of parts must equal the number of rules exactly.
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != static_cast<qsizetype>(rules.size()))
    return ArgumentError{expected(option, text, QLatin1String(shape))};
  std::vector<double> values;
  qsizetype i = 0;
  // Rules are paired with the parts in order, and an error quotes only the part that failed,
  // together with that rule's range and unit.
  for (const auto& [rule, unit] : rules) {
    const QString& part = parts[i++];
    const auto value = number(part, rule);
    if (!value)
      return ArgumentError{expected(option, part, RangeText(rule, QLatin1String(unit)))};
    values.push_back(*value);
  }
  return values;
}

constexpr NumberRule FadingDepth{L::MinFadingDepth, L::MaxFadingDepth, false};
constexpr NumberRule FadingPeriod{L::MinFadingPeriod, L::MaxFadingPeriod, false};
// The offset may fall on either side of the tone; the smallest allowed distance from it is checked
// once all options have been read.
constexpr NumberRule Offset{-L::MaxOffset, L::MaxOffset, true};
constexpr NumberRule InterferenceWpm{L::MinInterferenceWpm, L::MaxInterferenceWpm, true};
constexpr NumberRule InterferenceLevel{L::MinInterferenceLevel, L::MaxInterferenceLevel, false};

QString missing(const QString& option) {
  if (option == QLatin1String("--export-material"))
    return QStringLiteral("--export-material needs the material: words, callsigns or qso");
  if (option == QLatin1String("--export"))
    return QStringLiteral("--export needs the text file to read (\"-\" for standard input)");
  if (option == QLatin1String("--output"))
    return QStringLiteral("--output needs the audio file to write");
  return QStringLiteral("%1 needs a value").arg(option);
}

QString wholeText(double value) { return QString::number(static_cast<long long>(value)); }

} // namespace

bool IsExportCommand(int argc, char* argv[]) {
  // argv[0] is skipped and every later argument is tested. A match needs the exact name or the
  // name followed by "=", so "--exporter" does not count.
  for (int i = 1; i < argc; ++i)
    for (const char* command : {"--export", "--export-material"})
      if (const std::size_t n = std::strlen(command);
          std::strncmp(argv[i], command, n) == 0 && (argv[i][n] == '\0' || argv[i][n] == '='))
        return true;
  return false;
}

QString ExportUsage() {
  return QStringLiteral("Usage: lerno-morse --export INPUT.txt --output OUT.mp3 [options]\n"
                        "       lerno-morse --export-material words|callsigns|qso [--items N] --output OUT.mp3 "
                        "[options]\n"
                        "Renders a text as Morse code into an audio file, as \"Send Text\" would send it, or\n"
                        "practice material, one item a line, with a pause after each.\n"
                        "\n") +
         OptionsHelp(true) + QStringLiteral("  --help                 this text\n\n") + ExportStatusText();
}

QString ExportStatusText() {
  return QStringLiteral("Exit status: 0 done, 1 a file could not be read or written, 2 a bad argument.\n");
}

// Options are read left to right, each checked against its table entry and then applied to the
// request. Checks that span several options, and the defaults, run only after the loop.
std::variant<ExportRequest, ArgumentError> ParseExportArguments(const QStringList& arguments) {
  ExportRequest request;
  ExportSettings& e = request.settings;
  ListeningSettings& s = e.listening;
  ConditionSettings& c = s.conditions;
  bool overallGiven = false;
  bool lineBreaksGiven = false;
  // Help wins wherever it stands, even where an option expects its value.
  if (arguments.contains(QStringLiteral("--help"))) {
    request.help = true;
    return request;
  }
  QStringList given;
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    QString option = arguments[i];
    std::optional<QString> inlineValue;
    // A token starting with "--" is split at its first "="; "--wpm=" yields an empty inline value,
    // which then fails the number check.
    if (const qsizetype equals = option.indexOf(QLatin1Char('='));
        option.startsWith(QLatin1String("--")) && equals > 0) {
      inlineValue = option.mid(equals + 1);
      option.truncate(equals);
    }
    const CommandOption* known = FindCommandOption(option);
    // The error quotes the whole token as typed, including any "=value".
    if (!known || !known->exportOption)
      return ArgumentError{QStringLiteral("unknown option \"%1\"").arg(arguments[i])};
    // A second file name would silently replace the first.
    if ((option == QLatin1String("--export") || option == QLatin1String("--export-material") ||
         option == QLatin1String("--output")) &&
        given.contains(option))
      return ArgumentError{QStringLiteral("%1 given twice").arg(option)};
    given << option;
    // An entry that names no value is a switch.
    if (known->value.isEmpty()) {
      if (inlineValue)
        return ArgumentError{QStringLiteral("%1 takes no value").arg(option)};
      e.answerMode = true; // the one switch
      continue;
    }
    // The next option is no value: "--export --output a.wav" lacks the text file.
    if (!inlineValue && (i + 1 >= arguments.size() || arguments[i + 1].startsWith(QLatin1String("--"))))
      return ArgumentError{missing(option)};
    // The increment consumes the value token, so the loop moves on to the option after it.
    const QString value = inlineValue ? *inlineValue : arguments[++i];

    std::optional<double> single;
    // Where the entry has a rule, the value is parsed once here. The branches below that
    // dereference single depend on their options having such a rule.
    if (known->rule) {
      single = number(value, *known->rule);
      if (!single)
        return ArgumentError{expected(option, value,
                                      (known->rule->whole ? QStringLiteral("a whole number from ")
                                                          : QStringLiteral("a number from ")) +
                                          known->range)};
    }
    // The helper unwraps the result of numbers: on an error it returns it, otherwise it applies
    // the values and reports no error.
    auto take = [&](auto&& parsed, auto&& apply) -> std::optional<ArgumentError> {
      if (auto* error = std::get_if<ArgumentError>(&parsed))
        return *error;
      apply(std::get<0>(parsed));
      return std::nullopt;
    };

    std::optional<ArgumentError> error;
    if (option == QLatin1String("--export"))
      request.input = value;
    else if (option == QLatin1String("--export-material")) {
      if (value == QLatin1String("words"))
        request.material = MaterialKind::Words;
      else if (value == QLatin1String("callsigns"))
        request.material = MaterialKind::Callsigns;
      else if (value == QLatin1String("qso"))
        request.material = MaterialKind::QsoPhrases;
      else
        return ArgumentError{expected(option, value, QStringLiteral("words, callsigns or qso"))};
    } else if (option == QLatin1String("--items"))
      request.items = static_cast<int>(*single);
    else if (option == QLatin1String("--spacing")) {
      if (value == QLatin1String("standard"))
        s.spacing = WordSpacing::Standard;
      else if (value == QLatin1String("wordsworth"))
        s.spacing = WordSpacing::Wordsworth;
      else
        return ArgumentError{expected(option, value, QStringLiteral("standard or wordsworth"))};
    }
    else if (option == QLatin1String("--output"))
      request.output = value;
    else if (option == QLatin1String("--wpm"))
      s.charSpeedText = wholeText(*single);
    else if (option == QLatin1String("--effective-wpm")) {
      // The flag records that the effective speed was given, so it is not replaced by the
      // character speed after the loop.
      s.overallSpeedText = wholeText(*single);
      overallGiven = true;
    } else if (option == QLatin1String("--compression"))
      s.compression = *single;
    else if (option == QLatin1String("--pitch"))
      s.pitchHz = static_cast<int>(*single);
    else if (option == QLatin1String("--rise-fall"))
      s.riseFallText = wholeText(*single);
    else if (option == QLatin1String("--line-breaks")) {
      lineBreaksGiven = true;
      if (value == QLatin1String("space"))
        e.lineBreaks = LineBreaks::Space;
      else if (value == QLatin1String("pause"))
        e.lineBreaks = LineBreaks::Pause;
      else
        return ArgumentError{expected(option, value, QStringLiteral("space or pause"))};
    } else if (option == QLatin1String("--snr")) {
      // Giving a signal-to-noise ratio also switches noise on; --qsb, --qrm and --filter likewise
      // switch on their own condition.
      c.noise = true;
      c.snrDb = *single;
    } else if (option == QLatin1String("--qsb"))
      error = take(numbers(option, value, {{FadingDepth, "dB"}, {FadingPeriod, "seconds"}}, "DEPTH,PERIOD"),
                   [&](const std::vector<double>& v) {
                     c.fading = true;
                     c.fadingDepthDb = v[0];
                     c.fadingPeriodSeconds = v[1];
                   });
    else if (option == QLatin1String("--qrm"))
      error = take(numbers(option, value,
                           {{Offset, "Hz"}, {InterferenceWpm, "words per minute"}, {InterferenceLevel, "dB"}},
                           "OFFSET,WPM,LEVEL"),
                   [&](const std::vector<double>& v) {
                     c.interference = true;
                     c.interferenceOffsetHz = v[0];
                     c.interferenceWpm = v[1];
                     c.interferenceLevelDb = v[2];
                   });
    else if (option == QLatin1String("--filter")) {
      c.filter = true;
      c.filterWidthHz = *single;
    } else if (option == QLatin1String("--seed")) {
      // The seed goes both to the conditions and to the request, where it later seeds the material
      // generator as well.
      c.seed = static_cast<std::uint32_t>(*single);
      request.seed = c.seed;
    }
    if (error)
      return *error;
  }
  // Checked after the loop because the offset is only known once --qrm has been read, and it must
  // be at least the minimum in size on either side of zero.
  if (c.interference && std::abs(c.interferenceOffsetHz) < L::MinOffset)
    return ArgumentError{
        QStringLiteral("--qrm: the offset must be at least %1 Hz either side").arg(L::MinOffset)};
  // Standard input counts as an input here, since "-" is a non-empty name.
  if (!request.input.isEmpty() && request.material)
    return ArgumentError{QStringLiteral("--export and --export-material cannot go together")};
  if (!request.material && given.contains(QStringLiteral("--items")))
    return ArgumentError{QStringLiteral("--items goes with --export-material")};
  // With neither source given, the message is the one for a missing --export.
  if (request.input.isEmpty() && !request.material)
    return ArgumentError{missing(QStringLiteral("--export"))};
  // Items are lines: a pause after each, for the answer, unless asked otherwise.
  if (request.material && !lineBreaksGiven)
    e.lineBreaks = LineBreaks::Pause;
  if (request.output.isEmpty())
    return ArgumentError{missing(QStringLiteral("--output"))};
  // The output's extension alone decides whether the file type is supported.
  if (!AudioFileTypeFor(request.output))
    return ArgumentError{
        QStringLiteral("--output: \"%1\" is not a %2 file").arg(request.output, SupportedAudioFiles())};
  // Without --effective-wpm the effective speed copies whatever the character speed holds at this
  // point, which passes the next check.
  if (!overallGiven)
    s.overallSpeedText = s.charSpeedText;
  // Both speeds are compared as whole numbers, so --wpm 20 with --effective-wpm 25 is refused.
  if (s.overallSpeedText.toInt() > s.charSpeedText.toInt())
    return ArgumentError{QStringLiteral("--effective-wpm must not be above --wpm (%1)").arg(s.charSpeedText)};
  return request;
}

int RunExportCommand(const QStringList& arguments, std::FILE* out, std::FILE* err, bool showProgress) {
  // Text is converted to the local 8-bit encoding before it is written to the C stream.
  auto say = [](std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
  };
  const auto parsed = ParseExportArguments(arguments);
  if (const auto* error = std::get_if<ArgumentError>(&parsed)) {
    // The parse error is followed by a hint to ask for help, and nothing is exported.
    say(err, QStringLiteral("lerno-morse: %1\nTry 'lerno-morse --export --help'.\n").arg(error->message));
    return ExportBadArgument;
  }
  const ExportRequest& request = std::get<ExportRequest>(parsed);
  if (request.help) {
    say(out, ExportUsage());
    return ExportSucceeded;
  }

  // The file and material streams live at function scope so that text can still point at them
  // during the export. Standard input is the default, and a total of zero marks its length as
  // unknown.
  std::ifstream file;
  std::istringstream material;
  std::istream* text = &std::cin;
  std::uint64_t totalBytes = 0;
  if (request.material) {
    // A given seed makes the generated material the same on every run; without one the draws
    // follow the clock.
    if (request.seed)
      randomGenerator().seed(*request.seed);
    else
      RandomizeFromClock();
    MaterialRequest wanted;
    wanted.kind = *request.material;
    wanted.items = request.items;
    material.str(MaterialText(MakeMaterial(wanted, RandomDraw)));
    text = &material;
    totalBytes = material.str().size();
  } else if (request.input != QLatin1String("-")) {
    // The name is converted with Qt's file-name encoding, and binary mode passes the bytes through
    // unchanged.
    file.open(QFile::encodeName(request.input).toStdString(), std::ios::binary);
    const QFileInfo info(request.input);
    // A directory can open as a stream, so it is detected through its file info and reported with
    // the system's text for EISDIR; any other failure reports errno.
    if (!file || info.isDir()) {
      say(err, QStringLiteral("lerno-morse: unable to read \"%1\": %2\n")
                   .arg(request.input,
                        QString::fromLocal8Bit(info.isDir() ? std::strerror(EISDIR) : std::strerror(errno))));
      return ExportFileFailed;
    }
    text = &file;
    totalBytes = static_cast<std::uint64_t>(info.size());
  }

  // The progress line shows only the output's file name, not its whole path.
  const QByteArray outputName = QFileInfo(request.output).fileName().toLocal8Bit();
  std::uint64_t shown = 0;
  bool anyShown = false;
  auto progress = [&](std::uint64_t done, std::uint64_t total) {
    // A file in whole percent; standard input, of unknown length, by the bytes read.
    const std::uint64_t step = total ? done * 100 / total : done / 65536;
    // The line is printed on the first call and then only when the step changes; the carriage
    // return rewrites it in place.
    if (showProgress && (!anyShown || step != shown)) {
      shown = step;
      anyShown = true;
      if (total)
        std::fprintf(err, "\rExporting %s: %3d%%", outputName.constData(), static_cast<int>(step));
      else
        std::fprintf(err, "\rExporting %s: %llu bytes read", outputName.constData(),
                     static_cast<unsigned long long>(done));
    }
    return true;
  };
  ExportOutcome outcome;
  try {
    outcome = ExportText(*text, totalBytes, request.output, request.settings, progress);
  } catch (const AppError& error) {
    say(err, QStringLiteral("lerno-morse: %1\n").arg(error.message()));
    return ExportBadArgument;
  }
  // The newline ends the progress line, so any message that follows starts on a line of its own.
  if (anyShown)
    std::fputs("\n", err);
  // Any outcome other than Done counts as a file failure, and its message is printed.
  if (outcome.status != ExportOutcome::Done) {
    say(err, QStringLiteral("lerno-morse: %1\n").arg(outcome.message));
    return ExportFileFailed;
  }
  return ExportSucceeded;
}

int RunExportCommand(int argc, char* argv[]) {
  // Qt Core only: no display is needed or opened.
  const QCoreApplication application(argc, argv);
  QStringList arguments = QCoreApplication::arguments();
  arguments.removeFirst();
  // Progress is shown only when standard error is a terminal, so redirected output gets no
  // carriage-return lines.
  return RunExportCommand(arguments, stdout, stderr, isatty(STDERR_FILENO) != 0);
}

} // namespace lerno
