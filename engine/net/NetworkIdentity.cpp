#include "engine/net/NetworkIdentity.h"

#include <algorithm>

#include "engine/net/NetworkBehaviour.h"
#include "engine/net/NetworkSystem.h"
#include "engine/scene/GameObject.h"

namespace eng::net {

bool NetworkIdentity::hasAuthority() const {
  // The host has authority over everything no remote client owns; a client over what it was given.
  if (isServer_) return ownerConnection_ <= 0;
  return isClient_ && ownedHere_;
}

const std::vector<NetworkBehaviour*>& NetworkIdentity::Behaviours() {
  // Until it is spawned an object may still be gaining components; from then on the list is fixed.
  if (!behavioursCollected_ || !spawned()) {
    CollectBehaviours();
  } else {
    // Destroyed components are freed at the end of their frame; never hand out their pointers.
    for (size_t i = 0; i < behaviours_.size(); ++i) {
      if (!behaviourRefs_[i].Get()) behaviours_[i] = nullptr;
    }
  }
  return behaviours_;
}

void NetworkIdentity::Awake() {
  // Binds the synchronised variables early, so the host's writes before spawning run their hooks.
  CollectBehaviours();
}

int NetworkIdentity::IndexOf(const NetworkBehaviour& b) {
  const auto& list = Behaviours();
  auto it = std::find(list.begin(), list.end(), &b);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void NetworkIdentity::CollectBehaviours() {
  // Own components first, then children depth first: the same order on every device, since both
  // made the object from the same template or scene. A child with its own identity keeps its own.
  behaviours_.clear();
  behaviourRefs_.clear();
  for (NetworkBehaviour* b : gameObject().GetComponentsInChildren<NetworkBehaviour>(true)) {
    if (b->gameObject().GetComponentInParent<NetworkIdentity>() != this) continue;
    behaviours_.push_back(b);
    behaviourRefs_.emplace_back(b);
    b->identity_ = this;
    b->BindSyncVars();
  }
  behavioursCollected_ = true;
}

void NetworkIdentity::OnDestroy() {
  if (system_) system_->OnIdentityDestroyed(*this);
  system_ = nullptr;
}

}  // namespace eng::net
