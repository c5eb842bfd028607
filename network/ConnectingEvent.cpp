/*
 * Restarts a wait each time the object is enabled and ends it with a time-out message; conneted or
 * timedOut_ stops the checking.
 */
#include "network/ConnectingEvent.h"

#include <cmath>

#include "engine/runtime/Runtime.h"

namespace game {

void ConnectingEvent::Awake() {
  // NaN would end the wait in Update on its first frame, and infinity would never end it.
  if (!std::isfinite(Timeout) || Timeout < 0.0f) {
    runtime().log().Warning("ConnectingEvent: Timeout must be a number of seconds, 0 or more; using " +
                            std::to_string(static_cast<int>(kDefaultTimeout)));
    Timeout = kDefaultTimeout;
  }
}

void ConnectingEvent::Say(const char* text) {
  if (TextInfo) TextInfo->text = text;
}

void ConnectingEvent::OnEnable() {
  if (Preloading) Preloading->SetActive(true);
  conneted = false;
  timedOut_ = false;
  timeTemp = static_cast<float>(runtime().time().time);
  Say("Connecting to server");
}

void ConnectingEvent::Update() {
  if (conneted || timedOut_) return;
  if (static_cast<float>(runtime().time().time) - timeTemp < Timeout) return;
  // Latched until the next OnEnable, so the message is written once.
  timedOut_ = true;
  Say("Connecting Time out");
  if (Preloading) Preloading->SetActive(false);
}

}  // namespace game
