#include "vehicles/CarDamage.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "characters/AIAuthority.h"
#include "characters/DamagePackage.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "vehicles/CharacterDriver.h"
#include "vehicles/Car.h"
#include "vehicles/Seat.h"
#include "characters/CharacterSystem.h"

namespace game {

uint8_t CarDamage::DamageAt(float speed, uint8_t clashDamage) {
  const float amount = speed * static_cast<float>(clashDamage);
  if (!(amount > 0.0f)) return 0;
  // Mended: a hard crash is the most a hit can carry, not what is left after wrapping past 255.
  return amount >= 255.0f ? uint8_t{255} : static_cast<uint8_t>(amount);
}

void CarDamage::OnTriggerEnter(eng::Collider& other) {
  if (!DecidesAI(*this)) return;  // the host alone hurts
  Car* root = Root.Get();
  if (!root) root = transform().root().gameObject().GetComponent<Car>();
  if (!root) return;
  auto* body = root->gameObject().GetComponent<eng::Rigidbody>();
  if (!body) return;
  eng::GameObject& target = other.transform().root().gameObject();
  if (&target == &root->gameObject()) return;
  const glm::vec3 velocity = body->velocity();
  const float speed = glm::length(velocity);
  auto* audio = root->gameObject().GetComponent<eng::AudioSource>();
  if (audio && !ClashSound.empty() && Clashes(speed)) audio->PlayOneShot(ClashSound);
  DamagePackage pack;
  pack.Position = transform().position();
  pack.Direction = velocity * 2.0f;
  pack.Normal = speed > 1e-4f ? velocity / speed : glm::vec3(0.0f);
  pack.Damage = DamageAt(speed, ClashDamage);
  if (pack.Damage == 0) return;  // a touch at walking pace hurts nobody
  // The hit is the first seat's occupant's, by the player id the damage rules know.
  pack.ID = -1;
  if (Seat* first = root->SeatAt(0); first && first->passenger && first->PassengerID != -1) {
    if (CharacterSystem* who = first->passenger->character.Get()) pack.ID = who->NetID.Get();
  }
  pack.Team = kCarTeam;
  pack.DamageType = 0;
  target.SendMessage("DirectDamage", pack);
}

}  // namespace game
