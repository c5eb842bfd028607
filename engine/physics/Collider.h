#pragma once
// Colliders: the shapes of scene objects for the physics world.
//
// A collider follows its object: moving the object moves the collider. Under a Rigidbody (on the
// same object or a parent) a solid collider becomes part of that body and the body moves the object
// instead. A trigger never pushes anything; it reports what enters, stays in and leaves it.
// The object's layer picks the collider's row of the collision matrix. Disabling the component or
// deactivating the object takes the collider out of the world.

#include <memory>

#include <glm/glm.hpp>

#include "engine/physics/ShapeDesc.h"
#include "engine/scene/Component.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;
namespace physics_detail {
struct ColliderSlot;
struct WorldOps;
}

class Collider : public Behaviour {
 public:
  bool IsTrigger = false;

  ~Collider() override;

  // The body this collider belongs to, if any (the nearest enabled Rigidbody up the tree).
  Rigidbody* attachedRigidbody() const;
  // True while the collider is part of the world (enabled, active, with a valid shape).
  bool InWorld() const;
  // World-space bounds; an empty box (min > max) when not in the world.
  void Bounds(glm::vec3& min, glm::vec3& max) const;
  // Changes the trigger flag at run time (also fine to set IsTrigger before the collider is enabled).
  void SetTrigger(bool trigger);

  virtual ShapeDesc Shape() const = 0;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(auto& t) { t.Field("IsTrigger", &Collider::IsTrigger); }

 protected:
  PhysicsWorld* world() const { return world_; }
  // Shapes that change through operations (not fields) ask for a rebuild with this.
  void ShapeChanged() { ++dataVersion_; }
  uint64_t dataVersion() const { return dataVersion_; }
  physics_detail::ColliderSlot* slot() const { return slot_; }

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::WorldOps;
  PhysicsWorld* world_ = nullptr;
  physics_detail::ColliderSlot* slot_ = nullptr;
  uint64_t dataVersion_ = 0;
};

}  // namespace eng
