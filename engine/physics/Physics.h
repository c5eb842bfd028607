#pragma once
// The physics module's entry header: colliders, bodies, the walker's capsule, wheels, the world,
// the static query helpers, and navigation (the baked mesh and its agents).
//
//   rt.AddModule<eng::PhysicsWorld>(rt);
//   eng::RegisterPhysicsTypes();            // once, before scenes that name these components load
//   eng::RaycastHit hit;
//   if (eng::Physics::Raycast(origin, dir, &hit, 100.0f, eng::LayerMask::GetMask({"Enemy"}))) ...
//
// The helpers work on the current runtime's world (Runtime::Current()); with no current runtime
// or no world they find nothing.

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/NavMeshAgent.h"
#include "engine/physics/Navigation.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/TerrainCollider.h"
#include "engine/physics/WheelCollider.h"

namespace eng {

// Registers every physics component with the type registry.
void RegisterPhysicsTypes();

namespace Physics {
PhysicsWorld* World();
bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit = nullptr,
             float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
             QueryTriggers triggers = QueryTriggers::UseGlobal);
std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kInfinity,
                                   int layerMask = kDefaultRaycastLayers,
                                   QueryTriggers triggers = QueryTriggers::UseGlobal);
// RaycastAll, nearest first.
std::vector<RaycastHit> RaycastAllSorted(const glm::vec3& origin, const glm::vec3& direction,
                                         float maxDistance = kInfinity, int layerMask = kDefaultRaycastLayers,
                                         QueryTriggers triggers = QueryTriggers::UseGlobal);
std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int layerMask = kAllLayers,
                                     QueryTriggers triggers = QueryTriggers::UseGlobal);
bool CheckSphere(const glm::vec3& center, float radius, int layerMask = kAllLayers,
                 QueryTriggers triggers = QueryTriggers::UseGlobal);
glm::vec3 Gravity();
void SetGravity(const glm::vec3& g);
void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
}  // namespace Physics

// Layer names are the runtime's (data/build.json "layers").
namespace LayerMask {
// The layer's index, or -1 for an unknown name.
int NameToLayer(const std::string& name);
std::string LayerToName(int layer);
// A mask of the named layers; unknown names are left out (and logged).
int GetMask(std::initializer_list<std::string> names);
}  // namespace LayerMask

}  // namespace eng
