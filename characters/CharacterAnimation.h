#pragma once
// Leans the upper body with the first-person camera's pitch, so other players see where this one
// looks. The owner measures its camera and sends the pitch to the host at the character's send rate;
// every other machine leans its copy by the synchronised value.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace eng {
class Animator;
}

namespace game {

class CharacterSystem;

enum class BlendAxis { X = 0, Y = 1, Z = 2 };

class CharacterAnimation : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(CharacterAnimation)
  // Each frame the lean closes this much of its gap per second of frame time.
  static constexpr float kLeanRate = 30.0f;
  // Degrees past a body state's camera limits a pitch may come (the state changing on the way).
  static constexpr float kPitchSlack = 5.0f;

  eng::Ref<eng::Animator> animator;
  int UpperChest = 54;                      // the humanoid bone id of the upper chest
  eng::Ref<eng::GameObject> UpperChestNode; // the node that bone drives ("UpperChest" below the body)
  eng::Ref<eng::GameObject> headCamera;     // the first-person camera's node
  glm::quat UpperBodyRotation{1.0f, 0.0f, 0.0f, 0.0f};
  BlendAxis Axis = BlendAxis::Z;
  glm::vec3 Offset{0.0f};                   // degrees
  float Speed = -1.0f;
  eng::Ref<CharacterSystem> character;
  eng::net::SyncVar<float> cameraRotationSync{0.0f};

  // The pitch the lean follows this frame (degrees).
  float CurrentPitch() const;
  void CmdCameraUpdate(float pitch);
  // The animation system's inverse-kinematics pass: the bone takes the lean.
  void OnAnimatorIK(int layerIndex);

  void Start() override;
  void Update() override;
  void LateUpdate() override;

  static void Describe(auto& t) {
    t.Field("UpperChest", &CharacterAnimation::UpperChest);
    t.Field("UpperChestNode", &CharacterAnimation::UpperChestNode);
    t.Field("headCamera", &CharacterAnimation::headCamera);
    t.Field("Axis", &CharacterAnimation::Axis);
    t.Field("Offset", &CharacterAnimation::Offset);
    t.Field("Speed", &CharacterAnimation::Speed);
    eng::net::Sync(t, "cameraRotationSync", &CharacterAnimation::cameraRotationSync, 1u);
    eng::net::Cmd(t, "CmdCameraUpdate", &CharacterAnimation::CmdCameraUpdate);
    t.Method("OnAnimatorIK", &CharacterAnimation::OnAnimatorIK);
  }

 private:
  glm::vec3 upperAngles{0.0f};  // the lean in degrees, per axis
  double timeTmpsending = 0.0;
};

}  // namespace game

VK_ENUM_NAMES(game::BlendAxis, "X", "Y", "Z")
