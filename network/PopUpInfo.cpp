/*
 * Passes the two buttons' clicks to the Popup, found in the scene when none is assigned, then
 * deactivates its own object.
 */
#include "network/PopUpInfo.h"

#include "engine/runtime/Runtime.h"
#include "network/Popup.h"

namespace game {

void PopUpInfo::Start() {
  if (!popup) popup = runtime().FindObjectOfType<Popup>();
}

void PopUpInfo::Ok() {
  if (popup) popup->Option1();
  gameObject().SetActive(false);
}

void PopUpInfo::Close() {
  if (popup) popup->Option2();
  gameObject().SetActive(false);
}

}  // namespace game
