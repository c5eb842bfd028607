/*
 * Opens a named panel for the character playing on this device and watches it until it closes.
 * PickupLocal opens it through SetPanel; Update then closes it when that character is gone, dead
 * or too far away. open_ marks the bench that asked for the panel, so benches without it leave the
 * panel alone.
 */
#include "items/Workbench.h"

#include <glm/geometric.hpp>

#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "items/PlayerHUDCanvas.h"
#include "network/PlayerManager.h"
#include "network/PlayerSeams.h"

namespace game {
namespace {

CharacterSystem* PlayingCharacter(eng::Runtime& rt) {
  PlayerManager* players = FindAndKeep(rt, Quarnel(rt).playerManager);
  return players ? players->PlayingCharacter.Get() : nullptr;
}

PanelSwitch* PanelsWith(eng::Runtime& rt, const std::string& name) {
  for (PanelSwitch* panels : rt.FindObjectsOfType<PanelSwitch>(true)) {
    if (panels->HasPanel(name)) return panels;
  }
  return nullptr;
}

}  // namespace

void Workbench::PickupLocal(eng::Ref<eng::GameObject> who) {
  CharacterSystem* body = PlayingCharacter(runtime());
  // Only this device's own living player opens its screen.
  if (!body || !body->IsAlive || who.Get() != &body->gameObject()) return;
  SetPanel(true);
}

void Workbench::GetInfo() {
  if (PlayerHUDCanvas* hud = FindAndKeep(runtime(), Quarnel(runtime()).Hud)) hud->ShowInfo(ActiveText, transform().position());
}

void Workbench::Update() {
  if (!open_) return;
  PanelSwitch* panels = PanelsWith(runtime(), Panel);
  if (!panels || !panels->IsPanelOpen(Panel)) {
    // Only the flag is cleared, since there is no open panel left to close.
    open_ = false;  // closed by its own button
    return;
  }
  CharacterSystem* body = PlayingCharacter(runtime());
  if (!body || !body->IsAlive || glm::length(body->transform().position() - transform().position()) > DistanceLimit) {
    SetPanel(false);
  }
}

void Workbench::SetPanel(bool open) {
  PanelSwitch* panels = PanelsWith(runtime(), Panel);
  if (!panels) return;
  // Set before the early return, so a panel that was already open is still watched by this bench.
  // When no PanelSwitch has the panel, the flag keeps its old value.
  open_ = open;
  if (open == panels->IsPanelOpen(Panel)) return;
  if (open) {
    panels->OpenPanel(Panel);
  } else {
    panels->ClosePanel(Panel);
  }
}

}  // namespace game
