#pragma once
// Footsteps: one random clip every Delay units of distance walked while the body is alive and on the
// ground.
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace game {

class CharacterSystem;

class CharacterFootStep : public eng::Behaviour {
 public:
  VK_COMPONENT(CharacterFootStep)
  std::vector<eng::AudioClipAsset> FoodSteps;
  float Delay = 3.0f;
  float delay = 0.0f;
  eng::Ref<CharacterSystem> character;
  eng::Ref<eng::AudioSource> audios;
  int StepsPlayed = 0;

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("FoodSteps", &CharacterFootStep::FoodSteps);
    t.Field("Delay", &CharacterFootStep::Delay);
  }
};

}  // namespace game
