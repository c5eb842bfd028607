#include "characters/ApplyFood.h"

#include "characters/CharacterLiving.h"
#include "characters/CharacterSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace game {

void ApplyFood::Start() {
  // The consumable creates the effect somewhere under the character (in its hands); the body and its
  // needs sit on the root of that hierarchy.
  eng::GameObject& root = transform().root().gameObject();
  CharacterSystem* body = root.GetComponent<CharacterSystem>();
  CharacterLiving* living = body ? body->gameObject().GetComponent<CharacterLiving>() : nullptr;
  if (living) {
    living->Eating(FoodPlus);
    living->Drinking(DrinkPlus);
    living->Healing(HealthPlus);
  }
  runtime().Destroy(&gameObject());
}

}  // namespace game
