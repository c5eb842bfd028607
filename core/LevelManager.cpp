/*
 * Polls the network each frame and switches the preloader object to match its loading state,
 * touching it only on a change.
 */
#include "core/LevelManager.h"

#include "core/Quarnel.h"
#include "network/GameNetwork.h"

namespace game {

void LevelManager::Update() {
  if (!Preloader) return;
  GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
  const bool connecting = network && network->IsLoadingGame();
  if (Preloader->activeSelf() != connecting) Preloader->SetActive(connecting);
}

}  // namespace game
