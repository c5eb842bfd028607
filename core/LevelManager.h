#pragma once
// The world list: the playable world scenes, and the busy indicator shown while a game connects.
#include <vector>

#include "core/LevelPreset.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Types.h"

namespace game {

class LevelManager : public eng::Behaviour {
 public:
  VK_COMPONENT(LevelManager)

  std::vector<LevelPreset> LevelPresets;
  eng::Ref<eng::GameObject> Preloader;

  // Shows the preloader exactly while the network layer runs and this device's client has not yet
  // finished loading the game's scene.
  void Update() override;

  static void Describe(auto& t) {
    t.Field("LevelPresets", &LevelManager::LevelPresets);
    t.Field("Preloader", &LevelManager::Preloader);
  }
};

}  // namespace game
