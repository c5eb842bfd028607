#pragma once
// Internal to the physics module: Bullet's ray-cast vehicle on a body that has wheel colliders.

#include <memory>
#include <vector>

#include "engine/physics/BulletBridge.h"

namespace eng::physics_detail {

// Casts the suspension rays through our filter: never the car itself, never a trigger.
struct WheelRayCaster : btVehicleRaycaster {
  WorldImpl* im = nullptr;
  const btCollisionObject* chassis = nullptr;
  int layerMask = kAllLayers;
  std::vector<ColliderSlot*> hits;  // what each wheel's ray hit in the last update, in wheel order
  size_t next = 0;
  void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
};

struct VehicleRig {
  WheelRayCaster caster;
  btRaycastVehicle::btVehicleTuning tuning;
  std::unique_ptr<btRaycastVehicle> vehicle;
  std::vector<WheelCollider*> wheels;
};

}  // namespace eng::physics_detail
