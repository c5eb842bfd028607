#pragma once
// The animation module's entry header: the Animator component that plays a controller on a scene
// object and calls the controller's events as named methods on that object's components
// (SendMessage, so "OnAction" reaches a weapon's component and a missing receiver is no error).
//
//   {"type": "Animator", "Controller": "animators/Weapon.json"}
//   animator->SetTrigger("shoot");            // the shot state plays and its "OnAction" event fires
//   animator->SetBool("Open", true);
//
// The animator steps in LateUpdate, after every component's Update of the frame, so a parameter set
// in any Update is seen in the same frame whatever the order of the components. Parameters that the
// controller lacks (or of another type) are logged once each and otherwise ignored.

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorPlayback.h"
#include "engine/scene/Types.h"

namespace eng {

class Log;

struct AnimatorControllerKind {};
using AnimatorControllerAsset = Asset<AnimatorControllerKind>;

// The device's loaded controllers by data path, each read once; a broken file is logged once.
class AnimatorControllerLibrary {
 public:
  std::shared_ptr<const AnimatorController> Get(const std::string& dataDir, const std::string& path, Log& log);

 private:
  std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> loaded_;
};

class Animator : public Behaviour {
 public:
  VK_COMPONENT(Animator)
  AnimatorControllerAsset Controller;
  float Speed = 1.0f;  // multiplies every state's speed; 0 holds the pose

  static void Describe(auto& t) {
    t.Field("Controller", &Animator::Controller);
    t.Field("Speed", &Animator::Speed);
    t.Method("SetTrigger", &Animator::SetTrigger);
    t.Method("Play", &Animator::PlayState);
  }

  void Awake() override;
  void LateUpdate() override;

  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* controller() const { return playback_.controller().get(); }

  void SetFloat(const std::string& name, float value);
  void SetInteger(const std::string& name, int value);
  void SetBool(const std::string& name, bool value);
  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  float GetFloat(const std::string& name) const { return playback_.GetFloat(name); }
  int GetInteger(const std::string& name) const { return playback_.GetInteger(name); }
  bool GetBool(const std::string& name) const { return playback_.GetBool(name); }

  void Play(const std::string& state, float normalizedTime = 0.0f);
  void PlayState(const std::string& state) { Play(state); }
  void CrossFade(const std::string& state, float duration);

  bool IsInState(const std::string& state) const { return playback_.IsInState(state); }
  bool IsInTransition() const { return playback_.IsInTransition(); }
  std::string CurrentStateName() const;
  float NormalizedTime() const { return playback_.NormalizedTime(); }
  const AnimatorPlayback& playback() const { return playback_; }

 private:
  void Refused(const char* what, const std::string& name);

  AnimatorPlayback playback_;
  std::vector<FiredEvent> fired_;
  std::unordered_set<std::string> warned_;
  bool loaded_ = false;
};

// Registers the Animator for scene data (safe to call more than once).
void RegisterAnimTypes();

}  // namespace eng
