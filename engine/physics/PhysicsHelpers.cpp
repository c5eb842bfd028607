// The static helpers: the current device's world, reached through Runtime::Current().
#include "engine/physics/Physics.h"
#include "engine/runtime/Runtime.h"

namespace eng {

void RegisterPhysicsTypes() {
  RegisterType<BoxCollider>();
  RegisterType<SphereCollider>();
  RegisterType<CapsuleCollider>();
  RegisterType<MeshCollider>();
  RegisterType<TerrainCollider>();
  RegisterType<CharacterController>();
  RegisterType<Rigidbody>();
  RegisterType<WheelCollider>();
  RegisterType<NavMeshAgent>();
}

namespace Physics {

// Looked up on every call and not cached, so the helpers follow a change of the current runtime.
// Callers must check for null.
PhysicsWorld* World() {
  Runtime* rt = Runtime::Current();
  return rt ? rt->GetModule<PhysicsWorld>() : nullptr;
}

// Without a world it returns false and leaves hit untouched.
bool Raycast(const glm::vec3& origin, const glm::vec3& direction, RaycastHit* hit, float maxDistance, int layerMask,
             QueryTriggers triggers) {
  PhysicsWorld* w = World();
  return w && w->Raycast(origin, direction, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                   int layerMask, QueryTriggers triggers) {
  PhysicsWorld* w = World();
  return w ? w->RaycastAll(origin, direction, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

// Hits at equal distance keep the order in which RaycastAll returned them.
std::vector<RaycastHit> RaycastAllSorted(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                         int layerMask, QueryTriggers triggers) {
  auto hits = RaycastAll(origin, direction, maxDistance, layerMask, triggers);
  SortByDistance(hits);
  return hits;
}

std::vector<Collider*> OverlapSphere(const glm::vec3& center, float radius, int layerMask, QueryTriggers triggers) {
  PhysicsWorld* w = World();
  return w ? w->OverlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}

bool CheckSphere(const glm::vec3& center, float radius, int layerMask, QueryTriggers triggers) {
  PhysicsWorld* w = World();
  return w && w->CheckSphere(center, radius, layerMask, triggers);
}

// Without a world it answers with ordinary downward gravity, so callers needn't handle that case.
glm::vec3 Gravity() {
  PhysicsWorld* w = World();
  return w ? w->gravity() : glm::vec3(0.0f, -9.81f, 0.0f);
}

// With no world the value is dropped, not kept for a world made later.
void SetGravity(const glm::vec3& g) {
  if (PhysicsWorld* w = World()) w->SetGravity(g);
}

void IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
  if (PhysicsWorld* w = World()) w->IgnoreLayerCollision(layerA, layerB, ignore);
}

}  // namespace Physics

namespace LayerMask {

// -1 also covers an empty name and the lack of a current runtime.
int NameToLayer(const std::string& name) {
  Runtime* rt = Runtime::Current();
  if (!rt || name.empty()) return -1;
  return rt->scenes().LayerIndex(name);
}

std::string LayerToName(int layer) {
  Runtime* rt = Runtime::Current();
  return rt ? rt->scenes().LayerName(layer) : std::string();
}

// Sets one bit per layer: layers 3 and 5 give 8 + 32 = 40. If no name is known the mask is 0.
int GetMask(std::initializer_list<std::string> names) {
  int mask = 0;
  for (const auto& n : names) {
    int layer = NameToLayer(n);
    // The upper bound keeps the shift below within the layers a mask can hold.
    if (layer < 0 || layer >= kMaxLayers) {
      // Without a current runtime every name ends up here, and nothing can be logged.
      if (Runtime* rt = Runtime::Current()) rt->log().Warning("physics: unknown layer \"" + n + "\"");
      continue;
    }
    mask |= 1 << layer;
  }
  return mask;
}

}  // namespace LayerMask

}  // namespace eng
