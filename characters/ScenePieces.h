#pragma once
// Small presentation pieces used around the scenes: a sound on impact, a filling cooldown picture,
// objects that follow another's active state, floating and timed self-removal, spinning and
// swinging, and a sound when an animation state starts.
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "engine/ui/Image.h"

namespace game {

// Plays one random clip of Sounds on its object's audio emitter when the object hits something.
class BoundFX : public eng::Behaviour, public eng::ContactReceiver {
 public:
  VK_COMPONENT(BoundFX)
  std::vector<eng::AudioClipAsset> Sounds;
  void OnCollisionEnter(const eng::Collision&) override;
  static void Describe(auto& t) { t.Field("Sounds", &BoundFX::Sounds); }
};

// A cooldown picture filling up: a full fill takes waitTime seconds.
class FillImage : public eng::Behaviour {
 public:
  VK_COMPONENT(FillImage)
  eng::Ref<eng::ui::Image> cooldown;
  bool coolingDown = false;
  float waitTime = 9.0f;
  void Update() override;
  static void Describe(auto& t) {
    t.Field("cooldown", &FillImage::cooldown);
    t.Field("coolingDown", &FillImage::coolingDown);
    t.Field("waitTime", &FillImage::waitTime);
  }
};

// Goes inactive with Base.
class Desativar : public eng::Behaviour {
 public:
  VK_COMPONENT(Desativar)
  eng::Ref<eng::GameObject> Base;
  void Start() override { Follow(); }
  void Update() override { Follow(); }
  static void Describe(auto& t) { t.Field("Base", &Desativar::Base); }

 private:
  void Follow();
};

// A floating pop-up: rises 1.5 units a second and is gone after 1.33 seconds.
class Destroy : public eng::Behaviour {
 public:
  VK_COMPONENT(Destroy)
  static constexpr float kLifeSeconds = 1.33f;
  static constexpr float kRiseSpeed = 1.5f;
  void Start() override;
  void Update() override;
  static void Describe(auto&) {}
};

// Gone Tempo seconds after it was made.
class DestroyTime : public eng::Behaviour {
 public:
  VK_COMPONENT(DestroyTime)
  float Tempo = 1.0f;
  void Start() override;
  static void Describe(auto& t) { t.Field("Tempo", &DestroyTime::Tempo); }
};

// Spins by Axis degrees a second.
class Rotation : public eng::Behaviour {
 public:
  VK_COMPONENT(Rotation)
  glm::vec3 Axis{0.0f, 1.0f, 0.0f};
  void Update() override;
  static void Describe(auto& t) { t.Field("Axis", &Rotation::Axis); }
};

// Sways: each frame turns by Speed times the sine of the time since it started.
class CameraSwing : public eng::Behaviour {
 public:
  VK_COMPONENT(CameraSwing)
  glm::vec3 Speed{0.0f, 0.01f, 0.0f};
  void Start() override;
  void Update() override;
  static void Describe(auto& t) { t.Field("Speed", &CameraSwing::Speed); }

 private:
  double startedAt_ = 0.0;
};

// Plays soundClip at the main camera when its object's animator enters State. (The animator has no
// per-state handlers, so this watches the state it is in.)
class PlaySoundScript : public eng::Behaviour {
 public:
  VK_COMPONENT(PlaySoundScript)
  eng::AudioClipAsset soundClip;
  std::string State;
  int Played = 0;
  void Update() override;
  static void Describe(auto& t) {
    t.Field("soundClip", &PlaySoundScript::soundClip);
    t.Field("State", &PlaySoundScript::State);
  }

 private:
  bool inState_ = false;
};

// An empty marker component.
class Vida_Tesk : public eng::Behaviour {
 public:
  VK_COMPONENT(Vida_Tesk)
  static void Describe(auto&) {}
};

}  // namespace game
