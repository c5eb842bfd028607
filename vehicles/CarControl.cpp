/*
 * Turns the driver's input into wheel torque, steering and braking on the host, and shows the
 * result on clients. Car::Update hands in input and engine state through Controller and
 * StartEngine; Update runs HostStep, which works out the engine speed, shifts gear, drives the
 * wheels, burns fuel and clears the input. Clients receive steering angle, engine pitch and fuel
 * as synced values and keep their body kinematic.
 */
#include "vehicles/CarControl.h"

#include <algorithm>
#include <cmath>

#include "characters/AIAuthority.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "vehicles/Vehicle.h"

namespace game {

bool CarControl::OnHost() const { return DecidesAI(*this); }

float CarControl::Ratio(int gear) const {
  if (gear < 0 || gear >= static_cast<int>(GearRatio.size())) return 1.0f;
  const float r = GearRatio[static_cast<size_t>(gear)];
  return std::isfinite(r) && r != 0.0f ? r : 1.0f;
}

void CarControl::Controller(const glm::vec2& input, bool brake) {
  inputAxis = input;
  inputBrake = brake;
}

// Car::Update asks again each frame on the host, so a tank that has run dry stops the engine at
// the next call.
void CarControl::StartEngine(bool start) { IsEngineStarted = start && Fuel.Get() > 0.0f; }

void CarControl::ApplyFuel(float amount) {
  if (!OnHost() || !std::isfinite(amount)) return;
  Fuel = std::clamp(Fuel.Get() + amount, 0.0f, FuelMax);
}

void CarControl::ShiftGears(float wheelRpm) {
  const int gears = static_cast<int>(GearRatio.size());
  if (gears == 0) return;
  // At the upper limit the lowest gear that brings the speed below it wins: with ratios 4, 2, 1
  // and a wheel at 800, gear 0 gives 3200 and gear 1 gives 1600, so gear 1 is taken. At the lower
  // limit the search runs from the top gear down. If no gear fits, the current one stays.
  if (EngineRPM >= MaxEngineRPM) {
    for (int i = 0; i < gears; ++i) {
      if (wheelRpm * Ratio(i) < MaxEngineRPM) {
        CurrentGear = i;
        return;
      }
    }
  } else if (EngineRPM <= MinEngineRPM) {
    for (int i = gears - 1; i >= 0; --i) {
      if (wheelRpm * Ratio(i) > MinEngineRPM) {
        CurrentGear = i;
        return;
      }
    }
  }
}

void CarControl::Awake() {
  body_ = gameObject().GetComponent<eng::Rigidbody>();
  if (!engineAudio) engineAudio = gameObject().GetComponent<eng::AudioSource>();
  vehicle_ = gameObject().GetComponent<Vehicle>();
}

void CarControl::Start() {
  if (body_ && COM) {
    // The marker's local position leaves out the car's own scale, so it is multiplied in here;
    // this fits a marker placed directly under the car.
    const glm::vec3 local = COM->transform().localPosition() * transform().localScale();
    body_->SetCenterOfMass(local);
  }
}

void CarControl::PlayEngine(bool running, float pitch) {
  eng::AudioSource* source = engineAudio.Get();
  if (!source) return;
  source->Pitch = std::clamp(pitch, 0.0f, kMaxPitch);
  if (running && !source->isPlaying()) {
    source->Loop = true;
    source->Play();
  } else if (!running && source->isPlaying()) {
    source->Stop();
  }
}

void CarControl::HostStep(float dt) {
  eng::WheelCollider* fl = Wheel_FL.Get();
  eng::WheelCollider* fr = Wheel_FR.Get();
  eng::WheelCollider* rl = Wheel_RL.Get();
  eng::WheelCollider* rr = Wheel_RR.Get();
  if (body_ && body_->IsKinematic) body_->SetKinematic(false);
  const float bodySpeed = body_ ? body_->speed() : 0.0f;
  Speed = bodySpeed * 3.6f;
  if (body_) body_->SetDrag(bodySpeed / 100.0f);
  // The gear is a scene field and may lie outside the list; the inner max keeps the upper bound at
  // 0 when the list is empty.
  CurrentGear = std::clamp(CurrentGear, 0, std::max(0, static_cast<int>(GearRatio.size()) - 1));
  const float wheelRpm = fl ? fl->rpm() : 0.0f;
  const float meanRpm = ((fl ? fl->rpm() : 0.0f) + (fr ? fr->rpm() : 0.0f)) / 2.0f;
  EngineRPM = IsEngineStarted ? meanRpm * Ratio(CurrentGear) : 0.0f;
  ShiftGears(wheelRpm);
  motorInput = inputAxis.y;
  const float maxRpm = MaxEngineRPM != 0.0f ? MaxEngineRPM : 1.0f;
  float pitch = std::min(std::fabs(EngineRPM / maxRpm) + 1.0f, kMaxPitch);
  // std::min returns a NaN first argument unchanged, so a bad wheel speed is caught here, before
  // the pitch is synced.
  if (!std::isfinite(pitch)) pitch = 1.0f;
  steerAngleTemp = SteerAngle * inputAxis.x;
  if (fl) fl->SteerAngle = steerAngleTemp.Get();
  if (fr) fr->SteerAngle = steerAngleTemp.Get();

  const bool cut = Speed > maxSpeed || !IsEngineStarted;
  const float torque = cut ? 0.0f : EngineTorque / Ratio(CurrentGear) * motorInput;
  const bool rearDriven = Type == MortorType::Rear || Type == MortorType::FourWheel;
  const bool frontDriven = Type == MortorType::Front || Type == MortorType::FourWheel;
  for (eng::WheelCollider* w : {fl, fr}) {
    if (w) w->MotorTorque = frontDriven ? torque : 0.0f;
  }
  for (eng::WheelCollider* w : {rl, rr}) {
    if (w) w->MotorTorque = rearDriven ? torque : 0.0f;
  }
  // A stopped engine also applies the rear brakes, so a car without a driver brakes itself.
  const float rearBrake = inputBrake || !IsEngineStarted ? kRearBrakeTorque : 0.0f;
  if (rl) rl->BrakeTorque = rearBrake;
  if (rr) rr->BrakeTorque = rearBrake;
  if (!inputBrake) frontBrake_ = 0.0f;
  if (fl) fl->BrakeTorque = frontBrake_;
  if (fr) fr->BrakeTorque = frontBrake_;

  eng::WheelHit hit;
  if (eng::AudioSource* skid = skidAudio.Get(); skid && rr && rr->GetGroundHit(hit)) {
    if (std::fabs(hit.sidewaysSlip) > kSkidSlip) {
      if (!skid->isPlaying()) skid->Play();
    } else if (skid->isPlaying()) {
      skid->Stop();
    }
  }
  if (IsEngineStarted && FuelPerSecond > 0.0f) {
    // Throttle burns fuel in both directions; at 0.4 per second a tank of 100 lasts 250 seconds at
    // full throttle.
    Fuel = std::max(0.0f, Fuel.Get() - std::fabs(motorInput) * FuelPerSecond * dt);
  }

  // Input lasts for one step: it has to be handed in again each frame, or the throttle and
  // steering fall back to zero.
  inputAxis = glm::vec2(0.0f);
  inputBrake = false;
  audiopitch = pitch;
  latestMotorInput = motorInput;
  PlayEngine(IsEngineStarted, pitch);
}

void CarControl::Update() {
  const float dt = runtime().time().deltaTime;
  if (OnHost()) {
    HostStep(dt);
    return;
  }
  // A client's car only follows the host's pose.
  if (body_ && !body_->IsKinematic) body_->SetKinematic(true);
  if (eng::WheelCollider* fl = Wheel_FL.Get()) fl->SteerAngle = steerAngleTemp.Get();
  if (eng::WheelCollider* fr = Wheel_FR.Get()) fr->SteerAngle = steerAngleTemp.Get();
  Vehicle* vehicle = vehicle_.Get();
  // IsEngineStarted is not synced, so a client tells from the driver and the synced fuel whether
  // the engine should sound.
  PlayEngine(vehicle && vehicle->hasDriver && Fuel.Get() > 0.0f, audiopitch.Get());
}

}  // namespace game
