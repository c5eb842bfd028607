/*
 * Finds what a shot, a blow or an interaction ray reaches and sends each target a message. Shots
 * walk their hits from near to far and stop at a hit limit or a destroyer tag; blows take the
 * colliders inside a sphere and a cone; interaction rays message whatever lies along them.
 * Receivers may destroy objects while handling a message, so targets are held as references and
 * checked again just before use. Damage travels in a DamagePackage under "OnHit", and the receiver
 * decides what it does.
 */
#include "characters/FPSRayActive.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "characters/CharacterSystem.h"
#include "characters/DamagePackage.h"
#include "characters/ShotRandom.h"
#include "engine/physics/Physics.h"
#include "items/ItemData.h"

namespace game {

namespace {

bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool HasTag(const std::vector<std::string>& tags, const eng::GameObject& obj) {
  return std::find(tags.begin(), tags.end(), obj.tag) != tags.end();
}

}  // namespace

CharacterSystem* FPSRayActive::Owner() const { return gameObject().GetComponentInParent<CharacterSystem>(); }

// True means the object may be hit: a tag listed in IgnoreTag lets the shot pass through without
// counting.
bool FPSRayActive::tagCheck(const eng::GameObject& obj) const { return !HasTag(IgnoreTag, obj); }

bool FPSRayActive::tagDestroyerCheck(const eng::GameObject& obj) const { return HasTag(DestroyerTag, obj); }

bool FPSRayActive::OwnedByOwner(const eng::GameObject& obj) const {
  const eng::GameObject& self = gameObject();
  if (&obj == &self) return true;
  const eng::GameObject& root = obj.transform().root().gameObject();
  // Covers both layouts: this component on the root of the body, or on a child that shares its
  // root with the object.
  return &root == &self || &root == &self.transform().root().gameObject();
}

// ---- shots ----------------------------------------------------------------------------------------

bool FPSRayActive::ShootRay(const glm::vec3& origin, const glm::vec3& direction, uint8_t num, uint8_t spread,
                            uint8_t seed, uint8_t damage, float size, uint8_t hitmax, int32_t id, uint8_t team,
                            uint8_t Defesa) {
  auto* world = runtime().GetModule<eng::PhysicsWorld>();
  if (!world) return false;
  // A NaN or infinite value would make the ray and the distance order meaningless, so the shot is
  // refused before any pellet is cast.
  if (!Finite(origin) || !Finite(direction) || !std::isfinite(size) || size < 0.0f) {
    runtime().log().Warning("ShootRay on \"" + gameObject().name + "\": origin, direction and reach must be finite");
    return false;
  }
  // The generator starts from the seed alone, and each pellet draws x, y and z in that order.
  // Changing the order or number of draws changes the pattern a given seed produces.
  ShotRandom random(seed);
  // A seed of 0 is the shooter's way of asking for a straight shot.
  const int s = seed == 0 ? 0 : spread;
  int d = damage;  // shared by every hit of the call
  bool hitAnything = false;

  for (int p = 0; p < num; ++p) {
    const int x = random.Range(-s, s);
    const int y = random.Range(-s, s);
    const int z = random.Range(-s, s);
    // The offset is added to the direction as given, so the same spread opens a wider angle on a
    // short vector than on a long one.
    const glm::vec3 pellet = direction + glm::vec3(x, y, z) * kSpreadStep;
    // An offset can cancel the direction exactly, leaving no way to cast; that pellet is dropped.
    if (glm::length(pellet) <= 0.0f) continue;
    std::vector<eng::RaycastHit> hits = world->RaycastAll(origin, pellet, size);
    // The order matters twice: the hit limit must count the nearest targets first, and each hit
    // lowers the damage left for the next.
    eng::SortByDistance(hits);

    int count = 0;
    for (const eng::RaycastHit& hit : hits) {
      eng::Collider* collider = hit.collider.Get();
      if (!collider) continue;  // gone, perhaps destroyed by an earlier hit of this shot
      eng::GameObject& target = collider->gameObject();
      // Skipped before the damage and the count change, so ignored objects and the shooter's own
      // parts neither weaken the shot nor use up its hits.
      if (!tagCheck(target) || OwnedByOwner(target)) continue;

      // Damage 50 against a Defesa of 20 gives 30 on the first hit and 10 on the second; on the
      // third 10 is below 20, so the floor applies. Because d is not reset, later pellets continue
      // from there.
      d = d < Defesa ? kDamageFloor : d - Defesa;
      runtime().log().Debug("Arma " + std::to_string(d));
      // Needed when d equals Defesa: the subtraction gives 0, and this raises it to the floor.
      d = std::max<int>(d, kDamageFloor);

      DamagePackage pack;
      pack.Position = hit.point;
      pack.Direction = pellet;
      pack.Normal = hit.normal;
      pack.Damage = static_cast<uint8_t>(d);
      pack.ID = id;
      pack.Team = team;
      pack.DamageType = 0;
      // Whether the pellet goes on is read before the message: the receiver may destroy the target.
      const bool destroyer = tagDestroyerCheck(target);
      target.SendMessage("OnHit", pack);
      hitAnything = true;

      ++count;
      // The count is per pellet and tested after the hit, so a hitmax of 0 still lets each pellet
      // strike one target. A destroyer stops only its own pellet.
      if (count >= hitmax || destroyer) break;
    }
  }
  return hitAnything;
}

// ---- blows ----------------------------------------------------------------------------------------

std::vector<eng::Ref<eng::Collider>> FPSRayActive::OverlapTargets(const glm::vec3& origin, const glm::vec3& forward,
                                                                  float size, float dot,
                                                                  std::vector<glm::vec3>* directions) {
  std::vector<eng::Ref<eng::Collider>> targets;
  auto* world = runtime().GetModule<eng::PhysicsWorld>();
  if (!world) return targets;
  // An infinite dot is allowed through, but NaN is not: each comparison with it is false, so the
  // cone would let everything in.
  if (!Finite(origin) || !Finite(forward) || !std::isfinite(size) || size < 0.0f || std::isnan(dot)) {
    runtime().log().Warning("Overlap on \"" + gameObject().name + "\": origin, forward, reach and cone must be finite");
    return targets;
  }
  const eng::GameObject& self = gameObject();
  for (eng::Collider* c : world->OverlapSphere(origin, size)) {
    const eng::GameObject& obj = c->gameObject();
    // Leaves out this object and, when it is the root, everything attached below it, so a blow
    // does not strike its own body.
    if (&obj == &self || &obj.transform().root().gameObject() == &self) continue;
    const glm::vec3 toTarget = c->transform().position() - origin;
    const float length = glm::length(toTarget);
    // A collider right at the blow's origin has no direction: it is touching, so it is in front.
    const glm::vec3 u = length > 1e-6f ? toTarget / length : forward;
    // The limit is a cosine when forward has unit length: 0.5 accepts targets up to 60 degrees off
    // the axis, and -1 accepts all round. The angle is measured to the collider's position, not to
    // its nearest surface.
    if (length > 1e-6f && glm::dot(forward, u) < dot) continue;
    targets.emplace_back(c);
    // Pushed together with the target, so both lists keep the same indexes; Overlap relies on
    // that.
    if (directions) directions->push_back(u);
  }
  return targets;
}

bool FPSRayActive::Overlap(const glm::vec3& origin, const glm::vec3& forward, uint8_t damage, float size, float dot,
                           int32_t id, uint8_t team) {
  std::vector<glm::vec3> directions;
  const std::vector<eng::Ref<eng::Collider>> targets = OverlapTargets(origin, forward, size, dot, &directions);
  bool hitAnything = false;
  for (size_t i = 0; i < targets.size(); ++i) {
    eng::Collider* c = targets[i].Get();
    // An earlier blow in this loop may have destroyed the collider.
    if (!c) continue;
    DamagePackage pack;
    // An overlap yields no contact point, so the collider's own position stands in for it, and the
    // direction from the origin to the target serves as the normal.
    pack.Position = c->transform().position();
    pack.Direction = forward;
    pack.Normal = directions[i];
    pack.Damage = damage;
    pack.ID = id;
    pack.Team = team;
    pack.DamageType = 0;
    c->gameObject().SendMessage("OnHit", pack);
    hitAnything = true;
  }
  return hitAnything;
}

bool FPSRayActive::OverlapTest(const glm::vec3& origin, const glm::vec3& forward, uint8_t damage, float size,
                               float dot, int32_t id, uint8_t team) {
  // Uses the same selection as Overlap but sends nothing, so it can ask whether a blow would land
  // without causing damage.
  return !OverlapTargets(origin, forward, size, dot, nullptr).empty();
}

// ---- interaction ----------------------------------------------------------------------------------

void FPSRayActive::MessageAlong(const glm::vec3& origin, const glm::vec3& direction, float reach,
                                const std::string& message, bool withOwner) {
  auto* world = runtime().GetModule<eng::PhysicsWorld>();
  // The negated comparison on reach rejects NaN as well as negative values.
  if (!world || !Finite(origin) || !Finite(direction) || glm::length(direction) <= 0.0f || !(reach >= 0.0f)) return;
  CharacterSystem* owner = withOwner ? Owner() : nullptr;
  // The message must carry the owner, so without one nothing is sent.
  if (withOwner && !owner) return;
  std::vector<eng::Ref<eng::GameObject>> targets;
  for (const eng::RaycastHit& hit : world->RaycastAll(origin, direction, reach)) {
    // All targets are gathered before the first message, since a receiver may destroy objects that
    // are still waiting. They stay in the order the cast returned them.
    if (eng::Collider* c = hit.collider.Get()) targets.emplace_back(&c->gameObject());
  }
  for (const eng::Ref<eng::GameObject>& ref : targets) {
    eng::GameObject* target = ref.Get();
    if (!target) continue;
    if (!withOwner) {
      target->SendMessage(message);
      continue;
    }
    target->SendMessage(message, eng::Ref<eng::GameObject>(&owner->gameObject()));
    // A world item takes "Pickup" through its own operation while it declares no message of that name.
    if (message != "Pickup") continue;
    // Where the type declares Pickup, the message above has already reached it; calling it here as
    // well would pick the item up twice.
    if (auto* item = target->GetComponent<ItemData>(); item && (!item->Type() || !item->Type()->FindMethod("Pickup"))) {
      item->Pickup(owner->gameObject());
    }
  }
}

void FPSRayActive::CheckingRay(const glm::vec3& origin, const glm::vec3& direction) {
  MessageAlong(origin, direction, kCheckingReach, "GetInfo", false);
}

void FPSRayActive::ActiveRay(const glm::vec3& origin, const glm::vec3& direction, float reach) {
  MessageAlong(origin, direction, reach, "Pickup", true);
}

void FPSRayActive::ActiveLocalRay(const glm::vec3& origin, const glm::vec3& direction, float reach) {
  // The different message name also keeps this ray out of the direct Pickup call in MessageAlong.
  MessageAlong(origin, direction, reach, "PickupLocal", true);
}

void FPSRayActive::ActiveNPCLocal(const glm::vec3& origin, const glm::vec3& direction, float reach) {
  MessageAlong(origin, direction, reach, "Dialog", true);
}

}  // namespace game
