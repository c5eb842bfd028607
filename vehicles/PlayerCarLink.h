#pragma once
// Our own small vehicle-physics front for a car: its speed, whether it answers its driver, and the
// device's active-vehicle entry while this device's player sits at its wheel. The enemies read it
// through characters/VehicleSeams.h; on the host it also pays a remote driver for a strike.
#include <cstdint>

#include <glm/vec3.hpp>

#include "characters/VehicleSeams.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Ref.h"

namespace game {

class Vehicle;

class PlayerCarLink : public eng::net::NetworkBehaviour, public PlayerVehicle, public CarStrikeReward {
 public:
  VK_COMPONENT(PlayerCarLink)
  bool canControl = true;

  float CurrentSpeed() const override { return speed_; }  // metres per second
  bool UnderControl() const override;
  void SetCanControl(bool can) override { canControl = can; }
  eng::GameObject& VehicleObject() override { return gameObject(); }
  int32_t DriverNetID() const override;
  void RewardDriver(int lifeLoss) override;

  // Whether this device's own player sits at the wheel.
  bool DrivenHere() const;
  void TargetStrikePaid(int32_t lifeLoss);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  static void Describe(auto& t) {
    t.Field("canControl", &PlayerCarLink::canControl);
    eng::net::TargetRpc(t, "TargetStrikePaid", &PlayerCarLink::TargetStrikePaid);
  }

 private:
  Vehicle* vehicle_ = nullptr;
  eng::Ref<eng::Rigidbody> body_;
  float speed_ = 0.0f;
  glm::vec3 lastPosition_{0.0f};
  bool havePosition_ = false;
};

}  // namespace game
