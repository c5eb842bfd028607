#include "app/DemoComponents.h"

#include "engine/scene/GameObject.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/Gui.h"

namespace app {

void Spin::Update() { transform().Rotate({0.0f, DegreesPerSecond * runtime().time().deltaTime, 0.0f}); }

void FrameCounter::Start() {
  runtime().log().Info("demo: " + std::to_string(runtime().store().GetInt(Key, 0)) + " frames seen before");
}

void FrameCounter::Update() { runtime().store().SetInt(Key, runtime().store().GetInt(Key, 0) + 1); }

void DemoHint::OnGUI() {
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  if (!gui) return;
  gui->Label({16, 12, static_cast<float>(gui->ScreenWidth()) - 32, 28}, Text);
}

void RegisterDemoComponents() {
  eng::RegisterType<DemoHint>();
  eng::RegisterType<Spin>();
  eng::RegisterType<FrameCounter>();
}

}  // namespace app
