#pragma once
// The connecting screen: a busy indicator and a line of text while the connection is made; after
// Timeout seconds it says the attempt timed out and hides the indicator (the attempt goes on). When
// the connection succeeds the screen goes away with the menu scene.
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"
#include "engine/ui/Text.h"

namespace game {

class ConnectingEvent : public eng::Behaviour {
 public:
  VK_COMPONENT(ConnectingEvent)
  static constexpr float kDefaultTimeout = 10.0f;

  eng::Ref<eng::ui::Text> TextInfo;
  float Timeout = kDefaultTimeout;
  eng::Ref<eng::GameObject> Preloading;
  float timeTemp = 0.0f;
  bool conneted = false;

  void Awake() override;
  void OnEnable() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("TextInfo", &ConnectingEvent::TextInfo);
    t.Field("Timeout", &ConnectingEvent::Timeout);
    t.Field("Preloading", &ConnectingEvent::Preloading);
  }

 private:
  void Say(const char* text);
  bool timedOut_ = false;
};

}  // namespace game
