#pragma once
// The AI controller that steers its body with a navigation-mesh agent: the host decides at most
// AIUpdateRate times a second where the agent goes, the crowd walks it there, and the body's
// synchronisation shows the walk to the clients.
#include "characters/AICharacterController.h"

namespace eng {
class NavMeshAgent;
}

namespace game {

class AICharacterControllerNav : public AICharacterController {
 public:
  VK_COMPONENT(AICharacterControllerNav)
  // The agent stops this far from a target whose object is switched off (a seated player).
  static constexpr float kInactiveTargetStop = 10.0f;

  float AIUpdateRate = 8.0f;
  float SyncDistance = 10.0f;
  eng::Ref<eng::NavMeshAgent> navAgent;
  double timeTmp = 0.0;

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    AICharacterController::Describe(t);
    t.Field("AIUpdateRate", &AICharacterControllerNav::AIUpdateRate);
    t.Field("SyncDistance", &AICharacterControllerNav::SyncDistance);
  }

 private:
  void Decide();
};

}  // namespace game
