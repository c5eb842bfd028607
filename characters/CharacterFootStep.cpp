/*
 * Turns the body's speed into footstep sounds by adding up distance in delay, which keeps its
 * value while the body is dead, disabled or off the ground.
 */
#include "characters/CharacterFootStep.h"

#include <glm/geometric.hpp>

#include "characters/CharacterMotor.h"
#include "characters/CharacterSystem.h"
#include "engine/scene/GameObject.h"

namespace game {

void CharacterFootStep::Start() {
  if (!character) character = gameObject().GetComponent<CharacterSystem>();
  if (!audios) audios = gameObject().GetComponent<eng::AudioSource>();
}

void CharacterFootStep::Update() {
  CharacterSystem* body = character.Get();
  if (!body || !body->IsActiveAndEnabled() || !body->IsAlive) return;
  CharacterMotor* motor = body->Motor.Get();
  if (motor && !motor->grounded) return;
  if (delay >= Delay) {
    if (!FoodSteps.empty()) {
      const int pick = runtime().random().Range(0, static_cast<int>(FoodSteps.size()));
      if (audios) audios->PlayOneShot(FoodSteps[static_cast<size_t>(pick)]);
      ++StepsPlayed;
    }
    delay = 0.0f;
  } else {
    // Speed times frame time is distance: at speed 4, frames of 0.02 s add 0.08 each, so a Delay
    // of 3 is reached after 38 frames and the next one plays the clip.
    delay += glm::length(body->MoveVelocity) * runtime().time().deltaTime;
  }
}

}  // namespace game
