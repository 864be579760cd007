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

// Calls drawn for each one asked before giving up: with few characters known, few calls can
// be made of them.
constexpr int MaxDrawsPerCallsign = 200;

} // namespace

std::vector<QString> MakeMaterial(const MaterialRequest& request, const DrawSource& draw) {
  std::vector<QString> items;
  switch (request.kind) {
  case MaterialKind::Words:
    return distinctItems(WordsOfCharacters(CommonWords(), request.knownCharacters), request.items, draw);
  case MaterialKind::Callsigns: {
    // Known characters only: the others never drawn where the generator lets them be chosen,
    // and calls that hold one anyway (a prefix, a digit none of which is known) drawn again.
    CharacterWeights weights = request.weights;
    const auto known = [&](QChar c) { return request.knownCharacters.contains(c, Qt::CaseInsensitive); };
    if (!request.knownCharacters.isEmpty())
      for (std::size_t c = 0; c < weights.size(); ++c)
        if (!known(QChar(char16_t(c))))
          weights[c] = 0;
    const CallsignGenerator generator(weights);
    for (int draws = 0; static_cast<int>(items.size()) < request.items && draws < request.items * MaxDrawsPerCallsign;
         ++draws) {
      const QString call = generator.Next(draw);
      if (request.knownCharacters.isEmpty() || std::all_of(call.begin(), call.end(), known))
        items.push_back(call);
    }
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
