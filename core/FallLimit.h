#pragma once
// A floor under the world: whatever carries it and drops below MinY (off the ground's edge) is put
// back where it started. A player body owned here is placed through its spawn message, so every
// machine sees it come back.
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace game {

class FallLimit : public eng::Behaviour {
 public:
  VK_COMPONENT(FallLimit)
  float MinY = -30.0f;
  void Start() override;
  void Update() override;
  static void Describe(auto& t) { t.Field("MinY", &FallLimit::MinY); }

 private:
  glm::vec3 start_{0.0f};
};

}  // namespace game
