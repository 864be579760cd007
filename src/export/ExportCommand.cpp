#include "export/ExportCommand.h"

#include "export/AudioFile.h"
#include "platform/Errors.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <unistd.h>

namespace lerno {
namespace {

using L = ConditionLimits;

// One option's value: a number in its range, or a message saying what was expected.
struct NumberRule {
  double low;
  double high;
  bool whole;
};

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
  return QStringLiteral("%1: \"%2\" is not %3").arg(option, text, what);
}

QString range(NumberRule rule, const char* unit) {
  return QStringLiteral("%1 from %2 to %3 %4")
      .arg(rule.whole ? QStringLiteral("a whole number") : QStringLiteral("a number"))
      .arg(rule.low)
      .arg(rule.high)
      .arg(QLatin1String(unit));
}

// Reads "A,B,C" into as many numbers as there are rules.
std::variant<std::vector<double>, ArgumentError>
numbers(const QString& option, const QString& text,
        std::initializer_list<std::pair<NumberRule, const char*>> rules, const char* shape) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != static_cast<qsizetype>(rules.size()))
    return ArgumentError{expected(option, text, QLatin1String(shape))};
  std::vector<double> values;
  qsizetype i = 0;
  for (const auto& [rule, unit] : rules) {
    const QString& part = parts[i++];
    const auto value = number(part, rule);
    if (!value)
      return ArgumentError{expected(option, part, range(rule, unit))};
    values.push_back(*value);
  }
  return values;
}

constexpr NumberRule CharWpm{5, 60, true};
constexpr NumberRule OverallWpm{3, 60, true};
constexpr NumberRule Pitch{300, 1500, true};
constexpr NumberRule RiseFall{1, 50, true};
constexpr NumberRule Snr{L::MinSnr, L::MaxSnr, false};
constexpr NumberRule FadingDepth{L::MinFadingDepth, L::MaxFadingDepth, false};
constexpr NumberRule FadingPeriod{L::MinFadingPeriod, L::MaxFadingPeriod, false};
constexpr NumberRule Offset{-L::MaxOffset, L::MaxOffset, true};
constexpr NumberRule InterferenceWpm{L::MinInterferenceWpm, L::MaxInterferenceWpm, true};
constexpr NumberRule InterferenceLevel{L::MinInterferenceLevel, L::MaxInterferenceLevel, false};
constexpr NumberRule FilterWidth{L::MinFilterWidth, L::MaxFilterWidth, true};
constexpr NumberRule Seed{0, 4294967295.0, true};

} // namespace

bool IsExportCommand(int argc, char* argv[]) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--export") == 0 || std::strncmp(argv[i], "--export=", 9) == 0)
      return true;
  return false;
}

QString ExportUsage() {
  return QStringLiteral(
      "Usage: lerno-morse --export INPUT.txt --output OUT.mp3 [options]\n"
      "Renders a text as Morse code into an audio file; the type follows the output's\n"
      "extension: .wav, .flac, .ogg or .mp3. INPUT \"-\" reads standard input.\n"
      "\n"
      "  --wpm N                character speed, words per minute (5 to 60, default 12)\n"
      "  --effective-wpm N      overall speed with stretched spacing (3 to --wpm)\n"
      "  --pitch HZ             tone pitch (300 to 1500, default 800)\n"
      "  --rise-fall MS         rise and fall time of each element (1 to 50, default 5)\n"
      "  --snr DB               noise, signal-to-noise ratio in 500 Hz (-10 to 30)\n"
      "  --qsb DEPTH,PERIOD     fading, depth in dB (1 to 40), period in seconds (1 to 120)\n"
      "  --qrm OFFSET,WPM,LEVEL another station: pitch offset in Hz (50 to 600, either\n"
      "                         sign), its speed (5 to 60) and level in dB (-30 to 10)\n"
      "  --filter WIDTH         receiver filter bandwidth in Hz (100 to 3000)\n"
      "  --seed N               the same seed gives the same file (default 1)\n"
      "  --answer               send each group again after a pause\n"
      "  --help                 this text\n"
      "\n"
      "Exit status: 0 done, 1 a file could not be read or written, 2 a bad argument.\n");
}

std::variant<ExportRequest, ArgumentError> ParseExportArguments(const QStringList& arguments) {
  ExportRequest request;
  ExportSettings& e = request.settings;
  ListeningSettings& s = e.listening;
  ConditionSettings& c = s.conditions;
  bool overallGiven = false;
  // Help wins wherever it stands, even where an option expects its value.
  if (arguments.contains(QStringLiteral("--help"))) {
    request.help = true;
    return request;
  }
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    QString option = arguments[i];
    std::optional<QString> inlineValue;
    if (const qsizetype equals = option.indexOf(QLatin1Char('='));
        option.startsWith(QLatin1String("--")) && equals > 0) {
      inlineValue = option.mid(equals + 1);
      option.truncate(equals);
    }
    if (option == QLatin1String("--answer")) {
      e.answerMode = true;
      continue;
    }
    static const QStringList valued{
        QStringLiteral("--export"),        QStringLiteral("--output"), QStringLiteral("--wpm"),
        QStringLiteral("--effective-wpm"), QStringLiteral("--pitch"),  QStringLiteral("--rise-fall"),
        QStringLiteral("--snr"),           QStringLiteral("--qsb"),    QStringLiteral("--qrm"),
        QStringLiteral("--filter"),        QStringLiteral("--seed")};
    if (!valued.contains(option))
      return ArgumentError{QStringLiteral("unknown option \"%1\"").arg(arguments[i])};
    if (!inlineValue && i + 1 >= arguments.size())
      return ArgumentError{QStringLiteral("%1 needs a value").arg(option)};
    const QString value = inlineValue ? *inlineValue : arguments[++i];

    auto single = [&](NumberRule rule, const char* unit) -> std::variant<double, ArgumentError> {
      const auto parsed = number(value, rule);
      if (!parsed)
        return ArgumentError{expected(option, value, range(rule, unit))};
      return *parsed;
    };
    auto take = [&](auto&& parsed, auto&& apply) -> std::optional<ArgumentError> {
      if (auto* error = std::get_if<ArgumentError>(&parsed))
        return *error;
      apply(std::get<0>(parsed));
      return std::nullopt;
    };
    auto wholeText = [](double v) { return QString::number(static_cast<long long>(v)); };

    std::optional<ArgumentError> error;
    if (option == QLatin1String("--export"))
      request.input = value;
    else if (option == QLatin1String("--output"))
      request.output = value;
    else if (option == QLatin1String("--wpm"))
      error = take(single(CharWpm, "words per minute"), [&](double v) { s.charSpeedText = wholeText(v); });
    else if (option == QLatin1String("--effective-wpm"))
      error = take(single(OverallWpm, "words per minute"), [&](double v) {
        s.overallSpeedText = wholeText(v);
        overallGiven = true;
      });
    else if (option == QLatin1String("--pitch"))
      error = take(single(Pitch, "Hz"), [&](double v) { s.pitchHz = static_cast<int>(v); });
    else if (option == QLatin1String("--rise-fall"))
      error = take(single(RiseFall, "ms"), [&](double v) { s.riseFallText = wholeText(v); });
    else if (option == QLatin1String("--snr"))
      error = take(single(Snr, "dB"), [&](double v) {
        c.noise = true;
        c.snrDb = v;
      });
    else if (option == QLatin1String("--qsb"))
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
    else if (option == QLatin1String("--filter"))
      error = take(single(FilterWidth, "Hz"), [&](double v) {
        c.filter = true;
        c.filterWidthHz = v;
      });
    else if (option == QLatin1String("--seed"))
      error = take(single(Seed, ""), [&](double v) { c.seed = static_cast<std::uint32_t>(v); });
    if (error)
      return *error;
  }
  if (c.interference && std::abs(c.interferenceOffsetHz) < L::MinOffset)
    return ArgumentError{
        QStringLiteral("--qrm: the offset must be at least %1 Hz either side").arg(L::MinOffset)};
  if (request.input.isEmpty())
    return ArgumentError{QStringLiteral("--export needs the text file to read (\"-\" for standard input)")};
  if (request.output.isEmpty())
    return ArgumentError{QStringLiteral("--output needs the audio file to write")};
  if (!AudioFileTypeFor(request.output))
    return ArgumentError{
        QStringLiteral("--output: \"%1\" is not a %2 file").arg(request.output, SupportedAudioFiles())};
  if (!overallGiven)
    s.overallSpeedText = s.charSpeedText;
  if (s.overallSpeedText.toInt() > s.charSpeedText.toInt())
    return ArgumentError{QStringLiteral("--effective-wpm must not be above --wpm (%1)").arg(s.charSpeedText)};
  return request;
}

int RunExportCommand(const QStringList& arguments, std::FILE* out, std::FILE* err) {
  auto say = [](std::FILE* stream, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
  };
  const auto parsed = ParseExportArguments(arguments);
  if (const auto* error = std::get_if<ArgumentError>(&parsed)) {
    say(err, QStringLiteral("lerno-morse: %1\nTry 'lerno-morse --export --help'.\n").arg(error->message));
    return ExportBadArgument;
  }
  const ExportRequest& request = std::get<ExportRequest>(parsed);
  if (request.help) {
    say(out, ExportUsage());
    return ExportSucceeded;
  }

  std::ifstream file;
  std::istream* text = &std::cin;
  std::uint64_t totalBytes = 0;
  if (request.input != QLatin1String("-")) {
    file.open(QFile::encodeName(request.input).toStdString(), std::ios::binary);
    const QFileInfo info(request.input);
    if (!file || info.isDir()) {
      say(err, QStringLiteral("lerno-morse: unable to read \"%1\": %2\n")
                   .arg(request.input,
                        QString::fromLocal8Bit(info.isDir() ? std::strerror(EISDIR) : std::strerror(errno))));
      return ExportFileFailed;
    }
    text = &file;
    totalBytes = static_cast<std::uint64_t>(info.size());
  }

  const bool showProgress = err == stderr && isatty(STDERR_FILENO);
  int shown = -1;
  auto progress = [&](double fraction) {
    const int percent = static_cast<int>(fraction * 100.0);
    if (showProgress && totalBytes && percent != shown) {
      shown = percent;
      std::fprintf(err, "\rExporting %s: %3d%%",
                   QFileInfo(request.output).fileName().toLocal8Bit().constData(), percent);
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
  if (showProgress && shown >= 0)
    std::fputs("\n", err);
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
  return RunExportCommand(arguments, stdout, stderr);
}

} // namespace lerno
