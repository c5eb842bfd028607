#pragma once
// An item: a catalogue entry (a template the catalogue lists) and every copy of it lying in the world.
#include <string>
#include <vector>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace game {

class FPSItemEquipment;
class ItemEquipment;

class ItemData : public eng::net::NetworkBehaviour, public eng::ContactReceiver {
 public:
  VK_COMPONENT(ItemData)
  // A world copy with TimeTodestroy goes away this long after it starts.
  static constexpr float kLifetimeSeconds = 20.0f;

  eng::Asset<eng::SpriteKind> ImageSprite;
  std::string ItemName;
  std::string Description;
  int Price = 0;
  bool Stack = true;
  bool Diario = false;        // picked up by the first player as soon as the copy starts
  bool UniqueItem = false;
  bool HideOnUse = true;
  bool TimeTodestroy = false;
  eng::Template ItemFPS;      // first-person view; its root carries the FPSItemEquipment
  eng::Template ItemEquip;    // third-person equipment; its root carries the ItemEquipment
  eng::Ref<eng::GameObject> Player;  // the first player character found at start
  std::vector<eng::Ref<eng::GameObject>> PlayerCharacter;
  eng::net::SyncVar<int32_t> Quantity{1};
  eng::net::SyncVar<int32_t> NumTag{-1};
  eng::Asset<eng::AudioKind> SoundPickup;
  std::string ItemID;
  int ItemIndex = 0;
  bool SavePreviousUse = true;

  // The first-person equipment and third-person equipment of the templates, when set.
  FPSItemEquipment* FPSView() const;
  ItemEquipment* Equipment() const;

  // Hands this item to a character, which sends it to its owning client (the body's pick-up handler
  // receives the named message "PickupItemCallback" with this item).
  virtual void Pickup(eng::GameObject& character);
  // On the device of the player whose inventory took this world copy, once, after it went in.
  virtual void PickedUpHere() {}
  // Host: the per-copy numbers, set right after a copy is made and before it is spawned.
  void SetupDrop(int numtag, int num);
  // The heads-up display's info line for this copy: name, " x " and the count.
  std::string InfoText() const;
  void GetInfo();
  void RemoveItem() {}

  void Start() override;
  // A character's hand volume (tagged "Mao") resting in this item's trigger picks it up.
  void OnTriggerStay(eng::Collider& other) override;

  static void Describe(auto& t) {
    t.Field("ImageSprite", &ItemData::ImageSprite);
    t.Field("ItemName", &ItemData::ItemName);
    t.Field("Description", &ItemData::Description);
    t.Field("Price", &ItemData::Price);
    t.Field("Stack", &ItemData::Stack);
    t.Field("Diario", &ItemData::Diario);
    t.Field("UniqueItem", &ItemData::UniqueItem);
    t.Field("HideOnUse", &ItemData::HideOnUse);
    t.Field("TimeTodestroy", &ItemData::TimeTodestroy);
    t.Field("ItemFPS", &ItemData::ItemFPS);
    t.Field("ItemEquip", &ItemData::ItemEquip);
    t.Field("SoundPickup", &ItemData::SoundPickup);
    t.Field("ItemIndex", &ItemData::ItemIndex);
    t.Field("SavePreviousUse", &ItemData::SavePreviousUse);
    t.Field("ItemID", &ItemData::ItemID);
    eng::net::Sync(t, "Quantity", &ItemData::Quantity, 1u);
    eng::net::Sync(t, "NumTag", &ItemData::NumTag, 2u);
  }
};

}  // namespace game
