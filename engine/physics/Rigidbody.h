#pragma once
// A simulated body. Its colliders are the solid colliders on its object and on children that have
// no nearer body. A dynamic body moves its object every fixed step; a kinematic one follows its
// object and pushes dynamic bodies out of the way. Moving the object of a dynamic body teleports it.
//
// Forces act on the next fixed step; impulses and velocity changes act at once on the velocity.

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace eng {

class PhysicsWorld;
namespace physics_detail {
struct BodySlot;
struct WorldOps;
}

enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 3 };

// Final: the colliders find their body by its exact type (BodyInWorldAbove), not by a cast.
class Rigidbody final : public Behaviour {
 public:
  VK_COMPONENT(Rigidbody)
  float Mass = 1.0f;
  float Drag = 0.0f;          // linear damping per second
  float AngularDrag = 0.05f;
  bool UseGravity = true;
  bool IsKinematic = false;
  bool FreezeRotation = false;

  ~Rigidbody() override;

  glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  glm::vec3 angularVelocity() const;  // radians per second, world axes
  void SetAngularVelocity(const glm::vec3& w);
  float speed() const { return glm::length(velocity()); }
  // Mass, drag and the flags above are read from the fields; call after changing them at run time.
  void ApplySettings();
  void SetKinematic(bool kinematic);
  void SetDrag(float drag);

  // Centre of mass in the object's local space; automatic (the colliders' middle) until set.
  glm::vec3 centerOfMass() const { return centerOfMass_; }
  void SetCenterOfMass(const glm::vec3& local);
  void ResetCenterOfMass();
  glm::vec3 worldCenterOfMass() const;
  // Velocity of a world point that moves with the body.
  glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
  // A push away from `center` falling off linearly to nothing at `radius`; the push is aimed from
  // a point `upwardsModifier` below the centre, so bodies are also thrown up.
  void AddExplosionForce(float force, const glm::vec3& center, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void WakeUp();
  bool InWorld() const { return slot_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(auto& t) {
    t.Field("Mass", &Rigidbody::Mass);
    t.Field("Drag", &Rigidbody::Drag);
    t.Field("AngularDrag", &Rigidbody::AngularDrag);
    t.Field("UseGravity", &Rigidbody::UseGravity);
    t.Field("IsKinematic", &Rigidbody::IsKinematic);
    t.Field("FreezeRotation", &Rigidbody::FreezeRotation);
  }

 private:
  friend class PhysicsWorld;
  friend struct physics_detail::WorldOps;
  bool ValidVector(const glm::vec3& v, const char* what) const;

  PhysicsWorld* world_ = nullptr;
  physics_detail::BodySlot* slot_ = nullptr;
  glm::vec3 centerOfMass_{0.0f};
  bool centerOfMassSet_ = false;
  glm::vec3 pendingVelocity_{0.0f};  // kept while out of the world
  glm::vec3 pendingAngularVelocity_{0.0f};
};

}  // namespace eng

VK_ENUM_NAMES(eng::ForceMode, "Force", "Impulse", "VelocityChange", "Acceleration")
