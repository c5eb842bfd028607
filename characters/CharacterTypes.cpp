#include "characters/CharacterTypes.h"

#include "characters/AICharacterControllerNav.h"
#include "characters/AIManager.h"
#include "characters/AnimalCharacter.h"
#include "characters/ApplyFood.h"
#include "characters/CharacterAnimation.h"
#include "characters/CharacterLiving.h"
#include "characters/CharacterMotor.h"
#include "characters/CharacterSystem.h"
#include "characters/DamageBase.h"
#include "characters/DamageManager.h"
#include "characters/EnemySpawner.h"
#include "characters/Explosion.h"
#include "characters/FPSRayActive.h"
#include "characters/HitMark.h"
#include "characters/FigureAnimation.h"
#include "characters/HumanCharacter.h"
#include "characters/NavAgent.h"
#include "characters/PlayerCharacter.h"
#include "characters/RagdollReplace.h"
#include "characters/Vida_EnemyBar.h"
#include "characters/ZombieDamage.h"

namespace game {

void RegisterCharacterTypes() {
  eng::RegisterType<DamageManager>();
  eng::RegisterType<DamageBase>();
  eng::RegisterType<HitMark>();
  eng::RegisterType<Explosion>();
  eng::RegisterType<RagdollReplace>();
  eng::RegisterType<CharacterMotor>();
  eng::RegisterType<CharacterSystem>();
  eng::RegisterType<HumanCharacter>();
  eng::RegisterType<PlayerCharacter>();
  eng::RegisterType<CharacterAnimation>();
  eng::RegisterType<CharacterLiving>();
  eng::RegisterType<ApplyFood>();
  eng::RegisterType<FPSRayActive>();
  eng::RegisterType<AIManager>();
  eng::RegisterType<AICharacterController>();
  eng::RegisterType<AICharacterControllerNav>();
  eng::RegisterType<EnemySpawner>();
  eng::RegisterType<AnimalCharacter>();
  eng::RegisterType<Vida_EnemyBar>();
  eng::RegisterType<NavAgent>();
  eng::RegisterType<ZombieDamage>();
  eng::RegisterType<FigureAnimation>();
}

}  // namespace game
