#pragma once
// The pop-up's message window: a text and two buttons, OK and close.
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"
#include "engine/ui/Text.h"

namespace game {

class Popup;

class PopUpInfo : public eng::Behaviour {
 public:
  VK_COMPONENT(PopUpInfo)

  eng::Ref<eng::ui::Text> ContentText;
  eng::Ref<Popup> popup;

  void Start() override;
  // The first action, then the window hides.
  void Ok();
  // The second action, then the window hides.
  void Close();

  static void Describe(auto& t) {
    t.Field("ContentText", &PopUpInfo::ContentText);
    t.Field("popup", &PopUpInfo::popup);
    t.Method("Ok", &PopUpInfo::Ok);
    t.Method("Close", &PopUpInfo::Close);
  }
};

}  // namespace game
