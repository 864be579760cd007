// The material of copy and sending practice: the word list, the phrases of a contact,
// sentences, the learner's own list, and weak characters from the record.
#include "material/Material.h"
#include "material/QsoPhrases.h"
#include "material/MaterialCode.h"
#include "material/TextItems.h"
#include "material/Words.h"
#include "platform/Errors.h"
#include "record/RecordStats.h"
#include "sound/MorseCode.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lerno {
namespace {

// Every character sounds: none would be silently left out of what the learner hears.
bool AllSendable(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) {
    // Upper-cases each character first, so a lower-case letter counts as sendable when its capital
    // has a non-empty code.
    const int code = c.toUpper().unicode();
    return MorseCodeTable::contains(code) && !MorseCodes[code].empty();
  });
}

std::vector<QString> Make(MaterialRequest request, unsigned seed = 17) {
  // Seeds the shared generator first, so the same seed gives the same material; the QsoPhrases
  // test below reseeds with the default 17 to reproduce it.
  randomGenerator().seed(seed);
  return MakeMaterial(request, RandomDraw);
}

TEST(Words, AThousandDistinctLowerCaseWordsMostFrequentFirst) {
  const QStringList& words = CommonWords();
  ASSERT_EQ(words.size(), CommonWordCount);
  EXPECT_EQ(words.mid(0, 3), (QStringList{QStringLiteral("the"), QStringLiteral("of"), QStringLiteral("and")}));
  // A set of the same size as the list means no word is repeated.
  EXPECT_EQ(QSet<QString>(words.begin(), words.end()).size(), CommonWordCount);
  static const QRegularExpression lowerCase(QStringLiteral("^[a-z]+$"));
  for (const QString& word : words)
    EXPECT_TRUE(lowerCase.match(word).hasMatch()) << word.toStdString();
}

TEST(Words, OnlyWordsOfTheKnownCharactersWhenAsked) {
  const QStringList words{QStringLiteral("the"), QStringLiteral("tea"), QStringLiteral("eat"), QStringLiteral("set")};
  // "the" needs H and "set" needs S, so only the words spelled from E, T and A remain, in their
  // order.
  EXPECT_EQ(WordsOfCharacters(words, QStringLiteral("ETA")), (QStringList{QStringLiteral("tea"), QStringLiteral("eat")}));
  // An empty set of characters filters nothing.
  EXPECT_EQ(WordsOfCharacters(words, QString()), words);

  MaterialRequest request;
  request.knownCharacters = QStringLiteral("etaoin");
  request.items = 500;
  const auto items = Make(request);
  EXPECT_GT(items.size(), 5u);
  // Only words made of these six letters can be drawn, so fewer than 500 come back.
  EXPECT_LT(items.size(), 500u) << "fewer when the list has fewer to give";
  EXPECT_EQ(QSet<QString>(items.begin(), items.end()).size(), static_cast<qsizetype>(items.size())) << "no repeats";
  for (const QString& word : items)
    EXPECT_TRUE(WordsOfCharacters({word}, request.knownCharacters).size() == 1) << word.toStdString();
}

TEST(Callsigns, OnlyCallsOfTheKnownCharactersWhenAsked) {
  MaterialRequest request;
  request.kind = MaterialKind::Callsigns;
  request.items = 50;
  request.knownCharacters = QStringLiteral("kmrsuaptlowi2nje"); // as the Koch order brings them
  const auto items = Make(request);
  EXPECT_EQ(items.size(), 50u);
  // Every character of each call, digits too, must be one of the known ones, compared
  // case-insensitively.
  for (const QString& call : items)
    EXPECT_TRUE(std::all_of(call.begin(), call.end(), [&](QChar c) {
      return request.knownCharacters.contains(c, Qt::CaseInsensitive);
    })) << call.toStdString();
  request.knownCharacters = QStringLiteral("kmrs"); // no digit: no call can be made
  EXPECT_TRUE(Make(request).empty());
}

TEST(QsoPhrases, OneContactInOrderWithTheSameStationsThroughout) {
  randomGenerator().seed(3);
  for (int contact = 0; contact < 50; ++contact) {
    const QStringList phrases = QsoPhrases(CallsignGenerator(), RandomDraw);
    const QString all = phrases.join(u'|');
    SCOPED_TRACE(all.toStdString());
    // The backreference requires the calling station's call twice, as in "CQ CQ DE X X K".
    static const QRegularExpression cq(QStringLiteral("^CQ CQ DE (\\S+) \\1 K$"));
    const auto opening = cq.match(phrases[0]);
    ASSERT_TRUE(opening.hasMatch());
    const QString a = opening.captured(1);
    static const QRegularExpression answer(QStringLiteral("^(\\S+) DE (\\S+) \\2 K$"));
    // The answer names the caller first and then the answering station twice.
    const auto answered = answer.match(phrases[1]);
    ASSERT_TRUE(answered.hasMatch());
    EXPECT_EQ(answered.captured(1), a);
    const QString b = answered.captured(2);
    EXPECT_NE(a, b);
    EXPECT_EQ(phrases.back(), QStringLiteral("TU EE"));
    // The contact closes with the two calls in the reverse order of the answer, then TU SK, and
    // ends with TU EE.
    EXPECT_EQ(phrases[phrases.size() - 2], b + QStringLiteral(" DE ") + a + QStringLiteral(" TU SK"));
    // Each station gives its name and town twice, and the other uses that name.
    static const QRegularExpression name(QStringLiteral("^NAME (.+) \\1$"));
    QStringList names;
    for (const QString& phrase : phrases)
      if (const auto m = name.match(phrase); m.hasMatch())
        names << m.captured(1);
    ASSERT_EQ(names.size(), 2);
    // The first name given is the one thanked in the phrase that carries both calls; the second is
    // thanked in the closing thanks.
    EXPECT_TRUE(phrases.contains(a + QStringLiteral(" DE ") + b + QStringLiteral(" R R TNX ") + names[0]));
    EXPECT_TRUE(phrases.contains(QStringLiteral("R TNX FER QSO ") + names[1]));
    EXPECT_EQ(phrases.filter(QRegularExpression(QStringLiteral("^QTH (.+) \\1$"))).size(), 2);
    // The report comes twice, either as a three-digit RST given twice or as 5NN twice.
    EXPECT_EQ(phrases.filter(QRegularExpression(QStringLiteral("^UR (RST \\d{3} \\d{3}|5NN 5NN)$"))).size(), 2);
    for (const char* part : {"RIG ", "ANT ", "WX ", "QSL", "73"})
      EXPECT_TRUE(all.contains(QLatin1String(part))) << part;
    for (const QString& phrase : phrases)
      EXPECT_TRUE(AllSendable(phrase)) << phrase.toStdString();
  }
}

TEST(QsoPhrases, ItemsAreWholeContactsOneAfterAnother) {
  MaterialRequest request;
  request.kind = MaterialKind::QsoPhrases;
  request.items = 60;
  const auto items = Make(request);
  ASSERT_EQ(items.size(), 60u);
  // Seed 17 is Make's default, so this reproduces the first contact of the material.
  randomGenerator().seed(17);
  const QStringList first = QsoPhrases(CallsignGenerator(), RandomDraw);
  EXPECT_EQ(QStringList(items.begin(), items.begin() + first.size()), first);
  // The item after it opens the next contact.
  EXPECT_TRUE(items[static_cast<std::size_t>(first.size())].startsWith(QLatin1String("CQ CQ DE ")));
}

TEST(Sentences, SplitIntoSentencesOfASensibleLength) {
  const QStringList texts{
      QStringLiteral("The sun is up"),
      QStringLiteral("We left at 6.15, with 4 people.  By noon the wind had turned! Did you copy?"),
      QStringLiteral("CQ DE W1ABC = RIG 50 W ES A DIPOLE = PSE K"),
      QStringLiteral("Go. ") + QStringLiteral("word ").repeated(MaxSentenceWords + 1).trimmed() + u'.',
  };
  // The first text has no end mark and stays whole; the decimal point in 6.15 does not split; the
  // = signs split and are dropped; neither "Go." nor the sentence of MaxSentenceWords + 1 words
  // comes out.
  EXPECT_EQ(SentencesOf(texts),
            (QStringList{QStringLiteral("The sun is up"), QStringLiteral("We left at 6.15, with 4 people."),
                         QStringLiteral("By noon the wind had turned!"), QStringLiteral("Did you copy?"),
                         QStringLiteral("CQ DE W1ABC"), QStringLiteral("RIG 50 W ES A DIPOLE"),
                         QStringLiteral("PSE K")}));
}

TEST(Sentences, ThePracticePagesGiveManySendableSentences) {
  const QStringList sentences = SentencesOf(ReadPracticeTexts(QStringLiteral(LERNO_SOURCE_DIR "/data")));
  EXPECT_GT(sentences.size(), 1000);
  for (const QString& sentence : sentences)
    EXPECT_TRUE(AllSendable(QString(sentence).remove(u' '))) << sentence.toStdString();
}

TEST(MyList, ItemsAreTheLinesOfTheFileWithBlankOnesSkipped) {
  QTemporaryDir dir;
  // Writes the bytes into the temporary folder and returns the file's full name for ReadListFile.
  const auto write = [&](const char* name, const QByteArray& content) {
    QFile file(dir.filePath(QLatin1String(name)));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    return file.fileName();
  };
  const auto list =
      ReadListFile(write("list.txt", "  cq test \r\n\n\t\nDL1ABC\nqrz?\n\xc3\xa9t\xc3\xa9 \xe2\x80\x94 ete\n\xe2\x80\x94"));
  EXPECT_EQ(list.items, (QStringList{QStringLiteral("cq test"), QStringLiteral("DL1ABC"), QStringLiteral("qrz?"),
                                     QStringLiteral("\u00e9t\u00e9 ete")}))
      << "characters without a code are left out, and a line with none left";
  EXPECT_EQ(list.leftOut, QStringLiteral("Characters without a Morse code were left out: \u2014."));

  const QString empty = write("empty.txt", " \n\n");
  // One byte over MaxListFileBytes.
  const QString large = write("large.txt", QByteArray(MaxListFileBytes + 1, 'e'));
  const QString binary = write("binary.bin", QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0$#&*@", 15));
  // Not valid UTF-8, so it is rejected like the binary file rather than read in another encoding.
  const QString latin1 = write("latin1.txt", "\xc4rger\n");
  const QString signs = write("signs.txt", "\xc2\xa7\n#\n\xf0\x9f\x98\x80\n***\n");
  const QString missing = dir.filePath(QStringLiteral("missing.txt"));
  // Each path must throw an AppError with exactly this message; a folder fails to open just like a
  // missing file.
  const std::pair<QString, QString> failures[] = {
      {missing, QStringLiteral("Unable to open file \"%1\"").arg(missing)},
      {dir.path(), QStringLiteral("Unable to open file \"%1\"").arg(dir.path())},
      {empty, QStringLiteral("\"%1\" has no items: write one item a line").arg(empty)},
      {large, QStringLiteral("\"%1\" is too large for a list: at most 1024 KB").arg(large)},
      {binary, QStringLiteral("\"%1\" is not a text file: write one item a line, in UTF-8").arg(binary)},
      {latin1, QStringLiteral("\"%1\" is not a text file: write one item a line, in UTF-8").arg(latin1)},
      // The marks the table gives operating signals to are no characters to copy.
      {signs, QStringLiteral("\"%1\" has no items: write one item a line. "
                             "Characters without a Morse code were left out: \u00a7, #, \U0001f600, *.")
                  .arg(signs)},
  };
  for (const auto& [path, message] : failures) {
    try {
      ReadListFile(path);
      // Reached only when ReadListFile returned normally.
      ADD_FAILURE() << "no error for " << path.toStdString();
    } catch (const AppError& e) {
      EXPECT_EQ(e.message(), message);
    }
  }
}

// A learner copies an item at a time: a line too long to copy is left out and named.
TEST(MyList, LinesTooLongToCopyAreLeftOutAndNamed) {
  // fits is exactly MaxListItemLength characters and tooLong one more, the two sides of the limit.
  const QString fits(MaxListItemLength, u'e');
  const QString tooLong = fits + u'e';
  const struct {
    QString text;
    QStringList items;
    QString leftOut;
  } cases[] = {
      {QStringLiteral("cq\n") + fits, {QStringLiteral("cq"), fits}, {}},
      // Blanks are tidied and uncodable characters dropped before the length counts.
      {QStringLiteral("  ") + fits + QStringLiteral(" \u00a7"), {fits}, QStringLiteral("Characters without a Morse code were left out: \u00a7.")},
      {QStringLiteral("cq\n") + tooLong, {QStringLiteral("cq")},
       QStringLiteral("Line 2 was left out: an item can have at most 200 characters.")},
      {tooLong + QStringLiteral("\nk\n") + QString(100'000, u'e') + QStringLiteral("\n\n") + tooLong,
       {QStringLiteral("k")},
       QStringLiteral("Lines 1, 3, 5 were left out: an item can have at most 200 characters.")},
  };
  for (const auto& c : cases) {
    const auto list = ReadListItems(c.text);
    EXPECT_EQ(list.items, c.items) << c.text.left(20).toStdString();
    EXPECT_EQ(list.leftOut, c.leftOut);
  }
}

TEST(MaterialCode, SendsTheCodesInWideUseAndNoOperatingSignalsAsCharacters) {
  const struct {
    char16_t character;
    const char* pattern; // none: not sent
  } cases[] = {
      {u'a', ".-"}, {u'Q', "--.-"}, {u'7', "--..."}, {u'?', "..--.."}, {u'/', "-..-."}, {u' ', " "},
      // Beyond the code table, for material only.
      {u'\u00c4', ".-.-"}, {u'\u00e4', ".-.-"}, {u'\u00d6', "---."}, {u'\u00fc', "..--"}, {u'\u00e9', "..-.."},
      {u'\u00d1', "--.--"}, {u'\'', ".----."}, {u'(', "-.--."}, {u':', "---..."}, {u'@', ".--.-."},
      // The table's operating signals, and characters with no code at all.
      {u'*', nullptr}, {u'$', nullptr}, {u'#', nullptr}, {u'!', nullptr}, {u'\u00a7', nullptr}, {u'~', nullptr},
      {u'\u00df', nullptr}, {u'\t', nullptr},
  };
  for (const auto& c : cases) {
    // MaterialPattern gives no value for a character that material does not send, so the test
    // checks it as a boolean.
    const auto pattern = MaterialPattern(QChar(c.character));
    if (c.pattern)
      EXPECT_EQ(pattern, std::string_view(c.pattern)) << int(c.character);
    else
      EXPECT_FALSE(pattern) << int(c.character);
  }
  // The text sender's table is left as the main window knows it.
  EXPECT_EQ(MorseCodes['@'], ".-.-");
  EXPECT_TRUE(MorseCodes['('].empty());
}

TEST(MyList, MaterialIsDrawnFromTheItemsRead) {
  MaterialRequest request;
  request.kind = MaterialKind::MyList;
  request.source = QStringList{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
  const auto items = Make(request);
  // Compared as sets: every item comes from the list and each of the three is drawn at least once.
  EXPECT_EQ(QSet<QString>(items.begin(), items.end()), QSet<QString>(request.source.begin(), request.source.end()));
}

TEST(WeakCharacters, MissedCharactersComeUpMoreOftenInCallsigns) {
  using record::CharacterTotals;
  // The first number is how often a character was answered and the second how often rightly, as
  // the notes on each row show.
  const CharacterTotals totals[] = {
      {QChar(u'q'), 20, 4},  // missed often: weighs most
      {QChar(u'x'), 20, 14}, // missed now and then
      {QChar(u'e'), 40, 40}, // never missed
      {QChar(u'z'), 1, 0},   // one miss: little to go on
  };
  const CharacterWeights weights = record::weakCharacterWeights(totals);
  EXPECT_GT(weights['Q'], weights['X']);
  EXPECT_GT(weights['X'], weights['Z']);
  EXPECT_GT(weights['Z'], 1.0);
  // A character never missed, or never answered, keeps the even weight of 1.
  EXPECT_EQ(weights['E'], 1.0);
  EXPECT_EQ(weights['K'], 1.0) << "not answered yet";
  // Even the most missed character stays within 1 plus WeakCharacterBoost.
  EXPECT_LE(weights['Q'], 1.0 + record::WeakCharacterBoost);

  // The share of a suffix letter rises with its weight.
  const auto shareOf = [](const CharacterWeights& w, char letter) {
    randomGenerator().seed(5);
    // No forms, so each call is a bare home call and the letters after its first digit are the
    // suffix.
    const CallsignGenerator generator(w, CallsignShares{0, 0, 0, 0});
    double count = 0, letters = 0;
    for (int i = 0; i < 20000; ++i) {
      const QString call = generator.Next(RandomDraw);
      // Counting starts after the first digit, leaving the prefix letters out.
      const auto digit = std::find_if(call.begin(), call.end(), [](QChar c) { return c.isDigit(); });
      for (auto c = digit + 1; c != call.end(); ++c, ++letters)
        count += *c == QLatin1Char(letter);
    }
    return count / letters;
  };
  const double even = shareOf(EvenCharacterWeights(), 'Q');
  const double x = shareOf(weights, 'X');
  const double q = shareOf(weights, 'Q');
  EXPECT_GT(x, 1.3 * even);
  // Each step up in weight must raise the share by at least 30%.
  EXPECT_GT(q, 1.3 * x);
}

} // namespace
} // namespace lerno
