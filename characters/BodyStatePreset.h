#pragma once
// One body state of a character (standing, crouching, lying): how fast it walks and how far the
// first-person camera may pitch in it.
namespace game {

struct BodyStatePreset {
  float MoveSpeed = 0.7f;
  float MoveSpeedMax = 1.5f;
  float FPSCameraMinY = -90.0f;
  float FPSCameraMaxY = 90.0f;
  float UpperChestOffset = -90.0f;  // degrees added to the upper-body lean

  static void Describe(auto& t) {
    t.Field("MoveSpeed", &BodyStatePreset::MoveSpeed);
    t.Field("MoveSpeedMax", &BodyStatePreset::MoveSpeedMax);
    t.Field("FPSCameraMinY", &BodyStatePreset::FPSCameraMinY);
    t.Field("FPSCameraMaxY", &BodyStatePreset::FPSCameraMaxY);
    t.Field("UpperChestOffset", &BodyStatePreset::UpperChestOffset);
  }
};

}  // namespace game
