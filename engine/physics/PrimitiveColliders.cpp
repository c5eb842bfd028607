/*
 * Copies each primitive's public fields into a plain ShapeDesc, unscaled and unchecked; BuildShape
 * later applies the object's scale and refuses bad values.
 */
#include "engine/physics/PrimitiveColliders.h"

namespace eng {

ShapeDesc BoxCollider::Shape() const {
  ShapeDesc s;
  s.kind = ShapeDesc::Kind::Box;
  s.center = Center;
  s.size = Size;
  return s;
}

ShapeDesc SphereCollider::Shape() const {
  ShapeDesc s;
  s.kind = ShapeDesc::Kind::Sphere;
  s.center = Center;
  s.radius = Radius;
  return s;
}

ShapeDesc CapsuleCollider::Shape() const {
  ShapeDesc s;
  s.kind = ShapeDesc::Kind::Capsule;
  s.center = Center;
  s.radius = Radius;
  s.height = Height;
  s.axis = Direction;
  return s;
}

}  // namespace eng
