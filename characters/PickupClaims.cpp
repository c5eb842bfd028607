/*
 * Keeps three lists: promised items, characters an item did not fit, and characters still waiting
 * for one. Claim adds a promise and Settle removes it; a refusal moves the pair to the refused
 * list, which later claims weigh against the waiting list. Claim, Settle and Count drop stale
 * records first, so the searches that follow work on live references.
 */
#include "characters/PickupClaims.h"

#include <algorithm>

#include "characters/CharacterSystem.h"

namespace game {

void PickupClaims::DropStale(double now) {
  // A promise for good outlives its character, so a backpack stays claimed after its claimer is
  // gone; other promises lapse with either side.
  std::erase_if(entries_, [](const Entry& e) { return !e.item || (!e.character && !e.forGood); });
  // A negative time ages nothing (only references that went away are dropped).
  auto old = [now](const Asked& a) { return !a.item || !a.character || (now >= 0.0 && now - a.at > kYieldSeconds); };
  std::erase_if(refused_, old);
  std::erase_if(waiting_, old);
}

void PickupClaims::Note(std::vector<Asked>& list, eng::GameObject& item, CharacterSystem& character, double now) {
  // Asking again renews the time of the existing record instead of adding a second one.
  for (Asked& a : list) {
    if (a.item.Get() == &item && a.character.Get() == &character) {
      a.at = now;
      return;
    }
  }
  list.push_back(Asked{eng::Ref<eng::GameObject>(&item), eng::Ref<CharacterSystem>(&character), now});
}

bool PickupClaims::Claim(eng::GameObject& item, CharacterSystem& character, const std::string& itemId, bool forGood) {
  const double now = item.runtime().time().time;
  DropStale(now);
  for (const Entry& e : entries_) {
    // A promised item is refused to everyone, even to the character that already holds the
    // promise.
    if (e.item.Get() != &item) continue;
    Note(waiting_, item, character, now);
    return false;
  }
  auto mine = [&](const Asked& a) { return a.item.Get() == &item && a.character.Get() == &character; };
  auto other = [&](const Asked& a) { return a.item.Get() == &item && a.character.Get() != &character; };
  // Example: A's refusal is noted at 10.0 and B asked at 9.5. A asks at 11.0 and must yield; if B
  // does not ask again, its record ages out after 11.5 and A can then win the item.
  if (std::any_of(refused_.begin(), refused_.end(), mine) && std::any_of(waiting_.begin(), waiting_.end(), other)) {
    Note(waiting_, item, character, now);
    return false;
  }
  std::erase_if(waiting_, mine);
  std::erase_if(refused_, mine);
  entries_.push_back(Entry{eng::Ref<eng::GameObject>(&item), eng::Ref<CharacterSystem>(&character), itemId, forGood});
  return true;
}

eng::GameObject* PickupClaims::Settle(CharacterSystem& character, eng::GameObject* item, const std::string& itemId,
                                      bool taken) {
  DropStale(character.runtime().time().time);
  // Promises for good are left out, so no answer can release them.
  auto held = [&](const Entry& e) { return e.character.Get() == &character && !e.forGood; };
  auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return held(e) && item && e.item.Get() == item; });
  // The identifier is tried only when no object was given; an object that matches no promise
  // settles nothing. Among equal identifiers the earliest promise goes first.
  if (it == entries_.end() && !item) {
    it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return held(e) && e.itemId == itemId; });
  }
  if (it == entries_.end()) return nullptr;
  // Read before the erase, which invalidates the iterator.
  eng::GameObject* settled = it->item.Get();
  entries_.erase(it);
  if (!taken && settled) Note(refused_, *settled, character, character.runtime().time().time);
  return settled;
}

int PickupClaims::Count(const CharacterSystem* character) {
  DropStale(-1.0);
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return !character || e.character.Get() == character;
  }));
}

}  // namespace game
