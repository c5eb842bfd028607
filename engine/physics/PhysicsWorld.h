#pragma once
// The physics world of one device: a Bullet dynamics world behind a small interface. Each fixed
// step it takes the colliders' poses from their objects, steps the simulation once by the fixed
// delta time, writes the bodies' poses back to their objects and then sends the contact notices.
//
// Add it to a runtime with rt.AddModule<PhysicsWorld>(rt). The query calls here are what the
// static Physics:: helpers (Physics.h) reach through Runtime::Current().

#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/physics/PhysicsTypes.h"
#include "engine/runtime/Module.h"

namespace eng {

class CharacterController;
class Collider;
class Rigidbody;
class Runtime;
class WheelCollider;
namespace physics_detail {
struct WorldImpl;
}

// A triangle soup in world space (navigation baking reads the static scene through this).
struct WorldTriangles {
  std::vector<glm::vec3> vertices;
  std::vector<int> indices;
};

class PhysicsWorld final : public Module {
 public:
  explicit PhysicsWorld(Runtime& rt);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  void FixedStep(float dt) override;
  void Shutdown() override;

  // Settings.
  glm::vec3 gravity() const;
  void SetGravity(const glm::vec3& g);
  bool QueriesHitTriggers = true;
  // The collision matrix: pairs of layers that never touch (queries still use their own masks).
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;

  // Queries. Directions need not be unit length but must not be zero; bad input logs and misses.
  bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit = nullptr,
               float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
               QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Every collider along the ray, once each at its nearest point, in no promised order.
  std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                     float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal);
  // Every collider touching the sphere, in the order they joined the world.
  std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int layerMask = kAllLayers,
                                       QueryTriggers triggers = QueryTriggers::UseGlobal);
  bool CheckSphere(const glm::vec3& center, float radius, int layerMask = kAllLayers,
                   QueryTriggers triggers = QueryTriggers::UseGlobal);

  // The solid, static scene as triangles (no triggers, no bodies, no characters).
  WorldTriangles StaticGeometry(int layerMask = kAllLayers);

  size_t ColliderCount() const;
  size_t BodyCount() const;
  Runtime& runtime() const { return rt_; }

  // Used by the module's components.
  void Add(Collider& c);
  void Remove(Collider& c);
  void Add(Rigidbody& b);
  void Remove(Rigidbody& b);
  void Add(WheelCollider& w);
  void Remove(WheelCollider& w);
  // Teardown: leave the world without notices and without touching the (dying) scene.
  void Forget(Collider& c);
  void Forget(Rigidbody& b);
  void RefreshCollider(Collider& c);  // shape or trigger flag changed: rebuild now
  void RefreshBody(Rigidbody& b);     // mass, drag, flags or centre of mass changed
  // Colliders added since the last step pick up fields set after AddComponent (queries call this).
  void CatchUpNewColliders();
  physics_detail::WorldImpl& impl() const { return *impl_; }

 private:
  void SyncFromScene();
  void SyncToScene();
  void UpdateVehicles(float dt);
  void ReadVehicles(float dt);
  void SendContactNotices();
  // A collider left mid-contact: the other side of each of its pairs hears the exit now.
  void EndPairsOf(uint64_t order, bool notify);

  Runtime& rt_;
  std::unique_ptr<physics_detail::WorldImpl> impl_;
};

}  // namespace eng
