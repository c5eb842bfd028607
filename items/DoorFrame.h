#pragma once
// A door, open or closed for everyone: the host toggles it for whoever presents its key (no more
// than once per Cooldown), and every machine turns its leaf and tells its animator.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace game {

class CharacterSystem;

class DoorFrame : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(DoorFrame)
  eng::Ref<eng::Animator> animator;
  eng::net::SyncVar<bool> IsOpen{false};
  double timeTemp = -1e9;
  float Cooldown = 0.5f;
  std::string DoorKey;
  // The engine's animator plays no motion of its own: the leaf turns about its hinge (y) by OpenAngle.
  eng::Ref<eng::GameObject> Leaf;
  float OpenAngle = 90.0f;

  void Access(eng::Ref<eng::GameObject> character) { AccessDoor(DoorKey); }
  void AccessDoor(const std::string& key);
  void OnDoorOpen(bool open);

  void Awake() override;
  void OnStartClient() override { OnDoorOpen(IsOpen.Get()); }

  static void Describe(auto& t) {
    t.Field("animator", &DoorFrame::animator);
    t.Field("Cooldown", &DoorFrame::Cooldown);
    t.Field("DoorKey", &DoorFrame::DoorKey);
    t.Field("Leaf", &DoorFrame::Leaf);
    t.Field("OpenAngle", &DoorFrame::OpenAngle);
    eng::net::Sync(t, "IsOpen", &DoorFrame::IsOpen, 1u, &DoorFrame::OnDoorOpen);
    t.Method("Access", &DoorFrame::Access);
  }

 private:
  void ShowDoor(bool open);
  void ShowLeaf(bool open);
};

}  // namespace game
