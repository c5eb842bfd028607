// The character's attacks: a natural blow, a gun shot, a ray attack given in full, a melee blow and a
// throw. The owner's device asks the host; the host relays the attack to every machine, and each one
// casts the same rays from the same arguments, so clients see and hear the hits the host counts.
//
// Deliberate departures from a plain relay:
// - The host runs each attack once. Its own client also hears the broadcast, and running the rays
//   there a second time would hit every target twice; the broadcast handlers skip the host.
// - A client asks only for what its controls make: a blow, or a shot of the gun in its hands. The
//   forms that name their own damage serve the host's AI and are refused from a client; a shot's
//   values come from the held weapon's catalogue entry, and the origin must lie at the body.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "characters/CharacterSeams.h"
#include "characters/CharacterSystem.h"
#include "characters/DamageBase.h"
#include "characters/FPSItemEquipment.h"
#include "characters/FPSWeaponEquipment.h"
#include "characters/RaySeams.h"
#include "core/Quarnel.h"
#include "engine/net/NetworkIdentity.h"
#include "engine/physics/Rigidbody.h"
#include "engine/runtime/Runtime.h"
#include "engine/store/KeyValueStore.h"
#include "items/CharacterInventory.h"
#include "items/ItemData.h"
#include "items/ItemSticker.h"
#include "items/ItemManager.h"
#include "network/GameNetwork.h"

namespace game {

namespace {

// A byte-sized game value (bonus, defence) kept inside 0-255 instead of wrapping round.
uint8_t ClampToByte(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

// Opened once when a game starts; only the pause after a revive closes it.
bool CharacterSystem::AttacksAllowed() const { return runtime().store().GetInt(kAttackAllowedKey, 1) >= 1; }

bool CharacterSystem::AcceptAttack(const char* command, const glm::vec3& origin, const glm::vec3& direction,
                                   float distance) const {
  if (!AcceptFinite(command, origin) || !AcceptFinite(command, direction)) return false;
  // The host's own body and its AI are trusted; a client's values are checked at the door.
  if (CommandSender() <= 0) return true;
  const char* why = nullptr;
  if (DistanceFromBody(origin) > BodySlack(kShotOriginSlack)) why = "the attack does not start at the body";
  if (glm::length(direction) <= 0.0f) why = "the attack has no direction";
  if (!std::isfinite(distance) || distance < 0.0f || distance > kMaxAttackReach) why = "the reach is out of bounds";
  if (!why) return true;
  runtime().log().Warning(std::string(command) + " refused on \"" + gameObject().name + "\": " + why);
  return false;
}

// ---- natural attack -------------------------------------------------------------------------------

void CharacterSystem::DoDamage() {
  if (!AttacksAllowed()) return;
  if (!isServer()) {
    // The attacker's own screen answers at once; the host's copy of the blow is the one that counts.
    runtime().log().Info("Dano:" + std::to_string(Damage));
    const glm::vec3 forward = transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    doDamage(transform().position() - forward * 0.01f + DamageOffset, forward, 1, 0, 1, Damage, DamageLength,
             Penetrate, NetID.Get(), Team.Get());
  }
  Command(&CharacterSystem::CmdOriginDamage);
}

void CharacterSystem::RunNaturalAttack(const glm::vec3& origin) {
  const glm::vec3 forward = transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
  doDamage(origin, forward, 1, 0, 1, Damage, DamageLength, Penetrate, NetID.Get(), Team.Get());
}

void CharacterSystem::CmdOriginDamage() {
  if (!AttacksAllowed()) return;
  RpcAll(&CharacterSystem::RpcOriginDamage);
  RunNaturalAttack(transform().position() + DamageOffset);
}

void CharacterSystem::RpcOriginDamage() {
  if (isServer() || !AttacksAllowed()) return;
  RunNaturalAttack(transform().position() + DamageOffset);
}

// ---- weapon shot ----------------------------------------------------------------------------------

void CharacterSystem::DoDamageByItemIndex(const glm::vec3& origin, const glm::vec3& direction, int itemid,
                                          uint8_t seed) {
  Command(&CharacterSystem::CmddoDamagebyItemIndex, origin, direction, itemid, seed);
}

void CharacterSystem::RunWeaponShot(const glm::vec3& origin, const glm::vec3& direction, int itemid, uint8_t seed,
                                    uint8_t bonus) {
  ItemManager* catalogue = Quarnel(runtime()).itemManager.Get();
  FPSItemEquipment* view = catalogue ? catalogue->GetFPSitem(itemid) : nullptr;
  RayWeapon* weapon = view ? view->gameObject().GetComponent<RayWeapon>() : nullptr;
  if (!weapon) return;  // not a gun: nothing to cast
  ++ShotsSeen;
  const WeaponShotValues shot = weapon->ShotValues();
  // The bonus rides on the shot's damage only: the weapon template itself is never changed. A sum
  // above 255 keeps its low eight bits, as the byte damage always has.
  const auto damage = static_cast<uint8_t>(shot.Damage + bonus);
  doDamage(origin, direction, shot.BulletNum, shot.Spread, seed, damage, shot.Distance, shot.MaxPenetrate,
           NetID.Get(), Team.Get());
}

int CharacterSystem::HeldItemIndex() const {
  CharacterInventory* inv = inventory.Get();
  if (!inv) return -1;
  for (const auto& point : inv->itemStickers) {
    if (point && point->equipType == EquipType::PrimaryUse) return point->ItemIndex;
  }
  return -1;
}

void CharacterSystem::CmddoDamagebyItemIndex(glm::vec3 origin, glm::vec3 direction, int itemid, uint8_t seed) {
  // A client fires only what its body shows in its hands; every other value is the weapon's own.
  if (FromRemoteClient() && itemid != HeldItemIndex()) {
    return (void)Refuse("CmddoDamagebyItemIndex", "item " + std::to_string(itemid) + " is not in the body's hands");
  }
  if (!AttacksAllowed() || !AcceptAttack("CmddoDamagebyItemIndex", origin, direction, 0.0f)) return;
  if (FromRemoteClient()) {
    ItemManager* catalogue = Quarnel(runtime()).itemManager.Get();
    auto* gun = catalogue ? dynamic_cast<FPSWeaponEquipment*>(catalogue->GetFPSitem(itemid)) : nullptr;
    // A gun fires no faster than its catalogue rate, whatever the client's copy of it says.
    if (gun && !shotGate.Allow(runtime().time().time, gun->FireRate, CommandSenderRoundTrip())) {
      Refuse("CmddoDamagebyItemIndex", "shots closer together than the gun's FireRate");
      return;
    }
  }
  RpcAll(&CharacterSystem::RpcdoDamagebyItemIndex, origin, direction, itemid, seed);
  if (Dano < 0 || Dano > 255) {
    runtime().log().Warning("CharacterSystem \"" + gameObject().name + "\": damage bonus " + std::to_string(Dano) +
                            " outside 0-255, held to the nearest end");
  }
  runtime().log().Info("Dano:" + std::to_string(Dano));
  RunWeaponShot(origin, direction, itemid, seed, ClampToByte(Dano));
}

void CharacterSystem::RpcdoDamagebyItemIndex(glm::vec3 origin, glm::vec3 direction, int itemid, uint8_t seed) {
  if (isServer() || !AttacksAllowed()) return;
  RunWeaponShot(origin, direction, itemid, seed, 0);
}

// ---- ray attack given in full ---------------------------------------------------------------------

void CharacterSystem::DoDamage(const glm::vec3& origin, const glm::vec3& direction, uint8_t num, uint8_t spread,
                               uint8_t seed, uint8_t damage, float distance, uint8_t penetrate, int32_t id,
                               uint8_t team) {
  if (!AttacksAllowed()) return;
  Command(&CharacterSystem::CmddoDamage, origin, direction, num, spread, seed, damage, distance, penetrate, id, team);
}

void CharacterSystem::CmddoDamage(glm::vec3 origin, glm::vec3 direction, uint8_t num, uint8_t spread, uint8_t seed,
                                  uint8_t damage, float distance, uint8_t penetrate, int32_t id, uint8_t team) {
  // The full form names its own damage and reach: it is for the host's own AI, never a client.
  if (FromRemoteClient()) return (void)Refuse("CmddoDamage", "a client may not name its own damage");
  if (!AttacksAllowed() || !AcceptAttack("CmddoDamage", origin, direction, distance)) return;
  RpcAll(&CharacterSystem::RpcdoDamage, origin, direction, num, spread, seed, damage, distance, penetrate, id, team);
  doDamage(origin, direction, num, spread, seed, damage, distance, penetrate, id, team);
}

void CharacterSystem::RpcdoDamage(glm::vec3 origin, glm::vec3 direction, uint8_t num, uint8_t spread, uint8_t seed,
                                  uint8_t damage, float distance, uint8_t penetrate, int32_t id, uint8_t team) {
  if (isServer() || !AttacksAllowed()) return;
  doDamage(origin, direction, num, spread, seed, damage, distance, penetrate, id, team);
}

void CharacterSystem::doDamage(const glm::vec3& origin, const glm::vec3& direction, uint8_t num, uint8_t spread,
                               uint8_t seed, uint8_t damage, float distance, uint8_t penetrate, int32_t id,
                               uint8_t team) {
  if (!AttacksAllowed()) return;
  if (rayActive && rayActive->ShootRay(origin, direction, num, spread, seed, damage, distance, penetrate, id, team,
                                       ClampToByte(Dificuldade))) {
    PlayDamageSound();
  }
  if (inventory && !IsMine) {
    if (auto* equipment = gameObject().GetComponent<ThirdPersonAction>()) {
      equipment->EquipmentOnAction(direction, num, spread, seed);
    }
  }
}

// ---- melee ----------------------------------------------------------------------------------------

void CharacterSystem::DoOverlapDamage(const glm::vec3& origin, const glm::vec3& direction, uint8_t damage,
                                      float distance, float dot, int32_t id, uint8_t team) {
  // The attack animation, and the event in it that calls this, plays on every machine; the blow is
  // its owner's to strike (the host, for the AI). The other copies show it when the host relays it.
  if (identity() && identity()->spawned() && !hasAuthority()) return;
  if (rayActive && rayActive->OverlapTest(origin, direction, damage, distance, dot, id, team)) PlayDamageSound();
  Command(&CharacterSystem::CmddoOverlapDamage, origin, direction, damage, distance, dot, id, team);
}

void CharacterSystem::CmddoOverlapDamage(glm::vec3 origin, glm::vec3 direction, uint8_t damage, float distance,
                                         float dot, int32_t id, uint8_t team) {
  if (FromRemoteClient()) return (void)Refuse("CmddoOverlapDamage", "a client may not name its own damage");
  if (!AcceptAttack("CmddoOverlapDamage", origin, direction, distance) || !std::isfinite(dot)) return;
  RpcAll(&CharacterSystem::RpcdoOverlapDamage, origin, direction, damage, distance, dot, id, team);
}

void CharacterSystem::RpcdoOverlapDamage(glm::vec3 origin, glm::vec3 direction, uint8_t damage, float distance,
                                         float dot, int32_t id, uint8_t team) {
  doOverlapDamage(origin, direction, damage, distance, dot, id, team);
}

void CharacterSystem::doOverlapDamage(const glm::vec3& origin, const glm::vec3& direction, uint8_t damage,
                                      float distance, float dot, int32_t id, uint8_t team) {
  if (rayActive && rayActive->Overlap(origin, direction, damage, distance, dot, id, team)) PlayDamageSound();
  if (inventory && !IsMine) {
    if (auto* equipment = gameObject().GetComponent<ThirdPersonAction>()) equipment->EquipmentOnAction(direction, 1, 0, 0);
  }
}

// ---- throwing -------------------------------------------------------------------------------------

void CharacterSystem::CmdRequestThrowObject(glm::vec3 position, glm::quat rotation, std::string itemID,
                                            glm::vec3 force) {
  if (!AcceptFinite("CmdRequestThrowObject", position) || !AcceptFinite("CmdRequestThrowObject", force)) return;
  if (glm::length(position - transform().position()) > kThrowSlack) {
    if (FromRemoteClient()) return (void)Refuse("CmdRequestThrowObject", "the throw does not start at the body");
    runtime().log().Warning("CmdRequestThrowObject refused on \"" + gameObject().name +
                            "\": the throw does not start at the body");
    return;
  }
  const float norm = glm::length(glm::vec4(rotation.x, rotation.y, rotation.z, rotation.w));
  const glm::quat facing = std::isfinite(norm) && norm > 1e-6f ? glm::normalize(rotation) : glm::quat(1, 0, 0, 0);

  ItemManager* catalogue = Quarnel(runtime()).itemManager.Get();
  ItemData* item = catalogue ? catalogue->GetItemDataByID(itemID) : nullptr;
  FPSItemEquipment* view = item ? item->FPSView() : nullptr;
  ThrowableItem* throwable = view ? view->gameObject().GetComponent<ThrowableItem>() : nullptr;
  GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
  if (!throwable || !network) return;
  const float maxForce = throwable->MaxThrowForce();
  if (FromRemoteClient() && glm::length(force) > maxForce) {
    // The arm throws no harder than the throwable allows: keep the aim, cut the strength.
    Refuse("CmdRequestThrowObject", "a force above the throwable's own, cut to it");
    force = glm::length(force) > 0.0f ? glm::normalize(force) * maxForce : force;
  }
  const eng::Template thrown = throwable->ThrownObject();
  if (!thrown) return;
  eng::GameObject* obj = network->RequestSpawnObject(thrown, position, facing);
  if (!obj) return;
  if (auto* source = obj->GetComponent<DamageBase>()) {
    source->OwnerID = NetID.Get();
    source->OwnerTeam = Team.Get();
  }
  if (auto* body = obj->GetComponent<eng::Rigidbody>()) body->AddForce(force, eng::ForceMode::Impulse);
}

}  // namespace game
