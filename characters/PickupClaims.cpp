#include "characters/PickupClaims.h"

#include <algorithm>

#include "characters/CharacterSystem.h"

namespace game {

void PickupClaims::DropStale() {
  std::erase_if(entries_, [](const Entry& e) { return !e.item || (!e.character && !e.forGood); });
}

bool PickupClaims::Claim(eng::GameObject& item, CharacterSystem& character, const std::string& itemId, bool forGood) {
  DropStale();
  for (const Entry& e : entries_) {
    if (e.item.Get() == &item) return false;
  }
  entries_.push_back(Entry{eng::Ref<eng::GameObject>(&item), eng::Ref<CharacterSystem>(&character), itemId, forGood});
  return true;
}

eng::GameObject* PickupClaims::Settle(CharacterSystem& character, eng::GameObject* item, const std::string& itemId) {
  DropStale();
  auto held = [&](const Entry& e) { return e.character.Get() == &character && !e.forGood; };
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return held(e) && item && e.item.Get() == item; });
  if (it == entries_.end() && !item) {
    it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return held(e) && e.itemId == itemId; });
  }
  if (it == entries_.end()) return nullptr;
  eng::GameObject* settled = it->item.Get();
  entries_.erase(it);
  return settled;
}

int PickupClaims::Count(const CharacterSystem* character) {
  DropStale();
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return !character || e.character.Get() == character;
  }));
}

}  // namespace game
