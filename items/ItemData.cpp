#include "items/ItemData.h"

#include "characters/CharacterSystem.h"
#include "characters/FPSItemEquipment.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Format.h"
#include "engine/runtime/Routine.h"
#include "engine/scene/GameObject.h"
#include "items/ItemEquipment.h"
#include "items/PlayerHUDCanvas.h"
#include "items/WorldSpawn.h"
#include "core/Quarnel.h"

namespace game {

FPSItemEquipment* ItemData::FPSView() const {
  eng::GameObject* root = ItemFPS.Get();
  return root ? root->GetComponent<FPSItemEquipment>() : nullptr;
}

ItemEquipment* ItemData::Equipment() const {
  eng::GameObject* root = ItemEquip.Get();
  return root ? root->GetComponent<ItemEquipment>() : nullptr;
}

void ItemData::Pickup(eng::GameObject& character) {
  character.SendMessage("PickupItemCallback", eng::Ref<ItemData>(this));
}

void ItemData::SetupDrop(int numtag, int num) {
  NumTag = numtag;
  Quantity = num;
}

std::string ItemData::InfoText() const { return ItemName + " x " + std::to_string(Quantity.Get()); }

void ItemData::GetInfo() {
  if (PlayerHUDCanvas* hud = Quarnel(runtime()).Hud.Get()) hud->ShowInfo(InfoText(), transform().position());
}

static eng::Routine DestroyTime(ItemData& item) {
  co_await eng::WaitSeconds{ItemData::kLifetimeSeconds};
  item.runtime().Destroy(&item.gameObject());
}

void ItemData::Start() {
  gameObject().tag = "Item";
  if (TimeTodestroy) runtime().StartRoutine(*this, DestroyTime(*this));
  PlayerCharacter.clear();
  for (eng::GameObject* p : runtime().FindGameObjectsWithTag("Player")) PlayerCharacter.emplace_back(p);
  if (!PlayerCharacter.empty()) Player = PlayerCharacter.front();
  // Handed out by the host, through the same claim as every pick-up; a client's copy only waits.
  if (Diario && Player && DecidesWorld(runtime())) Pickup(*Player);
}

void ItemData::OnTriggerStay(eng::Collider& other) {
  if (!other.gameObject().CompareTag("Mao")) return;
  runtime().log().Info("Entrou");
  // The hand volume sits under its character's body, which may itself sit in a car: the body is the
  // nearest character above the hand, not the top of the hierarchy.
  auto* character = other.gameObject().GetComponentInParent<CharacterSystem>();
  if (character) Pickup(character->gameObject());
}

}  // namespace game
