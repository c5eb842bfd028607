#include "characters/CharacterTypes.h"

#include "characters/DamageBase.h"
#include "characters/DamageManager.h"
#include "characters/Explosion.h"
#include "characters/HitMark.h"
#include "characters/RagdollReplace.h"

namespace game {

void RegisterCharacterTypes() {
  eng::RegisterType<DamageManager>();
  eng::RegisterType<DamageBase>();
  eng::RegisterType<HitMark>();
  eng::RegisterType<Explosion>();
  eng::RegisterType<RagdollReplace>();
}

}  // namespace game
