#pragma once
// An object that walks the navigation mesh: give it a destination and the crowd steers it there,
// around obstacles and other agents. The agent moves its object's position (and turns it to face
// where it goes); move the object by hand, or Warp, to teleport it.

#include <glm/glm.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"

namespace eng {

class Navigation;

class NavMeshAgent : public Behaviour {
 public:
  VK_COMPONENT(NavMeshAgent)
  float Speed = 3.5f;
  float Acceleration = 8.0f;
  float AngularSpeed = 120.0f;    // degrees per second
  float StoppingDistance = 0.0f;  // stops this far from the destination
  float Radius = 0.5f;
  float Height = 2.0f;
  int AvoidancePriority = 50;     // 0 (most important) to 99: higher numbers give way more
  bool UpdateRotation = true;

  ~NavMeshAgent() override;

  // Sets the goal; false when the agent is off the mesh or no mesh point lies near the goal.
  bool SetDestination(const glm::vec3& target);
  glm::vec3 destination() const { return destination_; }
  bool hasPath() const { return hasDestination_; }
  bool isStopped() const { return stopped_; }
  void SetStopped(bool stopped);
  // Drops the destination: the agent slows to a stop and stays.
  void ResetPath();
  float remainingDistance() const;
  glm::vec3 velocity() const;
  bool isOnNavMesh() const;
  bool Warp(const glm::vec3& position);

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(auto& t) {
    t.Field("Speed", &NavMeshAgent::Speed);
    t.Field("Acceleration", &NavMeshAgent::Acceleration);
    t.Field("AngularSpeed", &NavMeshAgent::AngularSpeed);
    t.Field("StoppingDistance", &NavMeshAgent::StoppingDistance);
    t.Field("Radius", &NavMeshAgent::Radius);
    t.Field("Height", &NavMeshAgent::Height);
    t.Field("AvoidancePriority", &NavMeshAgent::AvoidancePriority);
    t.Field("UpdateRotation", &NavMeshAgent::UpdateRotation);
  }

 private:
  friend class Navigation;
  Navigation* nav_ = nullptr;
  int crowdIndex_ = -1;
  glm::vec3 destination_{0.0f};
  bool hasDestination_ = false;
  bool stopped_ = false;
  bool arrived_ = false;
  glm::vec3 written_{0.0f};  // where the crowd last put the object
};

}  // namespace eng
