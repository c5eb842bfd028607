/*
 * Runs one animator over a shared, read-only controller: callers set parameters by name, then call
 * Step, which takes at most one transition, moves the clock and appends the events passed. A
 * parameter's index in the controller is also its index in values_, so the two must stay parallel.
 * Holds only tests a transition; Take commits to it, through Enter or by filling the fade fields,
 * and Advance then moves whichever clocks are running. Play and CrossFade change that state
 * between steps, but their events come out of the next Step.
 */
#include "engine/anim/AnimatorPlayback.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Bounds the work of one step when a long frame meets a short looping clip.
constexpr int kMaxPassesPerStep = 64;

bool IsFlag(AnimatorParameterType t) {
  return t == AnimatorParameterType::Bool || t == AnimatorParameterType::Trigger;
}

}  // namespace

AnimatorPlayback::AnimatorPlayback(std::shared_ptr<const AnimatorController> controller) {
  SetController(std::move(controller));
}

// The old values, fade and state are dropped before the early return, so a null controller leaves
// current_ at -1, which Step takes as nothing to do.
void AnimatorPlayback::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  values_.clear();
  fading_ = false;
  current_ = -1;
  if (!controller_ || controller_->states.empty()) return;
  for (const auto& p : controller_->parameters) values_.push_back(p.defaultValue);
  Enter(std::clamp(controller_->defaultState, 0, static_cast<int>(controller_->states.size()) - 1), 0.0);
}

int AnimatorPlayback::Find(std::string_view name, AnimatorParameterType type) const {
  if (!controller_) return -1;
  const int i = controller_->FindParameter(name);
  if (i < 0) return -1;
  const AnimatorParameterType actual = controller_->parameters[i].type;
  // Bools and triggers read alike; writing one as the other is refused like any other type mix.
  return actual == type ? i : -1;
}

bool AnimatorPlayback::HasParameter(std::string_view name, AnimatorParameterType type) const {
  return Find(name, type) >= 0;
}

bool AnimatorPlayback::SetFloat(std::string_view name, float value) {
  const int i = Find(name, AnimatorParameterType::Float);
  // NaN is refused because it would fail each comparison in Holds except NotEqual, which it would
  // pass.
  if (i < 0 || !std::isfinite(value)) return false;
  values_[i] = value;
  return true;
}

bool AnimatorPlayback::SetInteger(std::string_view name, int value) {
  const int i = Find(name, AnimatorParameterType::Int);
  if (i < 0) return false;
  values_[i] = static_cast<float>(value);
  return true;
}

bool AnimatorPlayback::SetBool(std::string_view name, bool value) {
  const int i = Find(name, AnimatorParameterType::Bool);
  if (i < 0) return false;
  values_[i] = value ? 1.0f : 0.0f;
  return true;
}

// The flag stays up until Take consumes it or ResetTrigger clears it, so a trigger set during a
// cross-fade waits for the fade to end.
bool AnimatorPlayback::SetTrigger(std::string_view name) {
  const int i = Find(name, AnimatorParameterType::Trigger);
  if (i < 0) return false;
  values_[i] = 1.0f;
  return true;
}

bool AnimatorPlayback::ResetTrigger(std::string_view name) {
  const int i = Find(name, AnimatorParameterType::Trigger);
  if (i < 0) return false;
  values_[i] = 0.0f;
  return true;
}

float AnimatorPlayback::GetFloat(std::string_view name) const {
  const int i = Find(name, AnimatorParameterType::Float);
  return i < 0 ? 0.0f : values_[i];
}

int AnimatorPlayback::GetInteger(std::string_view name) const {
  const int i = Find(name, AnimatorParameterType::Int);
  return i < 0 ? 0 : static_cast<int>(values_[i]);
}

bool AnimatorPlayback::GetBool(std::string_view name) const {
  if (!controller_) return false;
  const int i = controller_->FindParameter(name);
  return i >= 0 && IsFlag(controller_->parameters[i].type) && values_[i] != 0.0f;
}

bool AnimatorPlayback::Play(std::string_view state, float normalizedTime) {
  if (!controller_) return false;
  const int s = controller_->FindState(state);
  if (s < 0 || !std::isfinite(normalizedTime)) return false;
  fading_ = false;
  // Passes become seconds here: 0.5 of a 1.5 s clip starts at 0.75 s. Events before that point are
  // skipped, while one exactly on it fires in the next step.
  Enter(s, std::max(0.0f, normalizedTime) * controller_->states[s].length);
  return true;
}

bool AnimatorPlayback::CrossFade(std::string_view state, float duration) {
  if (!controller_) return false;
  const int s = controller_->FindState(state);
  if (s < 0 || !std::isfinite(duration)) return false;
  // A temporary transition without conditions reuses Take and consumes no triggers. A zero or
  // negative duration switches at once.
  AnimatorTransition t;
  t.to = s;
  t.duration = std::max(0.0f, duration);
  Take(t);
  return true;
}

bool AnimatorPlayback::IsInState(std::string_view state) const {
  const AnimatorState* s = CurrentStateInfo();
  return s && s->name == state;
}

const AnimatorState* AnimatorPlayback::CurrentStateInfo() const {
  return controller_ && current_ >= 0 ? &controller_->states[current_] : nullptr;
}

float AnimatorPlayback::NormalizedTime() const {
  const AnimatorState* s = CurrentStateInfo();
  return s ? static_cast<float>(elapsed_ / s->length) : 0.0f;
}

bool AnimatorPlayback::Holds(const AnimatorTransition& t) const {
  // NormalizedTime keeps growing across loops, so an exit time of 1 on a looping state holds from
  // the end of its first pass onwards, not just at each wrap.
  if (t.hasExitTime && NormalizedTime() < t.exitTime) return false;
  for (const TransitionCondition& c : t.conditions) {
    const float v = values_[c.parameter];
    bool ok = false;
    switch (c.mode) {
      case ConditionMode::If: ok = v != 0.0f; break;
      case ConditionMode::IfNot: ok = v == 0.0f; break;
      case ConditionMode::Greater: ok = v > c.threshold; break;
      case ConditionMode::Less: ok = v < c.threshold; break;
      case ConditionMode::Equals: ok = v == c.threshold; break;
      case ConditionMode::NotEqual: ok = v != c.threshold; break;
    }
    if (!ok) return false;
  }
  return true;
}

// Lowers the tested triggers first, so one trigger causes one transition. With a duration,
// current_ stays on the source until Step ends the fade, and IsInState reports the source until
// then.
void AnimatorPlayback::Take(const AnimatorTransition& t) {
  for (const TransitionCondition& c : t.conditions) {
    if (controller_->parameters[c.parameter].type == AnimatorParameterType::Trigger) values_[c.parameter] = 0.0f;
  }
  const double start = static_cast<double>(t.offset) * controller_->states[t.to].length;
  if (t.duration <= 0.0f) {
    fading_ = false;
    Enter(t.to, start);
    return;
  }
  fading_ = true;
  next_ = t.to;
  nextElapsed_ = start;
  nextEntering_ = true;
  fadeDuration_ = t.duration;
  fadeElapsed_ = 0.0;
}

void AnimatorPlayback::Enter(int state, double time) {
  current_ = state;
  elapsed_ = time;
  entering_ = true;
}

// Moves one clock and reports events in the span (before, after]. Leaving out the start keeps an
// event on a step boundary from firing twice; `entering` lets it in once, for a state just
// entered. The clock is passed by reference so that both sides of a fade share this code.
void AnimatorPlayback::Advance(int state, double& elapsed, bool& entering, float dt,
                               std::vector<FiredEvent>* fired) {
  const AnimatorState& s = controller_->states[state];
  const double before = elapsed;
  double after = before + static_cast<double>(dt) * s.speed;
  if (s.loop) after = std::min(after, before + kMaxPassesPerStep * static_cast<double>(s.length));
  elapsed = after;
  if (s.events.empty() || !fired) {
    entering = false;
    return;
  }
  const double len = s.length;
  // Clamped so a state left playing for days cannot overflow the pass count.
  const int firstPass = static_cast<int>(std::min(std::floor(before / len), 1e9));
  // A one-shot state has pass 0 alone: once firstPass is 1 or more, the range below is empty and
  // nothing fires again.
  const int lastPass = s.loop ? static_cast<int>(std::min(std::floor(after / len), 1e9)) : std::min(firstPass, 0);
  for (int pass = std::max(firstPass, 0); pass <= lastPass; ++pass) {
    for (const AnimationEvent& e : s.events) {
      const double at = pass * len + e.time;
      const bool reached = at > before || (entering && at == before);
      // The pointer refers into the controller's own event list, so it is valid only while that
      // controller lives.
      if (reached && at <= after) fired->push_back({&e, state});
    }
  }
  entering = false;
}

void AnimatorPlayback::Step(float dt, std::vector<FiredEvent>& fired) {
  if (!controller_ || current_ < 0) return;
  // Written as a negated test so that NaN, which fails every comparison, also becomes 0.
  if (!(dt >= 0.0f)) dt = 0.0f;

  // Transitions are tested before time moves, so a state reaching its exit time in this step is
  // left in the next one. A new state still gets this step's full dt.
  if (!fading_) {
    const AnimatorTransition* chosen = nullptr;
    for (const AnimatorTransition& t : controller_->transitions) {
      if (t.from == current_ && Holds(t)) {
        chosen = &t;
        break;
      }
    }
    if (!chosen) {
      for (const AnimatorTransition& t : controller_->transitions) {
        if (t.from == AnimatorTransition::kAnyState && (t.to != current_ || t.canTransitionToSelf) && Holds(t)) {
          chosen = &t;
          break;
        }
      }
    }
    if (chosen) Take(*chosen);
  }

  if (fading_) {
    bool silent = false;
    Advance(current_, elapsed_, silent, dt, nullptr);
    Advance(next_, nextElapsed_, nextEntering_, dt, &fired);
    fadeElapsed_ += dt;
    if (fadeElapsed_ >= fadeDuration_) {
      fading_ = false;
      current_ = next_;
      elapsed_ = nextElapsed_;
      // The destination's entry events went out during the fade. Raising the flag here would
      // repeat an event lying exactly at elapsed_.
      entering_ = false;
    }
  } else {
    Advance(current_, elapsed_, entering_, dt, &fired);
  }
}

}  // namespace eng
