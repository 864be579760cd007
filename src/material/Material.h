#pragma once
// What copy and sending practice draw their items from: words, callsigns, the parts of a
// contact, sentences, or the learner's own list. Plain functions: the draws come from outside.
#include "material/Callsigns.h"
#include "platform/Random.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace lerno {

enum class MaterialKind { Words, Callsigns, QsoPhrases, Sentences, MyList };

struct MaterialRequest {
  MaterialKind kind = MaterialKind::Words;
  int items = 20;
  // Callsigns and the calls of contacts: how often each character should come up, the
  // learner's weak ones more often (record::weakCharacterWeights).
  CharacterWeights weights = EvenCharacterWeights();
  // Words and callsigns: when not empty, only items made of these characters (either case;
  // a callsign's "/" too).
  QString knownCharacters;
  // Sentences: the practice texts to take them from (ReadPracticeTexts); My List: its
  // items, one per entry (ReadListFile).
  QStringList source;
};

// `items` items of the kind asked for; fewer when the material has fewer to give. Words,
// sentences and list items are drawn at random without repeats; the phrases of a contact
// follow in their order, one contact after another. Words are lower case as listed, the
// rest as given or generated (callsigns and phrases upper case).
std::vector<QString> MakeMaterial(const MaterialRequest& request, const DrawSource& draw);

} // namespace lerno
