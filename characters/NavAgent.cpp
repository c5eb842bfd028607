/*
 * Keeps a path-finding object near its Owner: SetTarget passes goals to the agent found in Start,
 * and Update checks the tether every frame.
 */
#include "characters/NavAgent.h"

#include <glm/geometric.hpp>

#include "engine/physics/NavMeshAgent.h"
#include "engine/render/MeshRenderer.h"
#include "engine/runtime/Runtime.h"

namespace game {

void NavAgent::Start() {
  navMeshAgent = gameObject().GetComponent<eng::NavMeshAgent>();
  if (eng::NavMeshAgent* agent = navMeshAgent.Get()) agent->AvoidancePriority = runtime().random().Range(0, 100);
  if (auto* renderer = gameObject().GetComponent<eng::MeshRenderer>()) renderer->SetEnabled(Show);
}

bool NavAgent::SetTarget(const glm::vec3& position) {
  eng::NavMeshAgent* agent = navMeshAgent.Get();
  // False before Start has found an agent, or when the agent refuses the goal.
  return agent && agent->SetDestination(position);
}

void NavAgent::Update() {
  eng::GameObject* owner = Owner.Get();
  if (!owner || glm::length(owner->transform().lossyScale()) < 1e-4f) {
    runtime().Destroy(&gameObject());
    // Needed because the owner may be null here and is read next.
    return;
  }
  const glm::vec3 at = owner->transform().position();
  // A distance exactly at the limit already triggers the jump.
  if (glm::distance(transform().position(), at) < DistanceLimit) return;
  if (eng::NavMeshAgent* agent = navMeshAgent.Get(); agent && agent->isOnNavMesh()) {
    agent->Warp(at);
  } else {
    transform().SetPosition(at);
  }
}

}  // namespace game
