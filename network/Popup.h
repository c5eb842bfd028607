#pragma once
// The two-button pop-up of the menus: a message window (PopUpInfo) and a password window
// (PopUpPassword), with the two actions their buttons run. A second question replaces the actions
// of the first; the actions live until either button is used.
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace game {

class PopUpInfo;
class PopUpPassword;

class Popup : public eng::Behaviour {
 public:
  VK_COMPONENT(Popup)
  using Action = std::function<void()>;

  eng::Ref<PopUpInfo> PopupObject;
  eng::Ref<PopUpPassword> PopupPasswordObject;
  Action callBack1Tmp;
  Action callBack2Tmp;

  void Start() override;

  // Shows the message window with `text`.
  void ShowPopup(const std::string& text);
  void ShowPopupPassword();
  void HidePopup();
  void HidePopupPassword();
  // Shows `header` in the message window; its OK runs `callback1`, its close button `callback2`.
  void Asking(const std::string& header, Action callback1, Action callback2);
  // Shows the password window (the header is not shown) with the same two actions.
  void AskingPassword(const std::string& header, Action callback1, Action callback2);
  // Runs the first (second) stored action, if any; both are forgotten.
  void Option1();
  void Option2();

  static void Describe(auto& t) {
    t.Field("PopupObject", &Popup::PopupObject);
    t.Field("PopupPasswordObject", &Popup::PopupPasswordObject);
    t.Method("ShowPopup", &Popup::ShowPopup);
    t.Method("Option1", &Popup::Option1);
    t.Method("Option2", &Popup::Option2);
  }

 private:
  void Run(Action Popup::*chosen);
};

}  // namespace game
