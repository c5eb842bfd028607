// Wheels: each body with wheel colliders gets one Bullet ray-cast vehicle. The wheels' settings go
// to it before each step and their contacts and spin come back after.
#include <algorithm>
#include <cmath>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/VehicleRig.h"
#include "engine/physics/WheelCollider.h"
#include "engine/runtime/Runtime.h"

namespace eng {

using namespace physics_detail;

namespace physics_detail {

namespace {
// Drives the wheels through Bullet's ray-cast vehicle. UpdateVehicles groups the wheels by body,
// rebuilds a rig when its wheel list changes, copies the settings in and runs the vehicle, which
// calls castRay for each wheel in turn. castRay files the collider it met in the caster's hits
// under a running counter, and ReadVehicles later joins those hits with Bullet's wheel data. All
// of this rests on one index: rig.wheels, Bullet's wheels and hits must keep the same order.
struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
  QueryFilter filter;
  int child = -1;
  WheelRay(const btVector3& a, const btVector3& b) : ClosestRayResultCallback(a, b) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return filter.Accepts(static_cast<const btCollisionObject*>(proxy->m_clientObject));
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // For a compound shape Bullet puts the child's index in m_triangleIndex. The ray shrinks to
    // each closer hit, so the last child stored belongs to the object the base class keeps.
    child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
  }
};
}  // namespace

void* WheelRayCaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
  WheelRay ray(from, to);
  ray.filter.layerMask = layerMask;
  ray.filter.hitTriggers = false;
  // The ray may start inside the car's own shape, so without this a wheel could stand on its own
  // body.
  ray.filter.ignore = chassis;
  im->world.rayTest(from, to, ray);
  ColliderSlot* slot = nullptr;
  if (ray.hasHit()) {
    slot = WorldImpl::Resolve(ray.m_collisionObject, ray.child);
    result.m_hitPointInWorld = ray.m_hitPointWorld;
    result.m_hitNormalInWorld = ray.m_hitNormalWorld.normalized();
    result.m_distFraction = ray.m_closestHitFraction;
  }
  // A miss stores null and still advances the counter, otherwise the next wheel's ground would
  // land in this wheel's place.
  if (next < hits.size()) hits[next] = slot;
  ++next;
  return ray.hasHit() ? const_cast<btCollisionObject*>(ray.m_collisionObject) : nullptr;
}

}  // namespace physics_detail

namespace {

// Order counts: the same wheels in another order are a change and cause a rebuild.
bool SameWheels(const std::vector<WheelCollider*>& a, const std::vector<WheelCollider*>& b) { return a == b; }

}  // namespace

void PhysicsWorld::UpdateVehicles(float dt) {
  auto& im = *impl_;
  // Each wheel's body once per step, not once per body.
  std::vector<Rigidbody*>& wheelBodies = im.wheelBodies;
  // Filled in step with im.wheels, so entry i is the body of wheel i.
  wheelBodies.clear();
  for (WheelCollider* w : im.wheels) wheelBodies.push_back(w->attachedRigidbody());
  for (auto& bp : im.bodies) {
    BodySlot& b = *bp;
    std::vector<WheelCollider*>& wheels = im.bodyWheels;
    wheels.clear();
    for (size_t i = 0; i < im.wheels.size(); ++i) {
      if (wheelBodies[i] == b.body) wheels.push_back(im.wheels[i]);
    }
    if (!b.vehicle || !SameWheels(b.vehicle->wheels, wheels)) {
      b.vehicle.reset();
      if (wheels.empty()) continue;
      auto rig = std::make_unique<VehicleRig>();
      rig->caster.im = &im;
      // The vehicle keeps the caster's address. The rig lives on the heap, so moving the
      // unique_ptr into the body slot leaves that address valid.
      rig->vehicle = std::make_unique<btRaycastVehicle>(rig->tuning, b.rb.get(), &rig->caster);
      rig->vehicle->setCoordinateSystem(0, 1, 2);
      for (size_t i = 0; i < wheels.size(); ++i) {
        // Placeholder geometry: the loop below overwrites it from the WheelCollider before the
        // vehicle first runs.
        rig->vehicle->addWheel(btVector3(0, 0, 0), btVector3(0, -1, 0), btVector3(-1, 0, 0), 0.3f, 0.4f, rig->tuning,
                               false);
      }
      rig->wheels = wheels;
      rig->caster.hits.assign(wheels.size(), nullptr);
      // A sleeping body is not integrated, so a parked car would not answer a new motor torque.
      b.rb->setActivationState(DISABLE_DEACTIVATION);
      b.vehicle = std::move(rig);
    }
    VehicleRig& rig = *b.vehicle;
    rig.caster.chassis = b.rb.get();
    rig.caster.layerMask = static_cast<int>(im.matrix[b.layer & 31]);
    // Must be reset before updateVehicle, or castRay would count past the end of hits and drop
    // this step's colliders.
    rig.caster.next = 0;
    const btTransform chassis = b.rb->getWorldTransform();
    const btTransform toChassis = chassis.inverse();
    // Bodies that cannot be pushed have an inverse mass of zero; 1 stands in to keep the divisions
    // below finite.
    const float mass = b.rb->getInvMass() > 0.0f ? 1.0f / b.rb->getInvMass() : 1.0f;
    for (size_t i = 0; i < rig.wheels.size(); ++i) {
      WheelCollider& w = *rig.wheels[i];
      btWheelInfo& info = rig.vehicle->getWheelInfo(static_cast<int>(i));
      const Transform& t = w.transform();
      // The floor also catches NaN and infinity, and it matters because torque and brake are
      // divided by the radius.
      const float radius = std::isfinite(w.Radius) && w.Radius > 0.01f ? w.Radius : 0.01f;
      const float travel = std::isfinite(w.SuspensionDistance) ? std::max(w.SuspensionDistance, 0.0f) : 0.0f;
      // Worked out anew each step, so a wheel object moved on the car takes its suspension along.
      info.m_chassisConnectionPointCS = toChassis * ToBt(t.TransformPoint(w.Center));
      info.m_wheelDirectionCS = toChassis.getBasis() * ToBt(-t.up());
      info.m_wheelAxleCS = toChassis.getBasis() * ToBt(-t.right());
      info.m_wheelsRadius = radius;
      info.m_suspensionRestLength1 = travel;
      info.m_maxSuspensionTravelCm = travel * 100.0f;
      // Bullet's suspension numbers are per kilogram of the car.
      info.m_suspensionStiffness = std::max(w.SuspensionSpring, 0.0f) / mass;
      // A damper of 4500 on a 1500 kg car becomes 3; Bullet multiplies by the mass again.
      info.m_wheelsDampingCompression = std::max(w.SuspensionDamper, 0.0f) / mass;
      info.m_wheelsDampingRelaxation = std::max(w.SuspensionDamper, 0.0f) / mass;
      info.m_maxSuspensionForce = 1e9f;
      info.m_frictionSlip = std::max(w.ForwardFriction, 0.0f);
      info.m_rollInfluence = 0.1f;
      // Torque over radius gives the force at the rim: 300 on a wheel of 0.3 pushes with 1000.
      info.m_engineForce = std::isfinite(w.MotorTorque) ? w.MotorTorque / radius : 0.0f;
      // Bullet brakes with an impulse limit per step.
      info.m_brake = std::isfinite(w.BrakeTorque) ? std::max(w.BrakeTorque, 0.0f) / radius * dt : 0.0f;
      info.m_steering = std::isfinite(w.SteerAngle) ? glm::radians(w.SteerAngle) : 0.0f;
    }
    // Run before the step rather than as Bullet's after-step action: the suspension's push and
    // gravity then meet in the same integration, so a car at rest reads a speed of zero.
    if (b.inWorld && !b.body->IsKinematic) rig.vehicle->updateVehicle(dt);
  }
}

void PhysicsWorld::ReadVehicles(float dt) {
  for (auto& bp : impl_->bodies) {
    BodySlot& b = *bp;
    if (!b.vehicle) continue;
    VehicleRig& rig = *b.vehicle;
    for (size_t i = 0; i < rig.wheels.size(); ++i) {
      WheelCollider& w = *rig.wheels[i];
      const btWheelInfo& info = rig.vehicle->getWheelInfo(static_cast<int>(i));
      // Radians turned in the step to turns per minute: 0.2 rad in 0.02 s is 10 rad/s, about 95.5
      // rpm. dt must not be zero.
      w.rpm_ = info.m_deltaRotation / dt * 60.0f / (2.0f * glm::pi<float>());
      w.grounded_ = info.m_raycastInfo.m_isInContact;
      if (!w.grounded_) {
        w.hit_ = WheelHit{};
        continue;
      }
      WheelHit h;
      h.point = ToGlm(info.m_raycastInfo.m_contactPointWS);
      h.normal = ToGlm(info.m_raycastInfo.m_contactNormalWS);
      h.force = info.m_wheelsSuspensionForce;
      // Bullet wants the point as an offset from the body's origin, in world axes.
      const glm::vec3 v = ToGlm(b.rb->getVelocityInLocalPoint(info.m_raycastInfo.m_contactPointWS -
                                                              b.rb->getWorldTransform().getOrigin()));
      glm::vec3 axle = ToGlm(info.m_raycastInfo.m_wheelAxleWS);
      // With the normal (0, 1, 0) and the axle (-1, 0, 0) this gives (0, 0, 1), the wheel's
      // rolling direction.
      glm::vec3 forward = glm::normalize(glm::cross(h.normal, axle));
      h.sidewaysSlip = glm::dot(v, axle) * -1.0f;  // axle points left; positive slip is to the right
      // m_skidInfo is 1 at full grip, which gives no slip; at 0.8 and 10 m/s forward the slip is
      // 2.
      h.forwardSlip = (1.0f - info.m_skidInfo) * glm::dot(v, forward);
      ColliderSlot* ground = i < rig.caster.hits.size() ? rig.caster.hits[i] : nullptr;
      h.collider = Ref<Collider>(ground ? ground->collider : nullptr);
      w.hit_ = h;
    }
  }
}

}  // namespace eng
