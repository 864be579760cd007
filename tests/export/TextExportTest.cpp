#include "export/TextExport.h"
#include "ExportFixture.h"
#include "export/AudioFile.h"
#include "sound/AudioFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sstream>

using namespace lerno;

namespace {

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

std::vector<std::int16_t> rendered(const std::string& text, const ExportSettings& settings = {}) {
  std::vector<std::int16_t> samples;
  TextRenderer renderer(settings,
                        [&](auto block) { samples.insert(samples.end(), block.begin(), block.end()); });
  renderer.feed(text);
  renderer.finish();
  return samples;
}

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
    EXPECT_EQ(readAudioFile(folder.filePath(QLatin1String(name))), a) << name;
  }
  // Lossy files: the right length and the right kind, whatever the encoder's delay.
  for (const auto& [name, major] : {std::pair{"a.ogg", SF_FORMAT_OGG}, std::pair{"a.mp3", SF_FORMAT_MPEG}}) {
    const QString path = folder.filePath(QLatin1String(name));
    ASSERT_EQ(exportText("AAAA", path).status, ExportOutcome::Done) << name;
    int format = 0;
    const auto samples = readAudioFile(path, &format);
    EXPECT_EQ(format & SF_FORMAT_TYPEMASK, major) << name;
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
  EXPECT_EQ(first.size(), rendered(text).size());
  EXPECT_EQ(first, readAudioFile(two));
  EXPECT_NE(first, readAudioFile(other));
}

TEST(TextExport, SendsTheTextAsTheSenderPlaysIt) {
  // Lower case as upper case, a line break as a word space, unknown bytes silent.
  EXPECT_EQ(rendered("ab\r\ncd"), rendered("AB CD"));
  EXPECT_EQ(rendered("A\xC3\xA9[B"), rendered("AB"));
  // Overall speed below the character speed stretches the spacing: E at 20 and 10 words per
  // minute is a 720-sample dit (plus 60 of rise and fall), 720 of silence and a character gap
  // of (69 * 3 / 19 - 1) * 720 samples.
  ExportSettings farnsworth;
  farnsworth.listening.charSpeedText = QStringLiteral("20");
  farnsworth.listening.overallSpeedText = QStringLiteral("10");
  EXPECT_EQ(rendered("E", farnsworth).size(), 780u + 720u + 7124u);
}

TEST(TextExport, AnswerModeRepeatsEachGroupAfterAPause) {
  ExportSettings answer;
  answer.answerMode = true;
  const std::vector<std::int16_t> pause(AnswerPause, 0);
  std::vector<std::int16_t> expected;
  for (const auto& part : {rendered("AB"), pause, rendered("AB "), rendered("CD"), pause, rendered("CD")})
    expected.insert(expected.end(), part.begin(), part.end());
  EXPECT_EQ(rendered("AB CD", answer), expected);
}

TEST(TextExport, CancelOrFailureLeavesNoFile) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("book.mp3"));
  const std::string book(1000, 'E');
  int reports = 0;
  const auto outcome = exportText(book, path, {}, [&](double) { return ++reports < 2; });
  EXPECT_EQ(outcome.status, ExportOutcome::Cancelled);
  EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{})
      << "not even a temporary file";

  const auto failed = exportText("E", folder.filePath(QStringLiteral("no/such/folder.wav")));
  EXPECT_EQ(failed.status, ExportOutcome::Failed);
  EXPECT_TRUE(failed.message.contains(QLatin1String("no/such/folder.wav"))) << failed.message.toStdString();
}
