#include "items/CharacterItemDroper.h"

#include <glm/gtc/quaternion.hpp>

#include "characters/CharacterSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"
#include "items/InventoryText.h"
#include "items/WorldSpawn.h"

namespace game {

void CharacterItemDroper::Awake() {
  // Every device loads the body, so each learns the bag the host may create.
  RegisterWorldTemplate(runtime(), Backpack);
}

void CharacterItemDroper::Start() { character = gameObject().GetComponent<CharacterSystem>(); }

void CharacterItemDroper::Update() {
  // Back on its feet: the next death drops a bag again.
  if (droppedThisDeath_ && character && character->HP.Get() > 0) droppedThisDeath_ = false;
}

void CharacterItemDroper::DropItem() {
  CharacterSystem* body = character.Get();
  if (!body || !isLocalPlayer()) return;
  CharacterInventory* inv = body->inventory.Get();
  if (!inv) return;
  Command(&CharacterItemDroper::CmdDropItem, inv->GetItemDataText());
  // The things go into the bag: a body brought back (a revive) must not carry them as well.
  inv->RemoveAllItem();
}

void CharacterItemDroper::CmdDropItem(std::string itemdata) {
  CharacterSystem* body = character.Get();
  if (!body) return;
  // A living body, a second bag for one death or a text no inventory writes: none of it comes from an
  // honest device, and each would put items into the world from nothing.
  std::string why;
  if (body->HP.Get() != 0) {
    why = "the body is alive";
  } else if (droppedThisDeath_) {
    why = "this death's backpack was dropped already";
  } else if (itemdata.size() > kMaxInventoryTextLength) {
    why = "an inventory text of " + std::to_string(itemdata.size()) + " characters";
  }
  if (!why.empty()) {
    if (FromRemoteClient()) return (void)Refuse("CmdDropItem", why);
    runtime().log().Warning("CmdDropItem refused on \"" + gameObject().name + "\": " + why);
    return;
  }
  droppedThisDeath_ = true;
  // No bag to drop, or nothing to put in it.
  if (!Backpack || ReadInventoryText(itemdata, 3, [](std::string_view id) { return !id.empty(); }).value_or(
                       std::vector<InventoryTextSlot>{}).empty()) {
    return;
  }
  if (SpawnBackpackCopy(runtime(), Backpack, itemdata, body->transform().position())) ++dropped_;
}

}  // namespace game
