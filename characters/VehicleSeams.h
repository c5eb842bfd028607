#pragma once
// What the characters ask of the car this device's player drives. The vehicles fill it in: the
// car the local player takes registers itself here and clears the entry when the player gets out.
#include <cstdint>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Ref.h"

namespace eng {
class GameObject;
}

namespace game {

class PlayerVehicle {
 public:
  virtual ~PlayerVehicle() = default;
  virtual float CurrentSpeed() const = 0;        // in the vehicles' own speed unit
  virtual bool UnderControl() const = 0;
  virtual void SetCanControl(bool can) = 0;      // a wrecked car stops answering its driver
  virtual eng::GameObject& VehicleObject() = 0;  // the car's root object
  virtual int32_t DriverNetID() const = 0;       // the driving player's network id
};

// A car on the host pays its driver for a strike: the gold belongs to the driver's own device, which
// may be another one than the host.
class CarStrikeReward {
 public:
  virtual ~CarStrikeReward() = default;
  virtual void RewardDriver(int lifeLoss) = 0;
};

// The car the local player drives now, one per device; empty while on foot.
struct ActiveVehicleSlot {
  PlayerVehicle* vehicle = nullptr;
  eng::Ref<eng::Object> alive;  // empties when the car's component goes
  PlayerVehicle* Get() const { return alive.Get() ? vehicle : nullptr; }
};

inline ActiveVehicleSlot& ActivePlayerVehicle(eng::Runtime& rt) { return rt.State<ActiveVehicleSlot>(); }

}  // namespace game
