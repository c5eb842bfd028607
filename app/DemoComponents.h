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
