#pragma once
// The wheel model of the game's own car, run on the host (clients only show the synchronised
// steering and engine pitch on a body that follows the host's pose): torque through the driven
// wheels by the gear, brakes, gear changes by engine speed, the engine and skid sounds, and fuel.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/scene/GameObject.h"

namespace game {

class Vehicle;

enum class MortorType { Rear = 0, Front = 1, FourWheel = 2 };

class CarControl : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(CarControl)
  static constexpr float kRearBrakeTorque = 1000.0f;
  static constexpr float kSkidSlip = 10.0f;
  static constexpr float kMaxPitch = 2.0f;

  MortorType Type = MortorType::Rear;
  eng::Ref<eng::WheelCollider> Wheel_FL, Wheel_FR, Wheel_RL, Wheel_RR;
  std::vector<float> GearRatio;
  int CurrentGear = 0;
  float EngineTorque = 600.0f;
  float MaxEngineRPM = 3000.0f;
  float MinEngineRPM = 1000.0f;
  float SteerAngle = 10.0f;
  eng::Ref<eng::GameObject> COM;
  float Speed = 0.0f;  // km/h
  float maxSpeed = 150.0f;
  eng::Ref<eng::AudioSource> skidAudio;
  eng::Ref<eng::AudioSource> engineAudio;  // the car's own emitter when empty
  float EngineRPM = 0.0f;
  float motorInput = 0.0f;
  bool IsEngineStarted = false;
  glm::vec2 inputAxis{0.0f};
  bool inputBrake = false;
  eng::net::SyncVar<float> steerAngleTemp{0.0f};
  eng::net::SyncVar<float> audiopitch{1.0f};
  float latestMotorInput = 0.0f;
  // Fuel: the engine burns it with the throttle and will not run on an empty tank.
  eng::net::SyncVar<float> Fuel{100.0f};
  float FuelMax = 100.0f;
  float FuelPerSecond = 0.4f;  // at full throttle

  void Controller(const glm::vec2& input, bool brake);
  void StartEngine(bool start);
  // The "ApplyFuel" of a fuel can; the host fills the tank.
  void ApplyFuel(float amount);
  // The gear's ratio, guarded: no list or a ratio of zero (or not a number) counts as 1.
  float Ratio(int gear) const;
  // Picks the gear for the engine speed (host).
  void ShiftGears(float wheelRpm);

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("Type", &CarControl::Type);
    t.Field("Wheel_FL", &CarControl::Wheel_FL);
    t.Field("Wheel_FR", &CarControl::Wheel_FR);
    t.Field("Wheel_RL", &CarControl::Wheel_RL);
    t.Field("Wheel_RR", &CarControl::Wheel_RR);
    t.Field("GearRatio", &CarControl::GearRatio);
    t.Field("CurrentGear", &CarControl::CurrentGear);
    t.Field("EngineTorque", &CarControl::EngineTorque);
    t.Field("MaxEngineRPM", &CarControl::MaxEngineRPM);
    t.Field("MinEngineRPM", &CarControl::MinEngineRPM);
    t.Field("SteerAngle", &CarControl::SteerAngle);
    t.Field("COM", &CarControl::COM);
    t.Field("maxSpeed", &CarControl::maxSpeed);
    t.Field("skidAudio", &CarControl::skidAudio);
    t.Field("engineAudio", &CarControl::engineAudio);
    t.Field("FuelMax", &CarControl::FuelMax);
    t.Field("FuelPerSecond", &CarControl::FuelPerSecond);
    eng::net::Sync(t, "steerAngleTemp", &CarControl::steerAngleTemp, 1u);
    eng::net::Sync(t, "audiopitch", &CarControl::audiopitch, 2u);
    eng::net::Sync(t, "Fuel", &CarControl::Fuel, 4u);
    t.Method("ApplyFuel", &CarControl::ApplyFuel);
  }

 private:
  bool OnHost() const;
  void HostStep(float dt);
  void PlayEngine(bool running, float pitch);
  eng::Rigidbody* body_ = nullptr;
  eng::Ref<Vehicle> vehicle_;
  float frontBrake_ = 0.0f;
};

}  // namespace game

VK_ENUM_NAMES(game::MortorType, "Rear", "Front", "FourWheel")
