#pragma once
// The advertising identifiers of this device's build: set from the player's settings, they take the
// place of the identifiers a scene gives its ad components.
#include <string>

#include "engine/runtime/Runtime.h"

namespace game {

struct AdSettings {
  std::string appId;
  std::string interstitialUnit;         // the plain interstitial
  std::string loadingInterstitialUnit;  // the one shown while a world loads and at death
  std::string rewardedUnit;
};

inline AdSettings& DeviceAdSettings(eng::Runtime& rt) { return rt.State<AdSettings>(); }

// The setting when there is one, otherwise what the scene says.
inline const std::string& AdId(const std::string& setting, const std::string& sceneValue) {
  return setting.empty() ? sceneValue : setting;
}

}  // namespace game
