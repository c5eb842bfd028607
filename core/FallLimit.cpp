#include "core/FallLimit.h"

#include "characters/CharacterSystem.h"
#include "engine/runtime/Runtime.h"

namespace game {

void FallLimit::Start() { start_ = transform().position(); }

void FallLimit::Update() {
  if (transform().position().y >= MinY) return;
  runtime().log().Info("\"" + gameObject().name + "\" fell off the world; put back where it started");
  if (auto* body = gameObject().GetComponent<CharacterSystem>(); body && body->identity()) {
    // Only the owner moves its body; other machines hear of it through the spawn message.
    if (!body->isLocalPlayer()) return;
    transform().SetPosition(start_);
    body->Command(&CharacterSystem::CmdOnSpawned, start_);
    return;
  }
  transform().SetPosition(start_);
}

}  // namespace game
