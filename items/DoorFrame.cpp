#include "items/DoorFrame.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace game {

void DoorFrame::Awake() {
  if (!animator) animator = gameObject().GetComponent<eng::Animator>();
  ShowLeaf(IsOpen.Get());
}

void DoorFrame::AccessDoor(const std::string& key) {
  // The key is compared as it stands: a door with the empty key opens for everyone.
  if (key != DoorKey) return;
  const double now = runtime().time().time;
  if (now - timeTemp <= Cooldown) return;
  IsOpen = !IsOpen.Get();
  timeTemp = now;
  // A device that runs no game over the network runs no change hook: the door follows here as well.
  ShowDoor(IsOpen.Get());
}

void DoorFrame::OnDoorOpen(bool open) {
  IsOpen = open;
  ShowDoor(open);
}

void DoorFrame::ShowDoor(bool open) {
  if (animator) animator->SetBool("IsOpen", open);
  ShowLeaf(open);
}

void DoorFrame::ShowLeaf(bool open) {
  if (eng::GameObject* leaf = Leaf.Get()) {
    leaf->transform().SetLocalRotation(glm::angleAxis(glm::radians(open ? OpenAngle : 0.0f), glm::vec3(0, 1, 0)));
  }
}

}  // namespace game
