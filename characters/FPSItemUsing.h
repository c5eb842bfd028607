#pragma once
// A usable item held in first person (food, water, a medkit): a press asks the host to apply the
// item's own catalogue amounts to the body and takes one of it out of the owner's inventory.
#include "characters/ConsumableSeams.h"
#include "characters/FPSItemEquipment.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/FieldCodec.h"

namespace eng {
class Animator;
}

namespace game {

class CharacterSystem;
class FPSController;
class ItemData;

class FPSItemUsing : public FPSItemEquipment, public ConsumableItem {
 public:
  VK_COMPONENT(FPSItemUsing)
  bool HoldFire = false;
  eng::Template Item;  // the effect the item has (an ApplyFood for food); read by the host
  float FireRate = 0.5f;
  int UsingType = 0;
  eng::Ref<ItemData> ItemUsed;
  bool InfinityAmmo = false;
  bool OnAnimationEvent = false;
  eng::AudioClipAsset SoundUse;
  eng::Ref<CharacterSystem> character;
  eng::Ref<FPSController> fpsController;
  double timeTemp = 0.0;

  void Trigger() override;
  void OnTriggerRelease() override { OnFire1 = false; }
  void OnAction() override;
  void Use();
  // What the effect (Item) gives the needs; nothing when it is no food effect.
  NeedAmounts Gives() const override;
  bool GivesAnything() const {
    const NeedAmounts g = Gives();
    return g.Food > 0 || g.Drink > 0 || g.Health > 0;
  }

  void Start() override;

  static void Describe(auto& t) {
    FPSItemEquipment::Describe(t);
    t.Field("HoldFire", &FPSItemUsing::HoldFire);
    t.Field("Item", &FPSItemUsing::Item);
    t.Field("FireRate", &FPSItemUsing::FireRate);
    t.Field("UsingType", &FPSItemUsing::UsingType);
    t.Field("ItemUsed", &FPSItemUsing::ItemUsed);
    t.Field("InfinityAmmo", &FPSItemUsing::InfinityAmmo);
    t.Field("OnAnimationEvent", &FPSItemUsing::OnAnimationEvent);
    t.Field("SoundUse", &FPSItemUsing::SoundUse);
  }

 protected:
  void PlaySound(const eng::AudioClipAsset& clip);
  // Takes one ItemUsed out of the owner's inventory (unless it never runs out).
  void UseUpOne();
  eng::Ref<eng::AudioSource> audioSource;
  eng::Ref<eng::Animator> animator;
};

}  // namespace game
