#pragma once
// A path-finding follower tethered to another object: it walks the navigation mesh toward the goal
// it is given and jumps back to its owner whenever it strays DistanceLimit away; it goes when its
// owner does (or shrinks to nothing).
#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace eng {
class NavMeshAgent;
}

namespace game {

class NavAgent : public eng::Behaviour {
 public:
  VK_COMPONENT(NavAgent)

  eng::Ref<eng::GameObject> Owner;
  float DistanceLimit = 1.0f;
  eng::Ref<eng::NavMeshAgent> navMeshAgent;
  bool Show = false;

  bool SetTarget(const glm::vec3& position);

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("Owner", &NavAgent::Owner);
    t.Field("DistanceLimit", &NavAgent::DistanceLimit);
    t.Field("Show", &NavAgent::Show);
  }
};

}  // namespace game
