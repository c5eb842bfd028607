/*
 * Times a thrown object on the server and makes its blast from OnDestroy, so the blast follows the
 * object's removal and not the timer itself. The tracer below shares none of this and just moves
 * until its timed removal.
 */
#include "characters/Projectile.h"

#include "engine/net/NetworkSystem.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"

namespace game {

void Projectile::Start() { timeTemp = runtime().time().time; }

void Projectile::PositionUpdate(const glm::vec3& position, const glm::quat& rotation, int32_t id) {
  OwnerID = id;
  transform().SetPosition(position);
  transform().SetRotation(rotation);
}

void Projectile::Update() {
  if (ended_ || !isServer() || runtime().time().time - timeTemp < Duration) return;
  // Set before the destroy call, so a later Update cannot ask for it twice.
  ended_ = true;
  if (auto* net = runtime().GetModule<eng::net::NetworkSystem>(); net && net->active()) {
    net->Destroy(gameObject());
  } else {
    runtime().Destroy(&gameObject());
  }
}

void Projectile::OnDestroy() {
  isQuitting = isQuitting || runtime().QuitRequested();
  if (isQuitting || !Spawn) return;
  eng::GameObject* blast = runtime().Instantiate(Spawn, transform().position(), transform().rotation());
  if (!blast) return;
  if (auto* source = blast->GetComponent<DamageBase>()) {
    source->OwnerID = OwnerID.Get();
    source->OwnerTeam = OwnerTeam.Get();
  }
}

void ProjectileMove::Start() { runtime().Destroy(&gameObject(), kLifeSeconds); }

void ProjectileMove::FixedUpdate() {
  // At the default Speed of 100, two seconds of life carry it about 200 units.
  transform().SetPosition(transform().position() + transform().forward() * Speed * runtime().time().deltaTime);
}

}  // namespace game
