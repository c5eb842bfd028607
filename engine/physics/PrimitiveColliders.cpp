#include "engine/physics/PrimitiveColliders.h"

namespace eng {

ShapeSpec BoxCollider::Shape() const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Box;
  s.center = Center;
  s.size = Size;
  return s;
}

ShapeSpec SphereCollider::Shape() const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Sphere;
  s.center = Center;
  s.radius = Radius;
  return s;
}

ShapeSpec CapsuleCollider::Shape() const {
  ShapeSpec s;
  s.kind = ShapeSpec::Kind::Capsule;
  s.center = Center;
  s.radius = Radius;
  s.height = Height;
  s.axis = Direction;
  return s;
}

}  // namespace eng
