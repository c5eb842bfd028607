#pragma once
// The rays and sphere queries of a character's body: turns a shot, a blow or a bite into "OnHit"
// messages carrying a DamagePackage, and carries the interaction rays ("GetInfo", "Pickup",
// "PickupLocal", "Dialog"). It decides nothing about the network: its character says when to cast,
// and every machine casts the same shot from the same arguments.
//
//   rays->ShootRay(origin, dir, pellets, spread, seed, damage, reach, hitmax, netId, team, defence);
//   rays->Overlap(origin, forward, damage, reach, minDot, netId, team);   // a melee blow, no floor
//
// Rays never hit colliders tagged with IgnoreTag (player bodies, so their hit zones carry other
// tags) nor anything under the same root as the ray's owner; a collider tagged with DestroyerTag
// (walls, the ground) stops the pellet that hits it.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "characters/CharacterSeams.h"
#include "engine/physics/Collider.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace game {

class CharacterSystem;

class FPSRayActive : public eng::Behaviour, public CharacterRays {
 public:
  VK_COMPONENT(FPSRayActive)
  // Every ray hit carries at least this much damage, whatever the defence.
  static constexpr uint8_t kDamageFloor = 10;
  // How far each pellet strays per unit of spread drawn.
  static constexpr float kSpreadStep = 0.001f;
  static constexpr float kCheckingReach = 3.0f;

  bool Sorting = false;  // kept for the scene data; shots always sort their hits
  std::vector<std::string> IgnoreTag{"Player"};
  std::vector<std::string> DestroyerTag{"scene"};

  // One shot of `num` pellets sharing one damage value: each accepted hit takes `Defesa` off it,
  // never below the floor. True when anything was hit.
  bool ShootRay(const glm::vec3& origin, const glm::vec3& direction, uint8_t num, uint8_t spread, uint8_t seed,
                uint8_t damage, float size, uint8_t hitmax, int32_t id, uint8_t team, uint8_t Defesa) override;
  // A blow at everything within `size` of `origin` that lies within the cone forward . u >= dot.
  bool Overlap(const glm::vec3& origin, const glm::vec3& forward, uint8_t damage, float size, float dot, int32_t id,
               uint8_t team) override;
  // The same query without messages: would the blow land?
  bool OverlapTest(const glm::vec3& origin, const glm::vec3& forward, uint8_t damage, float size, float dot,
                   int32_t id, uint8_t team) override;

  // CharacterRays: every collider along the ray hears the message, no receiver required.
  void CheckingRay(const glm::vec3& origin, const glm::vec3& direction) override;
  void ActiveRay(const glm::vec3& origin, const glm::vec3& direction, float reach) override;
  void ActiveLocalRay(const glm::vec3& origin, const glm::vec3& direction, float reach) override;
  void ActiveNPCLocal(const glm::vec3& origin, const glm::vec3& direction, float reach) override;

  // False when the object's tag is one rays pass through.
  bool tagCheck(const eng::GameObject& obj) const;
  // True when the object's tag stops a pellet.
  bool tagDestroyerCheck(const eng::GameObject& obj) const;

  static void Describe(auto& t) {
    t.Field("Sorting", &FPSRayActive::Sorting);
    t.Field("IgnoreTag", &FPSRayActive::IgnoreTag);
    t.Field("DestroyerTag", &FPSRayActive::DestroyerTag);
  }

 private:
  // Sends `message` (with the owner's body as argument when asked) to every collider on the ray.
  void MessageAlong(const glm::vec3& origin, const glm::vec3& direction, float reach, const std::string& message,
                    bool withOwner);
  // Targets of a blow, by reference: a hit may destroy what it hits while the rest still wait.
  std::vector<eng::Ref<eng::Collider>> OverlapTargets(const glm::vec3& origin, const glm::vec3& forward, float size,
                                                       float dot, std::vector<glm::vec3>* directions);
  bool OwnedByOwner(const eng::GameObject& obj) const;
  CharacterSystem* Owner() const;
};

}  // namespace game
