#pragma once
// Internal to the physics module: the Bullet side of the world, shared by its source files.
// Nothing outside engine/physics includes this (Bullet stays out of every public header).

#include <map>
#include <cstddef>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/ShapeDesc.h"
#include "engine/scene/Ref.h"

namespace eng {
class Collider;
class GameObject;
class Log;
class Rigidbody;
class Transform;
class WheelCollider;
}  // namespace eng

namespace eng::physics_detail {

inline btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
inline glm::vec3 ToGlm(const btVector3& v) { return glm::vec3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const glm::quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline glm::quat ToGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform MakeTransform(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(q), ToBt(p)); }
bool Finite(const glm::vec3& v);

// What a collision object's user index says its user pointer is.
enum SlotKind : int { kColliderSlot = 1, kBodySlot = 2 };

struct BodySlot;

struct ColliderSlot {
  // What every step looks at comes first, so the usual check of a still collider reads few lines.
  Collider* collider = nullptr;
  const Transform* transform = nullptr;  // the collider's, and its object's
  const GameObject* owner = nullptr;
  std::unique_ptr<btCollisionShape> shape;  // (declared before the object, so it dies after it)
  std::unique_ptr<btCollisionObject> object;      // own object, when not part of a body's compound
  BodySlot* body = nullptr;                       // the body whose compound holds this shape
  uint64_t order = 0;  // joining order: the stable order of overlaps and notices
  // The world versions of the collider's transform (and of its body's, for a compound child) when
  // the pose below was taken: while they stand, the pose cannot have changed.
  uint32_t seenVersion = 0;
  uint32_t seenBodyVersion = 0;
  int layer = 0;
  bool trigger = false;
  bool moves = false;  // follows a body or a character: kinematic rather than static
  bool character = false;
  bool pendingAttach = false;  // lost its body while the scene was torn down; attach on the next step
  ShapeDesc desc;
  glm::vec3 scale{1.0f};
  std::unique_ptr<btStridingMeshInterface> mesh;  // a mesh shape's triangles (over the two lists below)
  std::vector<glm::vec3> meshVertices;            // scaled, local to the shape
  std::vector<int> meshIndices;
  std::vector<float> heights;                     // a height field's samples (Bullet reads them in place)
  glm::vec3 shapeOffset{0.0f};                    // world-scaled offset of the shape from Center
  int childIndex = -1;
  glm::vec3 lastPosition{0.0f};
  glm::quat lastRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 lastRelative{0.0f};  // pose in the body's frame, for compound children
  glm::quat lastRelativeRotation{1.0f, 0.0f, 0.0f, 0.0f};
  // Who hears this collider's contact notices, as last worked out. It stands while no component
  // joins or leaves anywhere, no object changes parent (the runtime's hierarchy version), no body
  // joins or leaves the world and this slot's own body stays the same.
  struct Receivers {
    uint64_t hierarchyVersion = ~uint64_t{0};
    uint64_t bodyVersion = ~uint64_t{0};
    const BodySlot* body = nullptr;
    GameObject* bodyObject = nullptr;  // the body's object when it is another than the collider's
    uint8_t hears = 0;                 // bit n: one of the two objects has a listener for notice n
  } receivers;
};

// The ray-cast vehicle of a body with wheels, and what its ray caster hit for each wheel.
struct VehicleRig;
struct WorldOps;

struct BodySlot {
  Rigidbody* body = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> rb;
  std::vector<ColliderSlot*> children;
  glm::vec3 com{0.0f};  // centre of mass in the object's frame (unscaled world units)
  glm::vec3 writtenPosition{0.0f};
  glm::quat writtenRotation{1.0f, 0.0f, 0.0f, 0.0f};
  uint32_t seenVersion = 0;  // the object's world version when the written pose was read or written
  int layer = 0;
  bool inWorld = false;
  bool dirty = false;  // lost a child without a rebuild; rebuilt on the next step
  glm::vec3 preStepVelocity{0.0f};  // for the relative velocity of collisions
  std::unique_ptr<VehicleRig> vehicle;
};

// Layers as broadphase groups, and static objects never paired with each other.
struct LayerFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct PairState {
  std::pair<uint64_t, uint64_t> key;  // the joining orders of a and b
  Ref<Collider> a, b;  // a joined the world first
  bool trigger = false;
};

// One touching contact point found after a step, before the points are grouped into pairs.
struct TouchPoint {
  std::pair<uint64_t, uint64_t> key;
  uint32_t found = 0;  // the order it was found in, which a pair's points keep
  ColliderSlot* a = nullptr;
  ColliderSlot* b = nullptr;
  bool trigger = false;
  ContactPoint contact;  // normal from b towards a
};

struct WorldImpl {
  WorldImpl();
  ~WorldImpl();

  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  LayerFilter filter;
  btSphereShape placeholder{0.25f};  // the shape of bodies without colliders (they touch nothing)

  std::vector<std::unique_ptr<ColliderSlot>> colliders;  // joining order
  std::vector<std::unique_ptr<BodySlot>> bodies;
  std::vector<WheelCollider*> wheels;
  // Colliders added since the last step: their fields are often set right after AddComponent,
  // so queries look at these again before they run.
  std::vector<ColliderSlot*> fresh;
  uint32_t matrix[kMaxLayers];  // bit j of row i: layers i and j collide
  uint64_t nextOrder = 1;
  uint64_t bodyVersion = 0;  // bumped whenever a body joins or leaves the world
  // Where the contact receiver sits in each component type that heard a notice (PTRDIFF_MIN: none).
  std::vector<std::pair<const std::type_info*, std::ptrdiff_t>> receiverOffsets;
  float lastDt = 0.02f;
  std::vector<PairState> pairs;  // touching last step, by key
  std::vector<TouchPoint> touchPoints;  // this step's, kept to reuse the storage
  std::vector<Rigidbody*> wheelBodies;  // this step's body of each wheel (storage reused)
  std::vector<WheelCollider*> bodyWheels;  // one body's wheels (storage reused)

  ColliderSlot* SlotOf(Collider& c);
  // The collider a query or contact reached, from the object and the compound child index.
  static ColliderSlot* Resolve(const btCollisionObject* obj, int childIndex);
  static Rigidbody* BodyOf(const ColliderSlot& s);
};

// The first body in the world on `from`'s object or above it (what a collider or a wheel belongs to).
Rigidbody* BodyInWorldAbove(const Transform& from);

// Builds the Bullet shape of a description at a scale; false (and a log line) for a bad one.
bool BuildShape(ColliderSlot& slot, const ShapeDesc& desc, const glm::vec3& scale, Log& log, const char* who);
// World-space triangles of a built slot's shape at a pose (navigation baking).
void AppendTriangles(const ColliderSlot& slot, const btTransform& pose, std::vector<glm::vec3>& verts,
                     std::vector<int>& indices);

// Ray and shape tests shared by queries, the walker and the wheels.
struct QueryFilter {
  int layerMask = kAllLayers;
  bool hitTriggers = true;
  const btCollisionObject* ignore = nullptr;  // the caster's own object
  bool Accepts(const btCollisionObject* obj) const;
};

}  // namespace eng::physics_detail
