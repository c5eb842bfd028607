#pragma once
// The three convex primitives: box, sphere and capsule. Sizes are in the object's local space and
// grow with its scale.

#include "engine/physics/Collider.h"
#include "engine/scene/Types.h"

namespace eng {

class BoxCollider : public Collider {
 public:
  VK_COMPONENT(BoxCollider)
  glm::vec3 Center{0.0f};
  glm::vec3 Size{1.0f};

  ShapeDesc Shape() const override;
  static void Describe(auto& t) {
    Collider::Describe(t);
    t.Field("Center", &BoxCollider::Center);
    t.Field("Size", &BoxCollider::Size);
  }
};

class SphereCollider : public Collider {
 public:
  VK_COMPONENT(SphereCollider)
  glm::vec3 Center{0.0f};
  float Radius = 0.5f;

  ShapeDesc Shape() const override;
  static void Describe(auto& t) {
    Collider::Describe(t);
    t.Field("Center", &SphereCollider::Center);
    t.Field("Radius", &SphereCollider::Radius);
  }
};

class CapsuleCollider : public Collider {
 public:
  VK_COMPONENT(CapsuleCollider)
  glm::vec3 Center{0.0f};
  float Radius = 0.5f;
  float Height = 2.0f;   // end to end, caps included
  int Direction = 1;     // the long axis: 0 = x, 1 = y, 2 = z

  ShapeDesc Shape() const override;
  static void Describe(auto& t) {
    Collider::Describe(t);
    t.Field("Center", &CapsuleCollider::Center);
    t.Field("Radius", &CapsuleCollider::Radius);
    t.Field("Height", &CapsuleCollider::Height);
    t.Field("Direction", &CapsuleCollider::Direction);
  }
};

}  // namespace eng
