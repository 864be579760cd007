#include "material/Material.h"

namespace lerno {

std::vector<QString> MakeMaterial(const MaterialRequest& request, const DrawSource& draw) {
  std::vector<QString> items;
  if (request.kind == MaterialKind::Callsigns) {
    const CallsignGenerator generator(request.weights);
    for (int i = 0; i < request.items; ++i)
      items.push_back(generator.Next(draw));
  }
  return items;
}

} // namespace lerno
