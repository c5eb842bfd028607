#pragma once
// Interactive scene objects. An ObjectTrigger answers the crosshair ("GetInfo": a label over it) and
// the interaction ray ("Pickup": remembers who uses it until they walk away); a DoorOpener passes the
// interaction on to its door.
#include <string>

#include <glm/vec3.hpp>

#include "engine/runtime/Runtime.h"
#include "items/DoorFrame.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace game {

class CharacterSystem;

class ObjectTrigger : public eng::Behaviour {
 public:
  VK_COMPONENT(ObjectTrigger)
  std::string ActiveText = "Interactive";
  bool ShowInfo = false;
  float DistanceLimit = 2.0f;
  glm::vec3 Offset{0.0f};
  eng::Ref<CharacterSystem> characterTemp;

  virtual void OnStay() {}
  virtual void OnExit();
  virtual void GetInfo() { ShowInfo = true; }
  virtual void Pickup(eng::Ref<eng::GameObject> character);

  void Update() override;
  void FixedUpdate() override { ShowInfo = false; }
  void OnGUI() override;

  static void Describe(auto& t) {
    t.Field("ActiveText", &ObjectTrigger::ActiveText);
    t.Field("DistanceLimit", &ObjectTrigger::DistanceLimit);
    t.Field("Offset", &ObjectTrigger::Offset);
    t.Method("GetInfo", &ObjectTrigger::GetInfo);
    t.Method("Pickup", &ObjectTrigger::Pickup);
  }
};

class DoorOpener : public ObjectTrigger {
 public:
  VK_COMPONENT(DoorOpener)
  eng::Ref<DoorFrame> Door;

  void Pickup(eng::Ref<eng::GameObject> character) override;

  static void Describe(auto& t) {
    ObjectTrigger::Describe(t);
    t.Field("Door", &DoorOpener::Door);
  }
};

}  // namespace game
