// Using a consumable: the owner names the catalogue item, the host looks up what that item does and
// applies it. The amounts never travel, so a modified client cannot make food heal more.
#include "characters/CharacterLiving.h"
#include "characters/CharacterSystem.h"
#include "characters/FPSItemThrow.h"
#include "characters/FPSItemUsing.h"
#include "core/Quarnel.h"
#include "engine/scene/GameObject.h"
#include "items/ItemData.h"
#include "items/ItemManager.h"

namespace game {

namespace {

// The consumable view of a catalogue item, or none (guns, throwables, unknown positions).
FPSItemUsing* ConsumableView(eng::Runtime& rt, int itemIndex) {
  ItemManager* catalogue = Quarnel(rt).itemManager.Get();
  ItemData* item = catalogue ? catalogue->GetItem(itemIndex) : nullptr;
  FPSItemEquipment* view = item ? item->FPSView() : nullptr;
  auto* use = view ? view->gameObject().GetComponent<FPSItemUsing>() : nullptr;
  if (!use || dynamic_cast<FPSItemThrow*>(use)) return nullptr;
  return use;
}

}  // namespace

void CharacterLiving::UseItem(int itemIndex) { Command(&CharacterLiving::CmdUseItem, itemIndex); }

void CharacterLiving::CmdUseItem(int itemIndex) {
  FPSItemUsing* use = ConsumableView(runtime(), itemIndex);
  if (!use || !use->GivesAnything()) {
    Refuse("CmdUseItem", "catalogue item " + std::to_string(itemIndex) + " is no consumable");
    return;
  }
  CharacterSystem* body = Body();
  if (body && !body->IsAlive) {
    Refuse("CmdUseItem", "the body is dead");
    return;
  }
  if (FromRemoteClient() && (!body || body->HeldItemIndex() != itemIndex)) {
    Refuse("CmdUseItem", "the body does not hold catalogue item " + std::to_string(itemIndex));
    return;
  }
  if (FromRemoteClient() && !useGate.Allow(runtime().time().time, use->FireRate, CommandSenderRoundTrip())) {
    Refuse("CmdUseItem", "uses closer together than the item allows");
    return;
  }
  const NeedAmounts gives = use->Gives();
  Hungry = FillNeed(Hungry.Get(), HungryMax, gives.Food);
  Water = FillNeed(Water.Get(), WaterMax, gives.Drink);
  if (gives.Health > 0) CmdHealthUpdate(gives.Health);
}

}  // namespace game
