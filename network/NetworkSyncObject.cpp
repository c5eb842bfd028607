/*
 * Completes the shared object as it wakes: references already set are kept, and the latest
 * instance to wake holds the registry entry.
 */
#include "network/NetworkSyncObject.h"

#include "core/Quarnel.h"
#include "network/ChatLog.h"
#include "network/EnvironmentManager.h"

namespace game {

void NetworkSyncObject::Awake() {
  if (!chatLog) chatLog = gameObject().GetComponent<ChatLog>();
  if (!environment) environment = gameObject().GetComponent<EnvironmentManager>();
  Quarnel(runtime()).NetworkGameplay = this;
}

}  // namespace game
