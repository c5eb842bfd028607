#pragma once
// Plain records the physics module hands out: ray hits, contacts, collisions, and the trigger rule
// and layer constants every query takes.

#include <limits>
#include <vector>

#include <glm/glm.hpp>

#include "engine/scene/Ref.h"

namespace eng {

class Collider;
class GameObject;
class Rigidbody;

// Whether a query reports trigger volumes; UseGlobal follows PhysicsWorld::QueriesHitTriggers.
enum class QueryTriggers { UseGlobal = 0, Ignore = 1, Collide = 2 };

// Layer masks: bit n selects layer n (the runtime's layer names, see LayerMask in Physics.h).
constexpr int kMaxLayers = 32;
constexpr int kAllLayers = ~0;
constexpr int kIgnoreRaycastLayer = 2;
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One hit of a ray. The references are weak: a hit kept past a destruction tests as empty.
struct RaycastHit {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};
  float distance = 0.0f;
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;
  Ref<GameObject> gameObject;

  static void Describe(auto& t) {
    t.Field("point", &RaycastHit::point);
    t.Field("normal", &RaycastHit::normal);
    t.Field("distance", &RaycastHit::distance);
  }
};

// Orders hits nearest first; ties keep the order the query returned (stable).
void SortByDistance(std::vector<RaycastHit>& hits);

struct ContactPoint {
  glm::vec3 point{0.0f};
  glm::vec3 normal{0.0f};  // points from the other collider towards this one
  float separation = 0.0f;
  static void Describe(auto& t) {
    t.Field("point", &ContactPoint::point);
    t.Field("normal", &ContactPoint::normal);
    t.Field("separation", &ContactPoint::separation);
  }
};

// What OnCollisionEnter receives: the other side of the contact, seen from the receiver.
struct Collision {
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;
  Ref<GameObject> gameObject;
  glm::vec3 relativeVelocity{0.0f};  // other body's velocity minus the receiver's
  std::vector<ContactPoint> contacts;

  static void Describe(auto& t) {
    t.Field("collider", &Collision::collider);
    t.Field("rigidbody", &Collision::rigidbody);
    t.Field("gameObject", &Collision::gameObject);
    t.Field("relativeVelocity", &Collision::relativeVelocity);
    t.Field("contacts", &Collision::contacts);
  }
};

// Contact notices reach a component in one of two ways: a named method declared in its Describe
// ("OnTriggerEnter" taking Ref<Collider>, "OnCollisionEnter" taking Collision), or these typed hooks
// for components that derive from ContactReceiver. A component that does both gets the hook only.
class ContactReceiver {
 public:
  virtual ~ContactReceiver() = default;
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerStay(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}
};

}  // namespace eng
