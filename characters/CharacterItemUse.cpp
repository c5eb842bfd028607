// Using a consumable: the owner names the catalogue item, the host looks up what that item does and
// applies it. The amounts never travel, so a modified client cannot make food heal more.
#include "characters/ApplyFood.h"
#include "characters/CharacterLiving.h"
#include "characters/CharacterSystem.h"
#include "characters/FPSItemThrow.h"
#include "characters/FPSItemUsing.h"
#include "core/Quarnel.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"
#include "items/ItemManager.h"
#include "items/ItemSticker.h"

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

// The catalogue position the body's hand point shows (what its owner published), or -1.
int ShownInHands(CharacterSystem* body) {
  CharacterInventory* inventory = body ? body->inventory.Get() : nullptr;
  if (!inventory) return -1;
  for (const auto& point : inventory->itemStickers) {
    if (point && point->equipType == EquipType::PrimaryUse && !point->IsEmpty()) return point->ItemIndex;
  }
  return -1;
}

}  // namespace

void CharacterLiving::UseItem(int itemIndex) { Command(&CharacterLiving::CmdUseItem, itemIndex); }

void CharacterLiving::CmdUseItem(int itemIndex) {
  FPSItemUsing* use = ConsumableView(runtime(), itemIndex);
  const eng::GameObject* effect = use && use->Item ? use->Item.Get() : nullptr;
  const ApplyFood* food = effect ? effect->GetComponent<ApplyFood>() : nullptr;
  if (!food) {
    Refuse("CmdUseItem", "catalogue item " + std::to_string(itemIndex) + " is no consumable");
    return;
  }
  CharacterSystem* body = Body();
  if (body && !body->IsAlive) {
    Refuse("CmdUseItem", "the body is dead");
    return;
  }
  if (FromRemoteClient() && ShownInHands(body) != itemIndex) {
    Refuse("CmdUseItem", "the body does not hold catalogue item " + std::to_string(itemIndex));
    return;
  }
  if (FromRemoteClient() && !useGate.Allow(runtime().time().time, use->FireRate)) {
    Refuse("CmdUseItem", "uses closer together than the item allows");
    return;
  }
  Hungry = FillNeed(Hungry.Get(), HungryMax, food->FoodPlus);
  Water = FillNeed(Water.Get(), WaterMax, food->DrinkPlus);
  if (food->HealthPlus > 0) CmdHealthUpdate(food->HealthPlus);
}

}  // namespace game
