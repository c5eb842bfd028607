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
  // How long a refused character yields an item to the others who asked for it.
  static constexpr double kYieldSeconds = 2.0;

  static PickupClaims& Of(eng::Runtime& rt) { return rt.State<PickupClaims>(); }

  // True when `item` was free and is now promised to `character`. A backpack's promise is for good:
  // its contents are handed out once.
  bool Claim(eng::GameObject& item, CharacterSystem& character, const std::string& itemId, bool forGood = false);
  // The owner's answer: the promised item `character` holds (matched by object, or by identifier when
  // the owner did not know the object), released from the record. None when no promise matches. An
  // item that did not fit (`taken` false) is free again, but for a while its refuser yields it to
  // anyone else who asked meanwhile: a full body touching it every step would otherwise win it again
  // and again while a player with room waits.
  eng::GameObject* Settle(CharacterSystem& character, eng::GameObject* item, const std::string& itemId,
                          bool taken = true);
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
  // A character that asked for an item (and was refused it, or found it promised) at a time.
  struct Asked {
    eng::Ref<eng::GameObject> item;
    eng::Ref<CharacterSystem> character;
    double at = 0.0;
  };
  void DropStale(double now);
  static void Note(std::vector<Asked>& list, eng::GameObject& item, CharacterSystem& character, double now);
  std::vector<Entry> entries_;
  std::vector<Asked> refused_;  // the item did not fit this character
  std::vector<Asked> waiting_;  // this character asked while the item was promised to another
};

}  // namespace game
