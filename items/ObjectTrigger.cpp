/*
 * Keeps hold of the character that used the object and, on each Update, calls OnStay while it is
 * within DistanceLimit or OnExit once it is not. The label is separate: OnGUI draws it while
 * ShowInfo is set, and since FixedUpdate and OnExit clear that flag, GetInfo has to keep being
 * called for the label to stay.
 */
#include "items/ObjectTrigger.h"

#include "characters/CharacterSystem.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Gui.h"
#include "items/DoorFrame.h"

namespace game {

void ObjectTrigger::Pickup(eng::Ref<eng::GameObject> character) {
  characterTemp = character ? character->GetComponent<CharacterSystem>() : nullptr;
}

void ObjectTrigger::OnExit() {
  characterTemp = nullptr;
  ShowInfo = false;
}

void ObjectTrigger::Update() {
  CharacterSystem* user = characterTemp.Get();
  if (!user) return;
  if (glm::length(transform().position() - (user->transform().position() + Offset)) > DistanceLimit) {
    OnExit();
  } else {
    OnStay();
  }
}

void ObjectTrigger::OnGUI() {
  if (!ShowInfo) return;
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  eng::Camera* camera = eng::Camera::Main(runtime());
  if (!gui || !camera) return;
  const glm::vec3 p = camera->WorldToScreenPoint(transform().position() + Offset);
  if (p.z <= 0.0f) return;  // behind the camera
  eng::ui::GuiStyle style = gui->Skin().label;
  style.alignment = eng::ui::TextAnchor::MiddleCenter;
  // The screen point counts y from the bottom and the GUI from the top: on a screen 1080 high, p.y
  // = 300 is drawn at 780.
  gui->Label({p.x, static_cast<float>(gui->ScreenHeight()) - p.y, 200, 60}, ActiveText, style);
}

void DoorOpener::Pickup(eng::Ref<eng::GameObject> character) {
  if (DoorFrame* door = Door.Get()) door->AccessDoor(door->DoorKey);
  ObjectTrigger::Pickup(character);
}

}  // namespace game
