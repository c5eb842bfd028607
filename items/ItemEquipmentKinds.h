#pragma once
// The two kinds of third-person equipment that act: a weapon (the shot's sound and muzzle flash) and
// a toggle (a torch: its sound and a part switched on or off). Attached to a body they give the body
// the sounds its hits make.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/scene/FieldCodec.h"
#include "items/ItemEquipment.h"

namespace game {

class CharacterSystem;

class ItemWeaponEquipment : public ItemEquipment {
 public:
  VK_COMPONENT(ItemWeaponEquipment)
  static constexpr float kMuzzleSeconds = 2.0f;
  eng::Template MuzzleFX;
  eng::AudioClipAsset SoundFire;
  std::vector<eng::AudioClipAsset> DamageSound;

  void Action() override;
  // Another machine's shot of this body: the same sound and flash.
  void Action(const glm::vec3& direction, uint8_t num, uint8_t spread, uint8_t seed) override { Action(); }
  void Start() override;

  static void Describe(auto& t) {
    ItemEquipment::Describe(t);
    t.Field("MuzzleFX", &ItemWeaponEquipment::MuzzleFX);
    t.Field("SoundFire", &ItemWeaponEquipment::SoundFire);
    t.Field("DamageSound", &ItemWeaponEquipment::DamageSound);
  }

 private:
  eng::Ref<CharacterSystem> character;
  eng::Ref<eng::AudioSource> audioSource;
};

class ItemToggleEquipment : public ItemEquipment {
 public:
  VK_COMPONENT(ItemToggleEquipment)
  eng::Ref<eng::GameObject> ItemToggle;
  bool IsActive = false;
  eng::AudioClipAsset SoundFire;
  std::vector<eng::AudioClipAsset> DamageSound;

  void Action() override;
  void Start() override;

  static void Describe(auto& t) {
    ItemEquipment::Describe(t);
    t.Field("ItemToggle", &ItemToggleEquipment::ItemToggle);
    t.Field("IsActive", &ItemToggleEquipment::IsActive);
    t.Field("SoundFire", &ItemToggleEquipment::SoundFire);
    t.Field("DamageSound", &ItemToggleEquipment::DamageSound);
  }

 private:
  eng::Ref<CharacterSystem> character;
  eng::Ref<eng::AudioSource> audioSource;
};

// Markers a scene may put on a point or an equipment; nothing reads them.
class StickerEffect : public eng::Behaviour {
 public:
  VK_COMPONENT(StickerEffect)
  static void Describe(auto&) {}
};

class WeaponEffect : public StickerEffect {
 public:
  VK_COMPONENT(WeaponEffect)
  static void Describe(auto&) {}
};

}  // namespace game
