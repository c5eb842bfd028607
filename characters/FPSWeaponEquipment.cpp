/*
 * Runs a first-person gun from trigger to shot. Trigger checks the fire interval and calls Shoot,
 * which starts the animations and either calls OnAction at once or leaves that call to an
 * animation event. OnAction spends the round, draws the seed, shows flash and tracers and hands
 * the shot to the character. Reload and ReloadComplete call each other until the magazine is full
 * or the ammunition runs out. Update refreshes the spread multiplier and ammunition count that the
 * other steps read.
 */
#include "characters/FPSWeaponEquipment.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "characters/CharacterSystem.h"
#include "characters/FPSCamera.h"
#include "characters/FPSController.h"
#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"
#include "items/ItemEquipment.h"
#include "items/ItemSticker.h"

namespace game {

namespace {

// Clamps before the cast, since a float outside the byte range has no defined conversion; the
// fraction is dropped, so 12.7 gives 12 and 300 gives 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

}  // namespace

// True shows the model and false hides it. Only renderers are switched, so the object stays active
// and its Update keeps running while a scope hides the gun.
void FPSItemEquipment::Hide(bool visible) {
  for (eng::Renderer* r : gameObject().GetComponentsInChildren<eng::Renderer>(true)) r->SetEnabled(visible);
}

// Fills only references that are still empty, trying the root object before its children. Update
// repeats this, so a body that appears after Start is still found.
void FPSWeaponEquipment::FindBody() {
  eng::GameObject& root = transform().root().gameObject();
  if (!character) character = root.GetComponent<CharacterSystem>();
  if (!character) character = root.GetComponentInChildren<CharacterSystem>();
  if (!fpsController) fpsController = root.GetComponent<FPSController>();
  if (!fpsController) fpsController = root.GetComponentInChildren<FPSController>();
}

void FPSWeaponEquipment::Start() {
  animator = gameObject().GetComponentInChildren<eng::Animator>();
  audioSource = gameObject().GetComponent<eng::AudioSource>();
  if (!audioSource) audioSource = transform().root().gameObject().GetComponent<eng::AudioSource>();
  FindBody();
  if (CharacterSystem* body = character.Get(); body && !DamageSound.empty()) body->DamageSound = DamageSound;
  if (FPSController* fps = fpsController.Get(); fps && fps->zooming) fps->Zoom(fps->fovTemp);
  Hide(true);
  // Counts as a shot just fired: the first real one must wait FireRate after the gun comes up.
  timeTemp = runtime().time().time;
  // Saved before any shot, because Shoot overwrites the animator's speed and OnAction puts this
  // value back.
  if (animator) animationSpeedTemp = animator->Speed;
}

void FPSWeaponEquipment::PlaySound(const eng::AudioClipAsset& clip) {
  if (audioSource && !clip.empty()) audioSource->PlayOneShot(clip);
}

int FPSWeaponEquipment::InventoryAmmo() const {
  CharacterSystem* body = character.Get();
  CharacterInventory* inventory = body ? body->inventory.Get() : nullptr;
  if (!inventory || !ItemUsed) return 0;
  return inventory->GetItemNum(ItemUsed.Get());
}

void FPSWeaponEquipment::Trigger() {
  // OnFire1 stays true until the trigger is released, so without HoldFire only the first call of a
  // press gets through. It is set even when the interval refuses the shot, so a press made too
  // early is spent.
  if (HoldFire || !OnFire1) {
    const double now = runtime().time().time;
    if (character && fpsController && now - timeTemp > FireRate) {
      Shoot();
      timeTemp = now;
    }
  }
  OnFire1 = true;
}

void FPSWeaponEquipment::Shoot() {
  if (animator) animator->Speed = AnimationSpeed;
  if (Ammo > 0 || InfinityAmmo) {
    if (!OnAnimationEvent) OnAction();
    if (CharacterSystem* body = character.Get()) body->AttackAnimation(UsingType);
    if (animator) animator->SetTrigger("shoot");
  }
}

void FPSWeaponEquipment::OnAction() {
  if (animator) animator->Speed = animationSpeedTemp;
  // Checked again here because an animation event can call this some time after Shoot looked at
  // the magazine.
  if (Ammo < 1 && !InfinityAmmo) return;
  if (!InfinityAmmo) --Ammo;
  PlaySound(SoundFire);
  // Here the zoom narrows the spread of the tracers; the shot itself feels it through the range of
  // LastSeed, as ShotValues sends the unscaled Spread.
  const uint8_t s = ToByte(Spread * spreadmult);
  // A steadied weapon (spreadmult 0) fires with seed 0: every pellet flies straight.
  LastSeed = static_cast<uint8_t>(std::clamp(std::floor(runtime().random().Range(0.0f, 255.0f * spreadmult)), 0.0f, 255.0f));
  Flash();
  Tracers(s);
  FPSController* fps = fpsController.Get();
  if (fps) fps->kickPower = KickPower;
  CharacterSystem* body = character.Get();
  // From the eye, not the main camera: behind the shoulder that camera is too far from the body for
  // the host to take the shot as starting there.
  if (body && fps) body->DoDamageByItemIndex(fps->AimOrigin(), fps->AimForward(), ItemIndex, LastSeed);
}

void FPSWeaponEquipment::Flash() {
  if (!MuzzleFX) return;
  eng::Transform* at = MuzzlePoint ? &MuzzlePoint->transform() : &transform();
  // Hidden in third person: the flash comes from the gun the body holds.
  if (transform().lossyScale().x <= 0.0f) {
    at = &transform();
    CharacterSystem* body = character.Get();
    CharacterInventory* inventory = body ? body->inventory.Get() : nullptr;
    if (ItemEquipment* held = inventory ? inventory->TDEquipment.Get() : nullptr) {
      at = held->EffectPoint ? &held->EffectPoint->transform() : &held->transform();
    }
  }
  if (eng::GameObject* fx = runtime().Instantiate(MuzzleFX, at->position(), at->rotation(), at)) {
    runtime().Destroy(fx, kEffectSeconds);
  }
}

void FPSWeaponEquipment::Tracers(uint8_t spread) {
  FPSController* fps = fpsController.Get();
  if (!ProjectileFX || !fps) return;
  const int pellets = std::max(BulletNum, 1);
  const glm::vec3 origin = fps->AimOrigin();
  const glm::vec3 forward = fps->AimForward();
  eng::Random& random = runtime().random();
  for (int i = 0; i < pellets; ++i) {
    // Drawn from the runtime's random generator, not from LastSeed, so tracers are for show and
    // need not follow the pellets that deal damage. With Spread 20 and spreadmult 1, each axis
    // strays by at most 0.02.
    const glm::vec3 jitter(random.Range(-int(spread), int(spread)), random.Range(-int(spread), int(spread)),
                           random.Range(-int(spread), int(spread)));
    const glm::vec3 direction = forward + jitter * 0.001f * spreadmult;
    runtime().Instantiate(ProjectileFX, origin + direction * kTracerStart, eng::math::LookRotation(direction));
  }
}

void FPSWeaponEquipment::Trigger2() {
  if (FPSController* fps = fpsController.Get()) fps->Zoom(FOVZoom, AimPosition);
  OnFire2 = true;
}

void FPSWeaponEquipment::Reload() {
  if (Ammo >= AmmoMax || (Ammo <= 0 && AmmoHave <= 0 && !InfinityAmmo)) return;
  if (!reloading) PlaySound(SoundReload);
  // Comes before the flag and the animation, so a gun with no ammunition left in the inventory
  // never enters the reloading state here.
  if (ItemUsed && !InfinityAmmo && InventoryAmmo() < 1) return;
  if (animator) animator->SetTrigger("reloading");
  reloading = true;
  // A reload animation calls ReloadComplete itself; without one the reload takes ReloadTime.
  if (!animator && !reloadPending) {
    reloadPending = true;
    runtime().Invoke(*this, [this] {
      // Cleared first, because ReloadComplete may call Reload for the next clip, and that call
      // must be able to start a new timer.
      reloadPending = false;
      ReloadComplete();
    }, ReloadTime);
  }
}

// Loads one clip, limited by the free space, ClipSize and the inventory count. With AmmoMax 30,
// Ammo 20 and ClipSize 5 it loads 5, giving 25, and starts another reload for the rest.
void FPSWeaponEquipment::ReloadComplete() {
  int n = std::min(AmmoMax - Ammo, ClipSize);
  CharacterSystem* body = character.Get();
  CharacterInventory* inventory = body ? body->inventory.Get() : nullptr;
  if (inventory && ItemUsed && !InfinityAmmo) {
    AmmoHave = InventoryAmmo();
    if (AmmoHave < 1) {
      reloading = false;
      return;
    }
    n = std::min(n, AmmoHave);
    inventory->RemoveItem(ItemUsed.Get(), n);
    AmmoHave = InventoryAmmo();
  }
  Ammo += std::max(n, 0);
  if (Ammo < AmmoMax) {
    reloading = false;  // one clip per reload: the next one starts fresh
    Reload();
  } else {
    reloading = false;
  }
  PlaySound(SoundReloadComplete);
}

void FPSWeaponEquipment::SetCollectorSlot(const Slot& collector) {
  CollectorSlot = collector;
  // A magazine read from a saved or shared slot is held to what this gun can carry.
  if (collector && collector->NumTag != -1) Ammo = std::clamp(collector->NumTag, 0, std::max(AmmoMax, 0));
}

WeaponShotValues FPSWeaponEquipment::ShotValues() const {
  WeaponShotValues v;
  // At least one pellet is always reported, even when BulletNum is zero or negative.
  v.BulletNum = static_cast<uint8_t>(std::clamp(BulletNum, 1, 255));
  v.Spread = ToByte(Spread);
  v.Damage = ToByte(Damage);
  v.Distance = Distance;
  v.MaxPenetrate = static_cast<uint8_t>(std::clamp(MaxPenetrate, 0, 255));
  return v;
}

void FPSWeaponEquipment::Update() {
  FindBody();
  // Retries each frame while the magazine is empty. AmmoHave is refreshed further down, so newly
  // gained ammunition is noticed one frame later.
  if (!reloading && Ammo < 1) Reload();
  // Visibility and spread go back to normal first, so the zoom branch below only has to override
  // them and leaving the zoom needs no undoing.
  Hide(true);
  spreadmult = 1.0f;
  FPSController* fps = fpsController.Get();
  FPSCamera* cam = fps ? fps->Camera() : nullptr;
  if (cam) cam->hideWhenScoping = HideWhenZoom;
  if (fps && fps->zooming) {
    // Aiming steadies the gun; a scope may also hide it.
    spreadmult = SpreadZoomMult;
    if (HideWhenZoom) Hide(false);
  }
  const float dt = runtime().time().deltaTime;
  // Decays by a share of what is left: a frame of 0.02 s takes off 10%. Below 0.01 it snaps to
  // zero instead of shrinking forever.
  panicfire = panicfire < 0.01f ? 0.0f : panicfire - panicfire * std::clamp(dt * 5.0f, 0.0f, 1.0f);
  if (animator) animator->SetInteger("shoot_type", UsingType);
  AmmoHave = InventoryAmmo();
  // Only a gun in a slot remembers its magazine; the default hand writes nowhere.
  if (CollectorSlot) CollectorSlot->NumTag = Ammo;
  Info = InfinityAmmo ? "Infinity" : std::to_string(Ammo) + "/" + std::to_string(AmmoHave);
}

}  // namespace game
