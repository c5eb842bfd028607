#pragma once
// A volume that moves a player who walks into it to its destination.
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/scene/Ref.h"

namespace game {

class Teleport : public eng::Behaviour, public eng::ContactReceiver {
 public:
  VK_COMPONENT(Teleport)
  eng::Ref<eng::GameObject> Local;

  void OnTriggerEnter(eng::Collider& other) override;

  static void Describe(auto& t) { t.Field("Local", &Teleport::Local); }
};

// Markers that scenes place and nothing reads.
class CarLIfe : public eng::Behaviour {
 public:
  VK_COMPONENT(CarLIfe)
  static void Describe(auto&) {}
};

class ToHouse : public eng::Behaviour {
 public:
  VK_COMPONENT(ToHouse)
  static void Describe(auto&) {}
};

}  // namespace game
