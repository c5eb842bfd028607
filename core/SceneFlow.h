#pragma once
// The hops between scenes before the menu: the start scene's wait (ADinicio), a scene that only
// passes on to another (NextScene), and the five-second progress bar of the start screen (Carregar).
#include <string>

#include "engine/runtime/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace eng::ui {
class Image;
}

namespace game {

// Once before its first frame: 5 s, then 3 s more, then the scene with build index 1.
class ADinicio : public eng::Behaviour {
 public:
  VK_COMPONENT(ADinicio)
  static constexpr float kFirstWait = 5.0f;
  static constexpr float kSecondWait = 3.0f;
  void Start() override;
  static void Describe(auto&) {}

 private:
  eng::Routine Cena();
  eng::Routine Cena2();
};

// Loads SceneName once before its first frame.
class NextScene : public eng::Behaviour {
 public:
  VK_COMPONENT(NextScene)
  std::string SceneName = "mainmenu";
  void Start() override;
  static void Describe(auto& t) { t.Field("SceneName", &NextScene::SceneName); }
};

// Fills over 5 s; when full, shows Goldpremioobj and hides its own object.
class Carregar : public eng::Behaviour {
 public:
  VK_COMPONENT(Carregar)
  static constexpr float kFillSeconds = 5.0f;
  eng::Ref<eng::ui::Image> Fill;
  eng::Ref<eng::GameObject> Goldpremioobj;
  void Update() override;
  static void Describe(auto& t) {
    t.Field("Fill", &Carregar::Fill);
    t.Field("Goldpremioobj", &Carregar::Goldpremioobj);
  }
};

}  // namespace game
