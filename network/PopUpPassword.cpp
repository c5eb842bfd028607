/*
 * Passes its two buttons to the Popup, looked up in the scene when unassigned, and clears the
 * typed password whenever it is enabled.
 */
#include "network/PopUpPassword.h"

#include "engine/runtime/Runtime.h"
#include "network/Popup.h"

namespace game {

void PopUpPassword::Start() {
  if (!popup) popup = runtime().FindObjectOfType<Popup>();
}

void PopUpPassword::OnEnable() {
  Password.clear();
  if (ServerNameText) ServerNameText->SetText("");
}

void PopUpPassword::Ok() {
  if (popup) popup->Option1();
}

void PopUpPassword::Close() {
  if (popup) popup->Option2();
}

}  // namespace game
