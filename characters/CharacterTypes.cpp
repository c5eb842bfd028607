/*
 * Hands the component classes of characters, first-person play, AI, on-screen display and small
 * scene helpers to the engine's type registry, one template call per class, and then does the same
 * for the vehicle types. The function takes nothing, returns nothing and keeps no state here; its
 * only effect is on the registry. One call therefore covers both groups, and it has to come before
 * anything that looks these classes up there.
 */
#include "characters/CharacterTypes.h"

#include "characters/AfterDeadHUD.h"
#include "characters/AICharacterControllerNav.h"
#include "characters/AIManager.h"
#include "characters/AnimalCharacter.h"
#include "characters/ApplyFood.h"
#include "characters/CharacterAnimation.h"
#include "characters/CharacterFootStep.h"
#include "characters/CharacterHUD.h"
#include "characters/CharacterLiving.h"
#include "characters/CharacterMotor.h"
#include "characters/CharacterSystem.h"
#include "characters/Crosshair.h"
#include "characters/DamageBase.h"
#include "characters/DamageManager.h"
#include "characters/EnemySpawner.h"
#include "characters/Explosion.h"
#include "characters/FPSCamera.h"
#include "characters/FPSController.h"
#include "characters/FPSInputController.h"
#include "characters/FPSItemThrow.h"
#include "characters/FPSItemUsing.h"
#include "characters/FPSRayActive.h"
#include "characters/FPSWeaponEquipment.h"
#include "characters/HeldItemHelpers.h"
#include "characters/HitMark.h"
#include "characters/FigureAnimation.h"
#include "characters/HumanCharacter.h"
#include "characters/Ladder.h"
#include "characters/MobileController.h"
#include "characters/MouseLooking.h"
#include "characters/NavAgent.h"
#include "characters/PlayerCharacter.h"
#include "characters/PlayerView.h"
#include "characters/PointerScreen.h"
#include "characters/Projectile.h"
#include "characters/RagdollReplace.h"
#include "characters/ScenePieces.h"
#include "characters/Vida_EnemyBar.h"
#include "characters/ZombieDamage.h"
#include "vehicles/VehicleTypes.h"

namespace game {

void RegisterCharacterTypes() {
  // DamageManager stands ahead of CharacterSystem, which derives from it. Keep a base above its
  // subclasses when adding a type, so that the list never relies on a class it has not yet
  // reached.
  eng::RegisterType<DamageManager>();
  eng::RegisterType<DamageBase>();
  eng::RegisterType<HitMark>();
  eng::RegisterType<Explosion>();
  eng::RegisterType<RagdollReplace>();
  eng::RegisterType<CharacterMotor>();
  // CharacterSystem::Describe runs DamageManager::Describe first, so the inherited fields precede
  // its own. Its synced fields use dirty bits 64 to 512 and 4096 to 16384; a subclass that syncs
  // more must pick bits that neither class uses.
  eng::RegisterType<CharacterSystem>();
  eng::RegisterType<HumanCharacter>();
  eng::RegisterType<PlayerCharacter>();
  eng::RegisterType<CharacterAnimation>();
  eng::RegisterType<CharacterLiving>();
  eng::RegisterType<ApplyFood>();
  eng::RegisterType<FPSRayActive>();
  eng::RegisterType<FPSController>();
  eng::RegisterType<FPSInputController>();
  eng::RegisterType<FPSCamera>();
  eng::RegisterType<PlayerView>();
  eng::RegisterType<CharacterFootStep>();
  eng::RegisterType<MouseLooking>();
  eng::RegisterType<MobileController>();
  eng::RegisterType<Ladder>();
  eng::RegisterType<FPSWeaponEquipment>();
  eng::RegisterType<FPSItemUsing>();
  eng::RegisterType<FPSItemThrow>();
  eng::RegisterType<Projectile>();
  eng::RegisterType<ProjectileMove>();
  eng::RegisterType<Crosshair>();
  // This class and the three after it have no header of their own name among the includes, so
  // search for the class name to find the declaration.
  eng::RegisterType<AimScript>();
  eng::RegisterType<ControleAnimacao_Tesk>();
  eng::RegisterType<ResetarMao>();
  eng::RegisterType<AtivarTiro>();
  eng::RegisterType<AIManager>();
  eng::RegisterType<AICharacterController>();
  eng::RegisterType<AICharacterControllerNav>();
  eng::RegisterType<EnemySpawner>();
  eng::RegisterType<AnimalCharacter>();
  eng::RegisterType<Vida_EnemyBar>();
  eng::RegisterType<NavAgent>();
  eng::RegisterType<ZombieDamage>();
  eng::RegisterType<CharacterHUD>();
  eng::RegisterType<AfterDeadHUD>();
  eng::RegisterType<PointerScreen>();
  // The same holds for the nine types from here to Vida_Tesk.
  eng::RegisterType<BoundFX>();
  eng::RegisterType<FillImage>();
  eng::RegisterType<Desativar>();
  eng::RegisterType<Destroy>();
  eng::RegisterType<DestroyTime>();
  eng::RegisterType<Rotation>();
  eng::RegisterType<CameraSwing>();
  eng::RegisterType<PlaySoundScript>();
  eng::RegisterType<Vida_Tesk>();
  eng::RegisterType<FigureAnimation>();
  // Every body carries its seat in cars.
  RegisterVehicleTypes();
}

}  // namespace game
