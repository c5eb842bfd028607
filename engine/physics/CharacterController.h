#pragma once
// The walker's body: an upright capsule moved by Move(motion) with collide-and-slide. It slides
// along walls, climbs ledges up to StepOffset, refuses slopes steeper than SlopeLimit and knows
// whether it stands on ground. It is a kinematic collider: triggers see it, rays hit it, dynamic
// bodies bounce off it, but nothing pushes it. The walker code (gravity, jumping) lives above.

#include <glm/glm.hpp>

#include "engine/physics/Collider.h"
#include "engine/scene/Types.h"

namespace eng {

// Which sides touched something during the last Move.
enum CollisionFlags : unsigned { kCollidedNone = 0, kCollidedSides = 1, kCollidedAbove = 2, kCollidedBelow = 4 };

class CharacterController : public Collider {
 public:
  VK_COMPONENT(CharacterController)
  glm::vec3 Center{0.0f, 1.0f, 0.0f};
  float Height = 2.0f;       // end to end, caps included
  float Radius = 0.5f;
  float StepOffset = 0.3f;   // tallest ledge walked up without jumping
  float SlopeLimit = 45.0f;  // degrees; steeper ground is a wall
  float SkinWidth = 0.02f;   // gap kept to surfaces so the capsule never rests inside them
  float MinMoveDistance = 0.0f;

  // Moves by `motion` (world units) at once and returns which sides collided.
  unsigned Move(const glm::vec3& motion);
  // Move with speed in units per second over the frame time, plus gravity pulling it to the ground.
  bool SimpleMove(const glm::vec3& speed);
  bool isGrounded() const { return grounded_; }
  unsigned collisionFlags() const { return flags_; }
  // The speed of the last Move (its actual displacement over the frame time).
  glm::vec3 velocity() const { return velocity_; }
  // Changes the capsule (crouching, lying); the shape follows at once.
  void SetShape(float height, float radius, const glm::vec3& center);

  ShapeDesc Shape() const override;
  static void Describe(auto& t) {
    Collider::Describe(t);
    t.Field("Center", &CharacterController::Center);
    t.Field("Height", &CharacterController::Height);
    t.Field("Radius", &CharacterController::Radius);
    t.Field("StepOffset", &CharacterController::StepOffset);
    t.Field("SlopeLimit", &CharacterController::SlopeLimit);
    t.Field("SkinWidth", &CharacterController::SkinWidth);
    t.Field("MinMoveDistance", &CharacterController::MinMoveDistance);
  }

 private:
  bool grounded_ = false;
  unsigned flags_ = kCollidedNone;
  glm::vec3 velocity_{0.0f};
  float fallSpeed_ = 0.0f;
};

}  // namespace eng
