#include "material/Material.h"

#include "material/QsoPhrases.h"
#include "material/TextItems.h"
#include "material/Words.h"

#include <algorithm>

namespace lerno {
namespace {

// `count` different entries of `pool` in random order; all of them when it has no more.
std::vector<QString> distinctItems(QStringList pool, int count, const DrawSource& draw) {
  std::vector<QString> items;
  for (qsizetype left = pool.size(); left > 0 && static_cast<int>(items.size()) < count; --left) {
    const auto at = std::min(left - 1, static_cast<qsizetype>(draw() * static_cast<double>(left)));
    items.push_back(pool[at]);
    pool.swapItemsAt(at, left - 1);
  }
  return items;
}

} // namespace

std::vector<QString> MakeMaterial(const MaterialRequest& request, const DrawSource& draw) {
  std::vector<QString> items;
  switch (request.kind) {
  case MaterialKind::Words:
    return distinctItems(WordsOfCharacters(CommonWords(), request.knownCharacters), request.items, draw);
  case MaterialKind::Callsigns: {
    const CallsignGenerator generator(request.weights);
    for (int i = 0; i < request.items; ++i)
      items.push_back(generator.Next(draw));
    break;
  }
  case MaterialKind::QsoPhrases: {
    const CallsignGenerator generator(request.weights);
    while (static_cast<int>(items.size()) < request.items)
      for (const QString& phrase : QsoPhrases(generator, draw))
        if (static_cast<int>(items.size()) < request.items)
          items.push_back(phrase);
    break;
  }
  case MaterialKind::Sentences:
    return distinctItems(SentencesOf(request.source), request.items, draw);
  case MaterialKind::MyList:
    return distinctItems(request.source, request.items, draw);
  }
  return items;
}

} // namespace lerno
