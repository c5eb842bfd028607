#pragma once
// A gun held in first person: counts its magazine (kept in the inventory slot's NumTag), fires with a
// fresh seed at most once per FireRate (once per press unless HoldFire), reloads clip by clip from the
// ammunition in the inventory, zooms, and asks the character to send the shot to the host.
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "characters/FPSItemEquipment.h"
#include "characters/RaySeams.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/FieldCodec.h"

namespace eng {
class Animator;
}

namespace game {

class CharacterSystem;
class FPSController;
class ItemData;

class FPSWeaponEquipment : public FPSItemEquipment, public RayWeapon {
 public:
  VK_COMPONENT(FPSWeaponEquipment)
  // Muzzle flashes and tracers last this long.
  static constexpr float kEffectSeconds = 2.0f;
  // Tracers start this far in front of the aiming node.
  static constexpr float kTracerStart = 5.0f;

  eng::Ref<CharacterSystem> character;
  eng::Ref<FPSController> fpsController;
  double timeTemp = 0.0;
  bool CurtaDistancia = false;
  bool Axe = false;
  eng::Ref<ItemData> ItemUsed;
  bool InfinityAmmo = false;
  int ClipSize = 30;
  int BulletNum = 1;
  int Ammo = 30;
  int AmmoMax = 30;
  int AmmoHave = 0;
  float AnimationSpeed = 1.0f;
  bool OnAnimationEvent = false;
  int UsingType = 0;
  bool HoldFire = true;
  float FireRate = 0.09f;
  float Spread = 20.0f;
  float Damage = 10.0f;
  float Force = 10.0f;
  uint8_t DamagePadrao = 0;
  glm::vec2 KickPower{0.0f};
  glm::vec3 AimPosition{-0.082f, 0.06f, 0.0f};
  int MaxPenetrate = 1;
  float Distance = 100.0f;
  // How long one reload takes when no animation calls ReloadComplete.
  float ReloadTime = 1.0f;
  eng::AudioClipAsset SoundFire;
  eng::AudioClipAsset SoundReload;
  eng::AudioClipAsset SoundReloadComplete;
  std::vector<eng::AudioClipAsset> DamageSound;
  eng::Template MuzzleFX;
  eng::Ref<eng::GameObject> MuzzlePoint;
  eng::Template ProjectileFX;
  float panicfire = 0.0f;
  float PanicFireMult = 0.1f;
  float FOVZoom = 65.0f;
  float SpreadZoomMult = 1.0f;
  bool HideWhenZoom = false;
  bool reloading = false;
  float spreadmult = 1.0f;
  // The seed of the last shot fired (what the host and every client draw the pellets from).
  uint8_t LastSeed = 0;

  void Trigger() override;
  void OnTriggerRelease() override { OnFire1 = false; }
  void Trigger2() override;
  void OnTrigger2Release() override { OnFire2 = false; }
  void Reload() override;
  void ReloadComplete() override;
  void OnAction() override;
  void Shoot();
  // Links the gun to its slot and loads the magazine the slot remembers.
  void SetCollectorSlot(const Slot& collector);

  WeaponShotValues ShotValues() const override;

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    FPSItemEquipment::Describe(t);
    t.Field("CurtaDistancia", &FPSWeaponEquipment::CurtaDistancia);
    t.Field("Axe", &FPSWeaponEquipment::Axe);
    t.Field("ItemUsed", &FPSWeaponEquipment::ItemUsed);
    t.Field("InfinityAmmo", &FPSWeaponEquipment::InfinityAmmo);
    t.Field("ClipSize", &FPSWeaponEquipment::ClipSize);
    t.Field("BulletNum", &FPSWeaponEquipment::BulletNum);
    t.Field("Ammo", &FPSWeaponEquipment::Ammo);
    t.Field("AmmoMax", &FPSWeaponEquipment::AmmoMax);
    t.Field("AnimationSpeed", &FPSWeaponEquipment::AnimationSpeed);
    t.Field("OnAnimationEvent", &FPSWeaponEquipment::OnAnimationEvent);
    t.Field("UsingType", &FPSWeaponEquipment::UsingType);
    t.Field("HoldFire", &FPSWeaponEquipment::HoldFire);
    t.Field("FireRate", &FPSWeaponEquipment::FireRate);
    t.Field("Spread", &FPSWeaponEquipment::Spread);
    t.Field("Damage", &FPSWeaponEquipment::Damage);
    t.Field("Force", &FPSWeaponEquipment::Force);
    t.Field("DamagePadrao", &FPSWeaponEquipment::DamagePadrao);
    t.Field("KickPower", &FPSWeaponEquipment::KickPower);
    t.Field("AimPosition", &FPSWeaponEquipment::AimPosition);
    t.Field("MaxPenetrate", &FPSWeaponEquipment::MaxPenetrate);
    t.Field("Distance", &FPSWeaponEquipment::Distance);
    t.Field("ReloadTime", &FPSWeaponEquipment::ReloadTime);
    t.Field("SoundFire", &FPSWeaponEquipment::SoundFire);
    t.Field("SoundReload", &FPSWeaponEquipment::SoundReload);
    t.Field("SoundReloadComplete", &FPSWeaponEquipment::SoundReloadComplete);
    t.Field("DamageSound", &FPSWeaponEquipment::DamageSound);
    t.Field("MuzzleFX", &FPSWeaponEquipment::MuzzleFX);
    t.Field("MuzzlePoint", &FPSWeaponEquipment::MuzzlePoint);
    t.Field("ProjectileFX", &FPSWeaponEquipment::ProjectileFX);
    t.Field("PanicFireMult", &FPSWeaponEquipment::PanicFireMult);
    t.Field("FOVZoom", &FPSWeaponEquipment::FOVZoom);
    t.Field("SpreadZoomMult", &FPSWeaponEquipment::SpreadZoomMult);
    t.Field("HideWhenZoom", &FPSWeaponEquipment::HideWhenZoom);
  }

 private:
  void FindBody();
  void PlaySound(const eng::AudioClipAsset& clip);
  void Flash();
  void Tracers(uint8_t spread);
  int InventoryAmmo() const;
  eng::Ref<eng::AudioSource> audioSource;
  eng::Ref<eng::Animator> animator;
  float animationSpeedTemp = 1.0f;
  bool reloadPending = false;
};

}  // namespace game
