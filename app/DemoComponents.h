#pragma once
// Small components for the demo scene the executable opens before the game's own scenes exist.
#include "engine/runtime/Runtime.h"

namespace app {

// Turns its object around the up axis at `DegreesPerSecond`.
class Spin : public eng::Behaviour {
 public:
  VK_COMPONENT(Spin)
  float DegreesPerSecond = 45.0f;
  void Update() override;
  static void Describe(auto& t) { t.Field("DegreesPerSecond", &Spin::DegreesPerSecond); }
};

// Counts the frames it has seen into the store under `Key`, so a run leaves a trace behind.
class FrameCounter : public eng::Behaviour {
 public:
  VK_COMPONENT(FrameCounter)
  std::string Key = "demo_frames";
  void Start() override;
  void Update() override;
  static void Describe(auto& t) { t.Field("Key", &FrameCounter::Key); }
};

// A walking eye for looking round the demo: WASD to walk, the mouse to look while the pointer is
// locked (a click locks it, Escape frees it), Shift to run. It keeps to the ground through the
// physics walker when the object has one.
class DemoWalker : public eng::Behaviour {
 public:
  VK_COMPONENT(DemoWalker)
  float WalkSpeed = 4.0f;
  float RunSpeed = 9.0f;
  float LookDegreesPerUnit = 2.0f;
  void Update() override;
  static void Describe(auto& t) {
    t.Field("WalkSpeed", &DemoWalker::WalkSpeed);
    t.Field("RunSpeed", &DemoWalker::RunSpeed);
    t.Field("LookDegreesPerUnit", &DemoWalker::LookDegreesPerUnit);
  }

 private:
  float yaw_ = 0.0f;
  float pitch_ = 0.0f;
  bool started_ = false;
};

// The line of help along the top of the demo's screen.
class DemoHint : public eng::Behaviour {
 public:
  VK_COMPONENT(DemoHint)
  std::string Text;
  void OnGUI() override;
  static void Describe(auto& t) { t.Field("Text", &DemoHint::Text); }
};

void RegisterDemoComponents();

}  // namespace app
