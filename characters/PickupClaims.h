#pragma once
// The host's record of world items on their way into an inventory. The inventory that takes an item
// is on the owner's device, so the host hands the item over and waits for the answer; meanwhile the
// item is promised to that one character. Without the promise a hand resting in an item's trigger
// (one pick-up per physics step) or two players grabbing at once would each receive a copy.
#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Ref.h"

namespace game {

class CharacterSystem;

class PickupClaims {
 public:
  static PickupClaims& Of(eng::Runtime& rt) { return rt.State<PickupClaims>(); }

  // True when `item` was free and is now promised to `character`. A backpack's promise is for good:
  // its contents are handed out once.
  bool Claim(eng::GameObject& item, CharacterSystem& character, const std::string& itemId, bool forGood = false);
  // The owner's answer: the promised item `character` holds (matched by object, or by identifier when
  // the owner did not know the object), released from the record. None when no promise matches.
  eng::GameObject* Settle(CharacterSystem& character, eng::GameObject* item, const std::string& itemId);
  // Promises held by `character`, or by anyone when null (promises of characters that went away
  // and of items that are gone are dropped first).
  int Count(const CharacterSystem* character = nullptr);

 private:
  struct Entry {
    eng::Ref<eng::GameObject> item;
    eng::Ref<CharacterSystem> character;
    std::string itemId;
    bool forGood = false;
  };
  void DropStale();
  std::vector<Entry> entries_;
};

}  // namespace game
