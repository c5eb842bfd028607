#pragma once
// A climbing volume: while a body with a first-person controller stays inside its trigger, pushing
// forward lifts the body straight up and pulling back lowers it.
#include "engine/physics/PhysicsTypes.h"
#include "engine/runtime/Runtime.h"

namespace game {

class Ladder : public eng::Behaviour, public eng::ContactReceiver {
 public:
  VK_COMPONENT(Ladder)
  void OnTriggerStay(eng::Collider& other) override;
  static void Describe(auto&) {}
};

}  // namespace game
