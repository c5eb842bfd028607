#pragma once
// A wheel of a car: a ray-cast suspension and tyre on the Rigidbody above it (Bullet's ray-cast
// vehicle). The wheel sits at its object's position (plus Center); its suspension travels along
// the object's down axis, it rolls about the object's right axis and steers about its up axis.
// Torques are in newton metres; brake torque resists rolling at any speed.

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace eng {

class Collider;
class Rigidbody;
class PhysicsWorld;

struct WheelHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float force = 0.0f;          // suspension force pressing the wheel down
  float forwardSlip = 0.0f;    // along the rolling direction, metres per second
  float sidewaysSlip = 0.0f;   // across the tyre, metres per second
  Ref<Collider> collider;
};

class WheelCollider : public Behaviour {
 public:
  VK_COMPONENT(WheelCollider)
  glm::vec3 Center{0.0f};
  float Radius = 0.4f;
  float SuspensionDistance = 0.3f;
  float SuspensionSpring = 35000.0f;  // newtons per metre
  float SuspensionDamper = 4500.0f;   // newtons per metre per second
  float ForwardFriction = 1.5f;       // tyre grip (friction slip)
  float WheelMass = 20.0f;            // for the rpm of a spinning, unloaded wheel
  float MotorTorque = 0.0f;
  float BrakeTorque = 0.0f;
  float SteerAngle = 0.0f;            // degrees, positive turns towards +x

  ~WheelCollider() override;

  bool isGrounded() const;
  // The ground contact of the last fixed step; false in the air.
  bool GetGroundHit(WheelHit& hit) const;
  float rpm() const { return rpm_; }
  Rigidbody* attachedRigidbody() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(auto& t) {
    t.Field("Center", &WheelCollider::Center);
    t.Field("Radius", &WheelCollider::Radius);
    t.Field("SuspensionDistance", &WheelCollider::SuspensionDistance);
    t.Field("SuspensionSpring", &WheelCollider::SuspensionSpring);
    t.Field("SuspensionDamper", &WheelCollider::SuspensionDamper);
    t.Field("ForwardFriction", &WheelCollider::ForwardFriction);
    t.Field("WheelMass", &WheelCollider::WheelMass);
    t.Field("MotorTorque", &WheelCollider::MotorTorque);
    t.Field("BrakeTorque", &WheelCollider::BrakeTorque);
    t.Field("SteerAngle", &WheelCollider::SteerAngle);
  }

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  bool registered_ = false;
  bool grounded_ = false;
  WheelHit hit_;
  float rpm_ = 0.0f;
};

}  // namespace eng
