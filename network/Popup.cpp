/*
 * Holds one pair of pending actions shared by the message and password windows. Asking and
 * AskingPassword show a window and store the pair; the window's buttons come back through Option1
 * or Option2, which run one action and drop both.
 */
#include "network/Popup.h"

#include "engine/runtime/Runtime.h"
#include "engine/ui/Text.h"
#include "network/PopUpInfo.h"
#include "network/PopUpPassword.h"

namespace game {

void Popup::Start() {
  HidePopup();
  HidePopupPassword();
}

void Popup::ShowPopup(const std::string& text) {
  PopUpInfo* window = PopupObject.Get();
  if (!window) return;
  window->gameObject().SetActive(true);
  if (window->ContentText) window->ContentText->text = text;
}

void Popup::ShowPopupPassword() {
  runtime().log().Info("Showpassword");
  if (PopUpPassword* window = PopupPasswordObject.Get()) window->gameObject().SetActive(true);
}

void Popup::HidePopup() {
  if (PopUpInfo* window = PopupObject.Get()) window->gameObject().SetActive(false);
}

void Popup::HidePopupPassword() {
  if (PopUpPassword* window = PopupPasswordObject.Get()) window->gameObject().SetActive(false);
}

void Popup::Asking(const std::string& header, Action callback1, Action callback2) {
  ShowPopup(header);
  callBack1Tmp = std::move(callback1);
  callBack2Tmp = std::move(callback2);
}

void Popup::AskingPassword(const std::string& header, Action callback1, Action callback2) {
  ShowPopupPassword();
  callBack1Tmp = std::move(callback1);
  callBack2Tmp = std::move(callback2);
}

void Popup::Option1() { Run(&Popup::callBack1Tmp); }
void Popup::Option2() { Run(&Popup::callBack2Tmp); }

// Takes a pointer to member so that both options share the same clear-then-run path.
void Popup::Run(Action Popup::*chosen) {
  // Forgotten before the action runs: an action that asks a new question keeps the new actions.
  Action action = std::move(this->*chosen);
  // A moved-from std::function is left in an unspecified state, so both members are emptied
  // explicitly; a second click then finds nothing to run.
  callBack1Tmp = nullptr;
  callBack2Tmp = nullptr;
  if (action) action();
}

}  // namespace game
