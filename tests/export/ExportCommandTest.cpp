/*
 * Runs the command-line audio export as a whole, capturing its exit status and what it writes to
 * standard output and standard error in temporary files. A table of argument lists pins each
 * validation message and its status: 0 for success, 2 for bad arguments, and 1 when the input
 * cannot be read or the output cannot be created. Further tests feed standard input through "-"
 * and check that parsed options reach ExportSettings. Others check that progress reports the bytes
 * read and that material export matches ExportText given the same seed and settings.
 */
#include "export/ExportCommand.h"
#include "ExportFixture.h"

#include <QFile>
#include <algorithm>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

using namespace lerno;

namespace {

// Exit status of one command run, with everything it wrote to each stream decoded as text.
struct CommandRun {
  int status;
  QString out;
  QString err;
};

// The command leaves the file position at the end, so the file is rewound before everything is
// read back. The file is closed here, so each handle can be read only once.
QString contents(std::FILE* file) {
  std::rewind(file);
  QByteArray bytes;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file))
    bytes.append(buffer, static_cast<qsizetype>(n));
  std::fclose(file);
  return QString::fromLocal8Bit(bytes);
}

// Each run gets fresh temporary files for both streams, so output from one case never reaches the
// next. showProgress is passed straight through.
CommandRun run(const QStringList& arguments, bool showProgress = false) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = RunExportCommand(arguments, out, err, showProgress);
  return {status, contents(out), contents(err)};
}

} // namespace

TEST(ExportCommand, GoodAndBadArguments) {
  QTemporaryDir folder;
  const QString text = folder.filePath(QStringLiteral("text.txt"));
  QFile file(text);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("vvv test\n");
  file.close();
  const QString wav = folder.filePath(QStringLiteral("out.wav"));
  // The minimal valid request that most cases extend: export text.txt to out.wav with every other
  // option at its default.
  const QStringList base{QStringLiteral("--export"), text, QStringLiteral("--output"), wav};
  auto with = [&](QStringList more) { return base + more; };

  struct Case {
    QStringList arguments;
    int status;
    const char* message; // part of what standard error says; empty: nothing
  };
  // Options are accepted both as separate words and in --name=value form. The help case exits 0
  // with nothing on standard error. Value errors quote the rejected text and name the allowed
  // range or forms.
  const Case cases[] = {
      {{QStringLiteral("--export"), QStringLiteral("--help")}, 0, ""},
      {base, 0, ""},
      {with({QStringLiteral("--wpm=25"), QStringLiteral("--effective-wpm"), QStringLiteral("8"),
             QStringLiteral("--pitch"), QStringLiteral("650"), QStringLiteral("--rise-fall"),
             QStringLiteral("8"), QStringLiteral("--snr"), QStringLiteral("-3.5"), QStringLiteral("--qsb"),
             QStringLiteral("12,6"), QStringLiteral("--qrm"), QStringLiteral("-200,30,-6"),
             QStringLiteral("--filter"), QStringLiteral("400"), QStringLiteral("--seed"),
             QStringLiteral("99"), QStringLiteral("--answer")}),
       0, ""},
      {{QStringLiteral("--export"), text}, 2, "--output needs the audio file"},
      {{QStringLiteral("--output"), wav}, 2, "--export needs the text file"},
      {with({QStringLiteral("--wpm")}), 2, "--wpm needs a value"},
      {with({QStringLiteral("--wpm"), QStringLiteral("fast")}), 2,
       "--wpm: \"fast\" is not a whole number from 5 to 60"},
      {with({QStringLiteral("--wpm"), QStringLiteral("12.5")}), 2, "--wpm: \"12.5\" is not a whole number"},
      {with({QStringLiteral("--wpm"), QStringLiteral("10"), QStringLiteral("--effective-wpm"),
             QStringLiteral("15")}),
       2, "--effective-wpm must not be above --wpm (10)"},
      {with({QStringLiteral("--snr"), QStringLiteral("40")}), 2,
       "--snr: \"40\" is not a number from -10 to 30 dB"},
      {with({QStringLiteral("--qsb"), QStringLiteral("12")}), 2, "--qsb: \"12\" is not DEPTH,PERIOD"},
      {with({QStringLiteral("--qrm"), QStringLiteral("20,20,0")}), 2,
       "--qrm: the offset must be at least 50 Hz"},
      {with({QStringLiteral("--qrm"), QStringLiteral("200,20,x")}), 2,
       "--qrm: \"x\" is not a number from -30 to 10 dB"},
      {with({QStringLiteral("--filter"), QStringLiteral("50")}), 2,
       "--filter: \"50\" is not a whole number from 100"},
      {with({QStringLiteral("--loud")}), 2, "unknown option \"--loud\""},
      {with({QStringLiteral("--answer=no")}), 2, "--answer takes no value"},
      {with({QStringLiteral("--export"), text}), 2, "--export given twice"},
      {with({QStringLiteral("--output=b.wav")}), 2, "--output given twice"},
      {{QStringLiteral("--export"), QStringLiteral("--output"), wav}, 2, "--export needs the text file to read"},
      {with({QStringLiteral("--seed"), QStringLiteral("-1")}), 2,
       "--seed: \"-1\" is not a whole number from 0 to 4294967295"},
      {with({QStringLiteral("--compression"), QStringLiteral("11")}), 2,
       "--compression: \"11\" is not a whole number from 0 to 10"},
      {with({QStringLiteral("--compression=10"), QStringLiteral("--line-breaks"), QStringLiteral("pause")}), 0, ""},
      {with({QStringLiteral("--line-breaks"), QStringLiteral("wait")}), 2,
       "--line-breaks: \"wait\" is not space or pause"},
      {with({QStringLiteral("--spacing=wordsworth"), QStringLiteral("--wpm=20"), QStringLiteral("--effective-wpm=8")}),
       0, ""},
      {with({QStringLiteral("--spacing"), QStringLiteral("wide")}), 2,
       "--spacing: \"wide\" is not standard or wordsworth"},
      {{QStringLiteral("--export-material"), QStringLiteral("qso"), QStringLiteral("--items=3"),
        QStringLiteral("--snr=6"), QStringLiteral("--answer"), QStringLiteral("--output"), wav},
       0, ""},
      {{QStringLiteral("--export-material=letters"), QStringLiteral("--output"), wav}, 2,
       "--export-material: \"letters\" is not words, callsigns or qso"},
      {{QStringLiteral("--export-material"), QStringLiteral("--output"), wav}, 2,
       "--export-material needs the material: words, callsigns or qso"},
      {{QStringLiteral("--export-material"), QStringLiteral("words"), QStringLiteral("--items"), QStringLiteral("0"),
        QStringLiteral("--output"), wav},
       2, "--items: \"0\" is not a whole number from 1 to 10000"},
      {with({QStringLiteral("--export-material"), QStringLiteral("words")}), 2,
       "--export and --export-material cannot go together"},
      {with({QStringLiteral("--items"), QStringLiteral("5")}), 2, "--items goes with --export-material"},
      {{QStringLiteral("--export"), text, QStringLiteral("--output"),
        folder.filePath(QStringLiteral("out.aiff"))},
       2,
       "is not a WAV, FLAC, Ogg Vorbis or MP3"},
      {{QStringLiteral("--export"), folder.filePath(QStringLiteral("missing.txt")),
        QStringLiteral("--output"), wav},
       1,
       "unable to read"},
      {{QStringLiteral("--export"), folder.path(), QStringLiteral("--output"), wav}, 1, "unable to read"},
      {{QStringLiteral("--export"), text, QStringLiteral("--output"),
        folder.filePath(QStringLiteral("no/out.wav"))},
       1,
       "Unable to create file"},
  };
  for (const Case& c : cases) {
    const QString line = c.arguments.join(QLatin1Char(' '));
    // Removed before each run, so the non-empty check below sees only what this case wrote and
    // never a file left by an earlier case.
    QFile::remove(wav);
    const CommandRun result = run(c.arguments);
    EXPECT_EQ(result.status, c.status) << line.toStdString() << "\n" << result.err.toStdString();
    // An empty expected message means standard error must stay completely empty, not merely free
    // of one particular error.
    if (*c.message) {
      EXPECT_TRUE(result.err.contains(QLatin1String(c.message))) << line.toStdString() << "\n"
                                                                 << result.err.toStdString();
    } else {
      EXPECT_EQ(result.err, QString()) << line.toStdString();
    }
    // Every argument error, whatever its message, must point the user to --help.
    if (c.status == 2) {
      EXPECT_TRUE(result.err.contains(QLatin1String("--help"))) << "points to the usage";
    }
    // Only successful runs that name an output have a file to read; the --help case names none.
    if (c.status == 0 && c.arguments.contains(QStringLiteral("--output"))) {
      EXPECT_FALSE(readAudioFile(wav).empty()) << line.toStdString();
    }
  }
  // The usage text goes to standard output, not standard error, and documents the three parts of
  // the --qrm option.
  EXPECT_TRUE(run({QStringLiteral("--export"), QStringLiteral("--help")})
                  .out.contains(QLatin1String("--qrm OFFSET,WPM,LEVEL")));
}

TEST(ExportCommand, SpeedsMapOntoTheSpeedCalculationAndDashReadsStandardInput) {
  QTemporaryDir folder;
  const QString wav = folder.filePath(QStringLiteral("e.wav"));
  std::istringstream text("e");
  // Standard input is redirected to the string, so "-" reads the single letter e. The old buffer
  // is put back before the checks, so later tests read the real stream.
  std::streambuf* saved = std::cin.rdbuf(text.rdbuf());
  const CommandRun result = run({QStringLiteral("--export"), QStringLiteral("-"), QStringLiteral("--output"),
                                 wav, QStringLiteral("--wpm"), QStringLiteral("20"),
                                 QStringLiteral("--effective-wpm"), QStringLiteral("10")});
  std::cin.rdbuf(saved);
  EXPECT_EQ(result.status, 0) << result.err.toStdString();
  // Character speed 20 (720-sample dits), overall 10: the character gap the speed calculation
  // stretches to (69 * 3 / 19 - 1) * 720 samples.
  EXPECT_EQ(readAudioFile(wav).size(), 780u + 720u + 7124u);
}

TEST(ExportCommand, CompressionAndLineBreaksReachTheRenderer) {
  // Parses the --name=value forms without running an export. The result is a variant that holds an
  // ExportRequest on success.
  const auto parsed = ParseExportArguments({QStringLiteral("--export=-"), QStringLiteral("--output=a.wav"),
                                            QStringLiteral("--wpm=20"), QStringLiteral("--effective-wpm=10"),
                                            QStringLiteral("--compression=7"), QStringLiteral("--line-breaks=pause")});
  ASSERT_TRUE(std::holds_alternative<ExportRequest>(parsed));
  const ExportSettings& settings = std::get<ExportRequest>(parsed).settings;
  EXPECT_EQ(settings.listening.compression, 7.0);
  EXPECT_EQ(settings.lineBreaks, LineBreaks::Pause);
  // With no options given, line breaks count as spaces and answer mode stays off.
  const auto defaults = ParseExportArguments({QStringLiteral("--export=-"), QStringLiteral("--output=a.wav")});
  ASSERT_TRUE(std::holds_alternative<ExportRequest>(defaults));
  EXPECT_EQ(std::get<ExportRequest>(defaults).settings.lineBreaks, LineBreaks::Space);
  EXPECT_FALSE(std::get<ExportRequest>(defaults).settings.answerMode);
}

TEST(ExportCommand, StandardInputShowsTheBytesRead) {
  QTemporaryDir folder;
  std::istringstream text("paris paris");
  std::streambuf* saved = std::cin.rdbuf(text.rdbuf());
  // The true argument turns on progress reporting, which goes to standard error and names the
  // output by its file name only. "paris paris" is 11 bytes.
  const CommandRun result =
      run({QStringLiteral("--export"), QStringLiteral("-"), QStringLiteral("--output"),
           folder.filePath(QStringLiteral("p.wav"))},
          true);
  std::cin.rdbuf(saved);
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.err.contains(QLatin1String("Exporting p.wav: 11 bytes read"))) << result.err.toStdString();
}

TEST(ExportCommand, MaterialIsExportedOneItemALineWithAPauseAfterEach) {
  QTemporaryDir folder;
  const QString wav = folder.filePath(QStringLiteral("calls.wav"));
  // Speed 20 over 10 with Wordsworth spacing, four callsigns and seed 7; the comparison below
  // rebuilds the same settings by hand.
  const CommandRun result =
      run({QStringLiteral("--export-material"), QStringLiteral("callsigns"), QStringLiteral("--items"),
           QStringLiteral("4"), QStringLiteral("--seed"), QStringLiteral("7"), QStringLiteral("--wpm"),
           QStringLiteral("20"), QStringLiteral("--effective-wpm"), QStringLiteral("10"), QStringLiteral("--spacing"),
           QStringLiteral("wordsworth"), QStringLiteral("--output"), wav});
  ASSERT_EQ(result.status, 0) << result.err.toStdString();

  // The same seed draws the same calls; they sound as the text export renders them.
  randomGenerator().seed(7);
  // The request mirrors --export-material callsigns --items 4.
  MaterialRequest callsigns;
  callsigns.kind = MaterialKind::Callsigns;
  callsigns.items = 4;
  const std::string lines = MaterialText(MakeMaterial(callsigns, RandomDraw));
  // Material text puts one item on each line, so four items give four line feeds.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 4);
  ExportSettings settings;
  settings.listening.charSpeedText = QStringLiteral("20");
  settings.listening.overallSpeedText = QStringLiteral("10");
  settings.listening.spacing = WordSpacing::Wordsworth;
  // The conditions seed is set to 7 as well, matching the --seed the command was given.
  settings.listening.conditions.seed = 7;
  // Pause line breaks give the pause after each line that the expected audio must contain.
  settings.lineBreaks = LineBreaks::Pause;
  std::istringstream in(lines);
  const QString expected = folder.filePath(QStringLiteral("expected.wav"));
  // Rendering the same text with ExportText must give the same samples as the command's material
  // export.
  ASSERT_EQ(ExportText(in, lines.size(), expected, settings).status, ExportOutcome::Done);
  const auto samples = readAudioFile(wav);
  EXPECT_FALSE(samples.empty());
  EXPECT_EQ(samples, readAudioFile(expected));
  // Wordsworth keeps the character speed's gaps (a 720-sample dit): after the last call, the
  // dit and the 2-dit character gap, then the line's pause of 1440 ms.
  const auto trailing = std::find_if(samples.rbegin(), samples.rend(), [](std::int16_t v) { return v != 0; });
  // Trailing silence is counted from the end by searching the reversed samples for the first
  // non-zero value. At 12 samples a millisecond the 1440 ms pause is 1440 × 12 samples, and the
  // 720-sample dit is 60 ms, the usual dit length at 20 WPM.
  EXPECT_NEAR(static_cast<double>(trailing - samples.rbegin()), 720 + 1440 + 1440 * 12, 50.0);
}
