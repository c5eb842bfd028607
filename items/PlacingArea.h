#pragma once
// A surface where things may be placed. A placing tool places only on an area whose keys match its
// own; a snapping area gives what is placed on it its own position and rotation.
#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"

namespace game {

class PlacingArea : public eng::Behaviour {
 public:
  VK_COMPONENT(PlacingArea)
  bool Snap = false;
  std::vector<std::string> KeyPair{std::string()};

  // True when both key lists are empty, or when some key of this area is one of `keys`.
  bool KeyPairChecker(const std::vector<std::string>& keys) const {
    if (KeyPair.empty() && keys.empty()) return true;
    for (const std::string& mine : KeyPair) {
      for (const std::string& theirs : keys) {
        if (mine == theirs) return true;
      }
    }
    return false;
  }

  void Start() override {
    if (KeyPair.empty()) KeyPair.emplace_back();
  }

  static void Describe(auto& t) {
    t.Field("Snap", &PlacingArea::Snap);
    t.Field("KeyPair", &PlacingArea::KeyPair);
  }
};

}  // namespace game
