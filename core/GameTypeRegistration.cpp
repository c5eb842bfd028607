/*
 * Calls the registration function of every engine and game layer in turn, so one call prepares the
 * types that scene data may name.
 */
#include "core/GameTypeRegistration.h"

#include "characters/CharacterTypes.h"
#include "core/CoreTypes.h"
#include "economy/EconomyTypes.h"
#include "engine/anim/Animator.h"
#include "engine/audio/Audio.h"
#include "engine/net/NetworkManager.h"
#include "engine/physics/Physics.h"
#include "engine/render/Render.h"
#include "engine/ui/Ui.h"
#include "items/ItemTypes.h"

namespace game {

void RegisterGameTypes() {
  eng::RegisterRenderTypes();
  eng::RegisterPhysicsTypes();
  eng::ui::RegisterUiTypes();
  eng::RegisterAnimTypes();
  eng::RegisterAudioTypes();
  eng::net::RegisterLayerTypes();
  // Also registers the save components and the network types.
  RegisterCoreTypes();
  RegisterItemTypes();
  RegisterCharacterTypes();
  RegisterEconomyTypes();
}

}  // namespace game
