#pragma once
// The pop-up's password window: a field where the password is typed and two buttons. Neither button
// hides the window; the actions they run do. The typed password is never written to the log.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"
#include "engine/ui/InputField.h"

namespace game {

class Popup;

class PopUpPassword : public eng::Behaviour {
 public:
  VK_COMPONENT(PopUpPassword)

  eng::Ref<eng::ui::InputField> ServerNameText;
  std::string Password;
  eng::Ref<Popup> popup;

  void Start() override;
  // Each showing starts from an empty password.
  void OnEnable() override;
  // Bound to the field's edits: the edit's text.
  void SetPassword(const std::string& text) { Password = text; }
  void Ok();
  void Close();

  static void Describe(auto& t) {
    t.Field("ServerNameText", &PopUpPassword::ServerNameText);
    t.Field("popup", &PopUpPassword::popup);
    t.Method("SetPassword", &PopUpPassword::SetPassword);
    t.Method("Ok", &PopUpPassword::Ok);
    t.Method("Close", &PopUpPassword::Close);
  }
};

}  // namespace game
