#include "app/DemoComponents.h"

#include "engine/store/KeyValueStore.h"

namespace app {

void Spin::Update() { transform().Rotate({0.0f, DegreesPerSecond * runtime().time().deltaTime, 0.0f}); }

void FrameCounter::Start() {
  runtime().log().Info("demo: " + std::to_string(runtime().store().GetInt(Key, 0)) + " frames seen before");
}

void FrameCounter::Update() { runtime().store().SetInt(Key, runtime().store().GetInt(Key, 0) + 1); }

void RegisterDemoComponents() {
  eng::RegisterType<Spin>();
  eng::RegisterType<FrameCounter>();
}

}  // namespace app
