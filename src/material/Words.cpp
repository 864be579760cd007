#include "material/Words.h"

#include <QFile>

// Outside any namespace, as the resource system asks.
static void initMaterialResources() { Q_INIT_RESOURCE(material); }

namespace lerno {

const QStringList& CommonWords() {
  static const QStringList words = [] {
    initMaterialResources();
    QFile file(QStringLiteral(":/material/words.txt"));
    QStringList list;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
      return list; // only a broken build lacks it; the material then has no words
    for (const QByteArray& line : file.readAll().split('\n')) {
      const QString word = QString::fromLatin1(line).trimmed();
      if (!word.isEmpty() && !word.startsWith(u'#'))
        list << word;
    }
    return list;
  }();
  return words;
}

QStringList WordsOfCharacters(const QStringList& words, const QString& known) {
  if (known.isEmpty())
    return words;
  const QString allowed = known.toLower();
  QStringList kept;
  for (const QString& word : words)
    if (std::all_of(word.begin(), word.end(), [&](QChar c) { return allowed.contains(c.toLower()); }))
      kept << word;
  return kept;
}

} // namespace lerno
