// Whatever a host's store holds under a scene's four placed-object keys reads as objects without a
// crash, each with an identifier, and the texts written from them are read back to the very same
// texts (one pass settles every number into its written form).
//
// Input: the four texts (identifiers, unique ids, positions, rotations) separated by line breaks.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "persistence/SceneSaveText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  game::SceneSaveTexts texts;
  std::string* parts[] = {&texts.ids, &texts.uids, &texts.positions, &texts.rotations};
  for (int i = 0; i < 4; ++i) {
    const size_t cut = i < 3 ? input.find('\n') : std::string_view::npos;
    *parts[i] = std::string(input.substr(0, cut));
    input = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
  }
  const auto objects = game::SceneSaveRead(texts);
  for (const auto& o : objects) {
    if (o.ItemID.empty() || o.ItemID.find(']') != std::string::npos) std::abort();
  }
  const game::SceneSaveTexts once = game::SceneSaveWrite(objects);
  const auto again = game::SceneSaveRead(once);
  if (again.size() != objects.size()) std::abort();
  const game::SceneSaveTexts twice = game::SceneSaveWrite(again);
  if (twice.ids != once.ids || twice.uids != once.uids || twice.positions != once.positions ||
      twice.rotations != once.rotations) {
    std::abort();
  }
  return 0;
}
