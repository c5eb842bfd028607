/*
 * Runs the team choice of a death-match on this device. Awake turns off the player manager's
 * saving and respawn settings, and Update keeps the pointer free and the connector's automatic
 * spawn off. OnGUI draws the two buttons while ChoiceOpen allows it and hands a click to
 * ChooseTeam, which asks for a first character or a respawn.
 */
#include "network/DeathMatchMod.h"

#include "characters/CharacterSystem.h"
#include "core/MenuPieces.h"
#include "core/Quarnel.h"
#include "engine/input/Input.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Gui.h"
#include "network/PlayerConnector.h"
#include "network/PlayerManager.h"

namespace game {

void DeathMatchMod::Awake() {
  if (PlayerManager* players = FindAndKeep(runtime(), Quarnel(runtime()).playerManager)) {
    players->SavePlayer = false;
    players->AskForRespawn = false;
    players->AutoRespawn = false;
  }
}

void DeathMatchMod::Start() {
  if (!skin.empty()) return;
  if (auto* styles = runtime().FindObjectOfType<StyleManager>(); styles && !styles->Skins.empty()) {
    // A bare pointer into the manager's list, used only when no skin is set here; the list must
    // stay in place while the buttons can be drawn.
    styleSkin_ = &styles->Skins.front();
  }
}

// Other players' connectors exist on this device too; asking through one of them would be refused.
PlayerConnector* DeathMatchMod::OwnConnector() {
  // The kept connector is tested again on every call, and a new search is made once it is gone or
  // no longer local.
  if (PlayerConnector* own = playerConnector.Get(); own && own->isLocalPlayer()) return own;
  playerConnector = nullptr;
  for (PlayerConnector* connector : runtime().FindObjectsOfType<PlayerConnector>()) {
    if (connector->isLocalPlayer() && !runtime().IsScheduledForDestruction(&connector->gameObject())) {
      playerConnector = connector;
      return connector;
    }
  }
  return nullptr;
}

bool DeathMatchMod::ChoiceOpen() const {
  PlayerManager* players = Quarnel(runtime()).playerManager.Get();
  if (!players) return false;
  CharacterSystem* character = players->PlayingCharacter.Get();
  // With no character yet there is no delay to wait for.
  if (!character) return true;
  if (character->IsAlive) return false;
  // The host lets a dead body come back only after the respawn delay.
  return runtime().time().time - players->timeAlivetmp >= players->RespawnDelaySeconds();
}

bool DeathMatchMod::ChooseTeam(int which) {
  PlayerManager* players = FindAndKeep(runtime(), Quarnel(runtime()).playerManager);
  // ChoiceOpen is asked here as well as in OnGUI, so a call from elsewhere cannot respawn a living
  // character.
  if (!players || !ChoiceOpen()) return false;
  // Any `which` other than 0 means team 2 at spawn point 1.
  const uint8_t team = which == 0 ? 1 : 2;
  const int spawnPoint = which == 0 ? 0 : 1;
  // A dead character still counts as one, so the connector is needed only for the first spawn.
  if (!players->PlayingCharacter) {
    PlayerConnector* connector = OwnConnector();
    if (!connector) return false;
    connector->RequestSpawnWithTeam(team, spawnPoint);
    return true;
  }
  players->Respawn(team, spawnPoint);
  return true;
}

void DeathMatchMod::Update() {
  PlayerManager* players = FindAndKeep(runtime(), Quarnel(runtime()).playerManager);
  if (!players) return;
  CharacterSystem* character = players->PlayingCharacter.Get();
  if (!character || !character->IsAlive) {
    // A locked pointer could not reach the team buttons.
    if (auto* input = runtime().GetModule<eng::Input>()) input->SetPointerLocked(false);
  }
  // Repeated every frame because the connector may appear, or be replaced, after this component
  // starts.
  if (PlayerConnector* connector = OwnConnector()) connector->AutoSpawn = false;
}

void DeathMatchMod::OnGUI() {
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  if (!gui || !ChoiceOpen()) return;
  if (!skin.empty()) {
    gui->SetSkin(skin);
  } else if (styleSkin_) {
    gui->SetSkin(styleSkin_);
  }
  // Centres the group: on a screen 1920 wide, left is (1920 - 800) / 2 = 560. Inside it the
  // buttons span 50 to 350 and 450 to 750.
  const float left = (static_cast<float>(gui->ScreenWidth()) - kGroupWidth) / 2.0f;
  const float top = (static_cast<float>(gui->ScreenHeight()) - kGroupHeight) / 2.0f;
  gui->BeginGroup({left, top, kGroupWidth, kGroupHeight});
  const bool chooseA = gui->Button({50.0f, 0.0f, kButtonWidth, kGroupHeight}, TeamA);
  const bool chooseB = gui->Button({450.0f, 0.0f, kButtonWidth, kGroupHeight}, TeamB);
  gui->EndGroup();
  // Acted on after EndGroup, so the group is closed whatever the choice sets off.
  if (chooseA) ChooseTeam(0);
  if (chooseB) ChooseTeam(1);
}

}  // namespace game
