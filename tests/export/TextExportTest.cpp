/*
 * Tests text export end to end: ExportText reads a stream and writes a sound file, while
 * TextRenderer turns fed text into sample blocks through a callback. Most checks compare an
 * exported or rendered text with the joined renders of its parts, so timing rules are stated as
 * sample counts. The files written are read back with readAudioFile. AudioFileWriter is tested
 * directly for its WAV size limit and for a disk that fills. Every file goes into a QTemporaryDir,
 * which lets the tests check that nothing is left behind.
 */
#include "export/TextExport.h"
#include "ExportFixture.h"
#include "export/AudioFile.h"
#include "../side/FileSizeLimit.h"
#include "sound/AudioFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

using namespace lerno;

namespace {

// Reads a raw sample file from the source tree, copying its bytes as they lie: two bytes per
// sample, with an odd last byte dropped.
std::vector<std::int16_t> golden(const char* name) {
  QFile file(QStringLiteral(LERNO_SOURCE_DIR "/tests/sound/data/") + QLatin1String(name));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
  const QByteArray bytes = file.readAll();
  std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size() / 2));
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

ExportOutcome exportText(const std::string& text, const QString& path, const ExportSettings& settings = {},
                         const ExportProgress& progress = {}) {
  std::istringstream in(text);
  return ExportText(in, text.size(), path, settings, progress);
}

// The samples of the text fed in pieces.
std::vector<std::int16_t> rendered(std::initializer_list<std::string> pieces, const ExportSettings& settings = {}) {
  std::vector<std::int16_t> samples;
  TextRenderer renderer(settings,
                        [&](auto block) { samples.insert(samples.end(), block.begin(), block.end()); });
  for (const std::string& piece : pieces)
    renderer.feed(piece);
  renderer.finish();
  return samples;
}

std::vector<std::int16_t> rendered(const std::string& text, const ExportSettings& settings = {}) {
  return rendered({text}, settings);
}

std::vector<std::int16_t> joined(std::initializer_list<std::vector<std::int16_t>> parts) {
  std::vector<std::int16_t> all;
  for (const auto& part : parts)
    all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Turns on all four band conditions (noise, fading, interference and filter) with the given seed,
// so that a render depends on the seed.
ExportSettings bandOn(std::uint32_t seed) {
  ExportSettings s;
  s.listening.conditions.noise = s.listening.conditions.fading = s.listening.conditions.interference = s.listening.conditions.filter = true;
  s.listening.conditions.seed = seed;
  return s;
}

} // namespace

TEST(TextExport, ConditionsOffWritesTheRenderedSamplesExactly) {
  QTemporaryDir folder;
  const auto a = golden("A-start-values.s16le");
  for (const char* name : {"a.wav", "a.flac"}) {
    ASSERT_EQ(exportText("a", folder.filePath(QLatin1String(name))).status, ExportOutcome::Done);
    // Without conditions the lossless files hold exactly the stored render of one A.
    EXPECT_EQ(readAudioFile(folder.filePath(QLatin1String(name))), a) << name;
  }
  // Lossy files: the right length and the right kind, whatever the encoder's delay.
  for (const auto& [name, major] : {std::pair{"a.ogg", SF_FORMAT_OGG}, std::pair{"a.mp3", SF_FORMAT_MPEG}}) {
    const QString path = folder.filePath(QLatin1String(name));
    ASSERT_EQ(exportText("AAAA", path).status, ExportOutcome::Done) << name;
    int format = 0;
    const auto samples = readAudioFile(path, &format);
    EXPECT_EQ(format & SF_FORMAT_TYPEMASK, major) << name;
    // Four A's must come out at four times one A's length within 5%: with a render of, say, 10000
    // samples, the file may hold 38000 to 42000.
    EXPECT_NEAR(static_cast<double>(samples.size()), 4.0 * a.size(), 0.05 * 4.0 * a.size()) << name;
  }
}

TEST(TextExport, SameSeedSameFile) {
  QTemporaryDir folder;
  const std::string text = "CQ DE TEST 599\r\n";
  const QString one = folder.filePath(QStringLiteral("one.wav")),
                two = folder.filePath(QStringLiteral("two.wav")),
                other = folder.filePath(QStringLiteral("other.wav"));
  exportText(text, one, bandOn(5));
  exportText(text, two, bandOn(5));
  exportText(text, other, bandOn(6));
  const auto first = readAudioFile(one);
  // Conditions leave the length alone: the file with band conditions is as long as the clean
  // render of the same text.
  EXPECT_EQ(first.size(), rendered(text).size());
  EXPECT_EQ(first, readAudioFile(two));
  EXPECT_NE(first, readAudioFile(other));
}

TEST(TextExport, SendsTheTextAsTheSenderPlaysIt) {
  // Lower case as upper case; bytes the code table lacks (a tab, UTF-8, '[') sound nothing.
  EXPECT_EQ(rendered("ab"), rendered("AB"));
  EXPECT_EQ(rendered("A\xC3\xA9[\tB"), rendered("AB"));
  // A line ends at CR LF, LF or a lone CR: as a word space, or as the sender's wait of as
  // many milliseconds as the character gap holds samples (2400 at 12 words per minute).
  ExportSettings pause;
  pause.lineBreaks = LineBreaks::Pause;
  const std::vector<std::int16_t> wait(2400 * 12, 0);
  for (const char* text : {"AB\r\nCD", "AB\nCD", "AB\rCD"}) {
    EXPECT_EQ(rendered(text), rendered("AB CD")) << text;
    // In pause mode the line end becomes silence between the two renders instead of the word
    // space.
    EXPECT_EQ(rendered(text, pause), joined({rendered("AB"), wait, rendered("CD")})) << text;
  }
  // Two lone CRs are two line ends, so there are two waits.
  EXPECT_EQ(rendered("A\r\rB", pause), joined({rendered("A"), wait, wait, rendered("B")}));
  // CR and LF in two pieces of input are still one line end.
  EXPECT_EQ(rendered({"AB\r", "\nCD"}), rendered("AB CD"));
}

TEST(TextExport, SpeedsAndCompressionGiveTheSpeedCalculationsGaps) {
  // E at 20 and 10 words per minute: a 720-sample dit plus 60 of rise and fall, 720 of
  // silence, then the character gap.
  struct Case {
    double compression;
    std::size_t charGap; // samples
  };
  // The character gap shrinks as compression rises: at 0 the whole E takes 780 + 720 + 7124 = 8624
  // samples, and at 10 only 2940.
  for (const Case c : {Case{0, 7124}, Case{5, 4282}, Case{10, 1440}}) {
    ExportSettings farnsworth;
    farnsworth.listening.charSpeedText = QStringLiteral("20");
    farnsworth.listening.overallSpeedText = QStringLiteral("10");
    farnsworth.listening.compression = c.compression;
    EXPECT_EQ(rendered("E", farnsworth).size(), 780u + 720u + c.charGap) << c.compression;
  }
}

TEST(TextExport, AnswerModeRepeatsEachGroupAfterAPause) {
  ExportSettings answer;
  answer.answerMode = true;
  const std::vector<std::int16_t> pause(AnswerPause, 0);
  // The first group is sent, followed by silence, then sent again with its word space; the last
  // group is repeated without one.
  EXPECT_EQ(rendered("AB CD", answer),
            joined({rendered("AB"), pause, rendered("AB "), rendered("CD"), pause, rendered("CD")}));
  // A line end ends a group, a lone CR too.
  EXPECT_EQ(rendered("AB\rCD", answer), rendered("AB CD", answer));
  EXPECT_EQ(rendered("AB\r\nCD", answer), rendered("AB CD", answer));
  // A run longer than a group is sent once, all of it.
  for (const std::size_t length : {64u, 65u, 66u, 100u}) {
    const std::string run(length, 'E');
    EXPECT_EQ(rendered(run, answer),
              length <= MaxAnswerGroup ? joined({rendered(run), pause, rendered(run)}) : rendered(run))
        << length;
  }
  // The group after a long run is answered again.
  const std::string longRunThenGroup = std::string(70, 'E').append(" AB", 3);
  EXPECT_EQ(rendered(longRunThenGroup, answer), joined({rendered(longRunThenGroup), pause, rendered("AB")}));
}

TEST(TextExport, CancelOrFailureLeavesNoFile) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("book.mp3"));
  const std::string book(1000, 'E');
  int reports = 0;
  // The progress callback returns false on its second report, which cancels the export.
  const auto outcome = exportText(book, path, {}, [&](std::uint64_t, std::uint64_t) { return ++reports < 2; });
  EXPECT_EQ(outcome.status, ExportOutcome::Cancelled);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{})
      << "not even a temporary file";

  // A path into a folder that does not exist must fail with a message naming the path.
  const auto failed = exportText("E", folder.filePath(QStringLiteral("no/such/folder.wav")));
  EXPECT_EQ(failed.status, ExportOutcome::Failed);
  EXPECT_TRUE(failed.message.contains(QLatin1String("no/such/folder.wav"))) << failed.message.toStdString();
}

TEST(AudioFile, AWavPastItsSizeLimitIsWrittenAsRf64) {
  QTemporaryDir folder;
  // The cast wraps i * 7 into 16 bits, giving varied samples to compare after reading back.
  std::vector<std::int16_t> samples(30000);
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(i * 7);
  // Limits just above and just below the RIFF size of these samples (72 + 60000 bytes).
  for (const auto& [limit, major] : {std::pair{std::uint64_t{60072}, SF_FORMAT_WAV},
                                     std::pair{std::uint64_t{60071}, SF_FORMAT_RF64}}) {
    const QString path = folder.filePath(QStringLiteral("big-%1.wav").arg(limit));
    AudioFileWriter file;
    file.setWavLimit(limit);
    ASSERT_EQ(file.open(path, AudioFileType::Wav), QString());
    // Two writes of 10000 and 20000 samples, so the file is built from more than one block.
    ASSERT_EQ(file.write({samples.data(), 10000}), QString());
    ASSERT_EQ(file.write(std::span(samples).subspan(10000)), QString());
    ASSERT_EQ(file.finish(), QString());
    int format = 0;
    EXPECT_EQ(readAudioFile(path, &format), samples) << limit;
    // At 60072 the RIFF size just fits and the file stays WAV; one byte less and it must become
    // RF64.
    EXPECT_EQ(format & SF_FORMAT_TYPEMASK, major) << limit;
  }
}

TEST(AudioFile, AFullDiskSaysSoForEveryType) {
  QTemporaryDir folder;
  const std::string book(3000, 'E');
  for (const char* name : {"full.wav", "full.flac", "full.ogg", "full.mp3"}) {
    ExportOutcome outcome;
    {
      // The limit lives in this block, so it is lifted before the checks below touch the folder.
      const lerno::test::FileSizeLimit limit(20000); // bytes
      outcome = exportText(book, folder.filePath(QLatin1String(name)));
    }
    EXPECT_EQ(outcome.status, ExportOutcome::Failed) << name;
    EXPECT_TRUE(outcome.message.contains(QLatin1String("File too large"))) << outcome.message.toStdString();
  }
  // No partial file of any of the four types may remain after the failures.
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{}) << "nothing left behind";
}
