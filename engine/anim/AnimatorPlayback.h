#pragma once
// One animator's running state over a shared controller: the parameter values, the state playing,
// its time and any cross-fade. Plain data and arithmetic, no scene: the Animator component wraps it
// and delivers the events; benchmarks and tools can drive it alone.
//
// A step (Step(dt)):
//   1. unless a cross-fade is running, the first transition whose conditions hold (the playing
//      state's own first, then those from any state, each in declaration order) is taken; the
//      triggers it tested are consumed;
//   2. the playing state (the destination, during a cross-fade) advances by dt × its speed; every
//      event whose time is passed fires, in time order, once per pass of a looping clip. Events at
//      the very time a state is entered fire in the step that enters it;
//   3. a cross-fade that has run its duration ends in its destination.
// The source of a cross-fade is silent: its events do not fire once the fade begins.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"

namespace eng {

struct FiredEvent {
  const AnimationEvent* event;
  int state;
};

class AnimatorPlayback {
 public:
  AnimatorPlayback() = default;
  explicit AnimatorPlayback(std::shared_ptr<const AnimatorController> controller);
  // Resets every parameter to its default and enters the default state.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

  // Parameters by name; false when there is no such parameter or it is of another type.
  bool SetFloat(std::string_view name, float value);
  bool SetInteger(std::string_view name, int value);
  bool SetBool(std::string_view name, bool value);
  bool SetTrigger(std::string_view name);
  bool ResetTrigger(std::string_view name);
  float GetFloat(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  bool GetBool(std::string_view name) const;  // bools and triggers
  bool HasParameter(std::string_view name, AnimatorParameterType type) const;

  // Jumps to a state at once (no fade), `normalizedTime` passes in; false for an unknown state.
  bool Play(std::string_view state, float normalizedTime = 0.0f);
  // Fades to a state over `duration` seconds.
  bool CrossFade(std::string_view state, float duration);

  // Appends the events passed to `fired`.
  void Step(float dt, std::vector<FiredEvent>& fired);

  int currentState() const { return current_; }
  int nextState() const { return fading_ ? next_ : -1; }
  bool IsInTransition() const { return fading_; }
  bool IsInState(std::string_view state) const;
  const AnimatorState* CurrentStateInfo() const;
  // Passes of the playing state so far (0.5 = half-way through its first pass).
  float NormalizedTime() const;
  double StateTime() const { return elapsed_; }

 private:
  int Find(std::string_view name, AnimatorParameterType type) const;
  bool Holds(const AnimatorTransition& t) const;
  void Take(const AnimatorTransition& t);
  void Enter(int state, double time);
  void Advance(int state, double& elapsed, bool& entering, float dt, std::vector<FiredEvent>* fired);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<float> values_;  // one per parameter; bools and triggers are 0 or 1
  int current_ = -1;
  double elapsed_ = 0.0;       // seconds into the current state, growing across loops
  bool entering_ = false;      // the current state's entry events are still due
  bool fading_ = false;
  int next_ = -1;
  double nextElapsed_ = 0.0;
  bool nextEntering_ = false;
  float fadeDuration_ = 0.0f;
  double fadeElapsed_ = 0.0;
};

}  // namespace eng
