/*
 * Keeps an agent's goal and stop state and passes changes to the device's Navigation, which does
 * the path work. Without one, requests fail and queries return plain fallbacks. Stopping keeps the
 * goal, so that resuming can request it again, while ResetPath forgets it.
 */
#include "engine/physics/NavMeshAgent.h"

#include <cmath>
#include <limits>

#include "engine/physics/Navigation.h"
#include "engine/runtime/Runtime.h"

namespace eng {

NavMeshAgent::~NavMeshAgent() {
  if (nav_) nav_->Remove(*this);
}

void NavMeshAgent::OnEnable() {
  Navigation* n = runtime().GetModule<Navigation>();
  if (!n) {
    runtime().log().Warning("navigation: \"" + gameObject().name + "\" has an agent but the device has no Navigation");
    return;
  }
  n->Add(*this);
}

void NavMeshAgent::OnDisable() {
  if (nav_) nav_->Remove(*this);
}

bool NavMeshAgent::SetDestination(const glm::vec3& target) {
  if (!std::isfinite(target.x) || !std::isfinite(target.y) || !std::isfinite(target.z)) {
    runtime().log().Warning("navigation: destination of \"" + gameObject().name + "\" refused: not a finite number");
    return false;
  }
  if (!nav_) return false;
  // AI decides several times a second and mostly names the goal it already has: a new request
  // would search the mesh and plan the same way again.
  if (target == destination_ && nav_->HoldsRequest(*this)) return true;
  // RequestDestination is given only the agent, so the new goal must be stored before the call. If
  // it is refused, both fields go back and the agent still reports the goal it had.
  const glm::vec3 previous = destination_;
  const bool had = hasDestination_;
  destination_ = target;
  if (!nav_->RequestDestination(*this)) {
    destination_ = previous;
    hasDestination_ = had;
    return false;
  }
  hasDestination_ = true;
  return true;
}

void NavMeshAgent::SetStopped(bool stopped) {
  if (stopped_ == stopped) return;
  stopped_ = stopped;
  if (!nav_) return;
  if (stopped_) {
    nav_->StopAgent(*this);
  } else if (hasDestination_) {
    nav_->RequestDestination(*this);
  }
}

void NavMeshAgent::ResetPath() {
  hasDestination_ = false;
  arrived_ = false;
  if (nav_) nav_->StopAgent(*this);
}

float NavMeshAgent::remainingDistance() const {
  if (!hasDestination_) return 0.0f;
  // No goal means 0 left, but a goal without a Navigation is infinitely far, so a test such as
  // "less than 0.5 left" does not mistake it for an arrival.
  return nav_ ? nav_->RemainingDistance(*this) : std::numeric_limits<float>::infinity();
}

glm::vec3 NavMeshAgent::velocity() const { return nav_ ? nav_->AgentVelocity(*this) : glm::vec3(0.0f); }

bool NavMeshAgent::isOnNavMesh() const { return nav_ && nav_->AgentOnMesh(*this); }

bool NavMeshAgent::Warp(const glm::vec3& position) { return nav_ && nav_->Warp(*this, position); }

}  // namespace eng
