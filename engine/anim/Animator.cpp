/*
 * Connects the animation playback to a scene object: it finds the controller, steps the playback
 * once per LateUpdate and sends the events that fired to the object's components. The controller
 * comes either from the shared library, through Awake, or straight from SetController, and loaded_
 * records that one of them has decided. Parameter and state calls are passed to the playback,
 * which reports by its return value whether it took them; a refusal ends in a single warning.
 */
#include "engine/anim/Animator.h"

#include <filesystem>

#include "engine/runtime/Runtime.h"

namespace eng {

std::shared_ptr<const AnimatorController> AnimatorControllerLibrary::Get(const std::string& dataDir,
                                                                         const std::string& path, Log& log) {
  auto it = loaded_.find(path);
  if (it != loaded_.end()) return it->second;
  std::string error;
  auto controller = AnimatorController::Load((std::filesystem::path(dataDir) / path).string(), &error);
  if (!controller) log.Error(error);
  loaded_.emplace(path, controller);  // a failure is remembered too, so it is reported once
  return controller;
}

void Animator::Awake() {
  // loaded_ is also set by SetController, so a controller handed over before Awake is not replaced
  // by the one named in the Controller field.
  if (loaded_ || Controller.empty()) return;
  loaded_ = true;
  auto controller = runtime().State<AnimatorControllerLibrary>().Get(runtime().dataDir(), Controller.path,
                                                                      runtime().log());
  if (controller) playback_.SetController(std::move(controller));
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  loaded_ = true;
  playback_.SetController(std::move(controller));
}

void Animator::LateUpdate() {
  if (!playback_.controller()) return;
  float speed = Speed;
  if (!(speed >= 0.0f)) speed = 0.0f;  // NaN or negative: hold the pose rather than run backwards
  fired_.clear();
  // Speed scales the time passed in: a 0.1 second frame at Speed 0.5 steps 0.05, and at Speed -2
  // it steps 0.
  playback_.Step(runtime().time().deltaTime * speed, fired_);
  if (fired_.empty()) return;

  // Handlers may change the controller or destroy this object; keep what the events point into.
  const auto keep = playback_.controller();
  // A local copy, because fired_ is a member and goes away with the component if a handler
  // destroys it.
  const std::vector<FiredEvent> events = fired_;
  Ref<Animator> self(this);
  GameObject& target = gameObject();
  Ref<GameObject> targetRef(&target);
  for (const FiredEvent& f : events) {
    // Checked before every send, since the previous handler may have destroyed the object or just
    // this component; the remaining events are then dropped.
    if (!targetRef || !self) return;
    target.SendMessage(f.event->function, f.event->argument);
  }
}

void Animator::Refused(const char* what, const std::string& name) {
  // The set is keyed by name alone, so a name refused every frame logs one line, and a name
  // already refused as a bool stays silent when it is refused as a trigger.
  if (!warned_.insert(name).second) return;
  std::string controllerName = controller() ? controller()->name : "no controller";
  runtime().log().Warning(std::string("animator on \"") + gameObject().name + "\" (" + controllerName + "): no " +
                          what + " \"" + name + "\"");
}

void Animator::SetFloat(const std::string& name, float value) {
  if (!playback_.SetFloat(name, value)) Refused("float parameter", name);
}

void Animator::SetInteger(const std::string& name, int value) {
  if (!playback_.SetInteger(name, value)) Refused("int parameter", name);
}

void Animator::SetBool(const std::string& name, bool value) {
  if (!playback_.SetBool(name, value)) Refused("bool parameter", name);
}

void Animator::SetTrigger(const std::string& name) {
  if (!playback_.SetTrigger(name)) Refused("trigger parameter", name);
}

void Animator::ResetTrigger(const std::string& name) {
  if (!playback_.ResetTrigger(name)) Refused("trigger parameter", name);
}

void Animator::Play(const std::string& state, float normalizedTime) {
  if (!playback_.Play(state, normalizedTime)) Refused("state", state);
}

void Animator::CrossFade(const std::string& state, float duration) {
  if (!playback_.CrossFade(state, duration)) Refused("state", state);
}

void RegisterAnimTypes() { RegisterType<Animator>(); }

std::string Animator::CurrentStateName() const {
  // No current state gives an empty name, so callers need no null check.
  const AnimatorState* s = playback_.CurrentStateInfo();
  return s ? s->name : std::string();
}

}  // namespace eng
