// The character's side of placing: the host builds what a placing tool asks for, after checking a
// client's request against the tool in the body's hands.
#include <cmath>

#include "characters/CharacterSystem.h"
#include "core/Quarnel.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "items/FPSItemPlacing.h"
#include "items/ItemManager.h"
#include "items/ObjectPlacing.h"
#include "items/PlacingArea.h"
#include "network/GameNetwork.h"

namespace game {

namespace {

// Whether a placing area that takes the tool's keys lies at `position`.
bool AreaAcceptsAt(eng::Runtime& rt, const glm::vec3& position, const FPSItemPlacing& tool, float probe) {
  auto* world = rt.GetModule<eng::PhysicsWorld>();
  if (!world) return false;
  for (eng::Collider* c : world->OverlapSphere(position, probe, eng::kAllLayers, eng::QueryTriggers::Collide)) {
    const auto* area = c ? c->gameObject().GetComponent<PlacingArea>() : nullptr;
    if (area && area->KeyPairChecker(tool.KeyPair)) return true;
  }
  return false;
}

}  // namespace

void CharacterSystem::CmdRequestSpawnObject(glm::vec3 position, glm::quat rotation, std::string itemID,
                                            std::string itemData) {
  if (!AcceptFinite("CmdRequestSpawnObject", position)) return;
  const float norm = glm::length(glm::vec4(rotation.x, rotation.y, rotation.z, rotation.w));
  const glm::quat facing = std::isfinite(norm) && norm > 1e-6f ? glm::normalize(rotation) : glm::quat(1, 0, 0, 0);

  ItemManager* catalogue = Quarnel(runtime()).itemManager.Get();
  GameNetwork* network = Quarnel(runtime()).gameNetwork.Get();
  if (!catalogue || !network) return;
  const int index = catalogue->GetIndexByID(itemID);
  ItemData* item = catalogue->GetItem(index);
  auto* tool = item ? dynamic_cast<FPSItemPlacing*>(item->FPSView()) : nullptr;
  if (FromRemoteClient()) {
    // What an honest tool sends: its own item, held, within its reach, on an area that takes it,
    // no faster than it fires, with no more text than a placement carries.
    if (itemData.size() > ObjectPlacing::kMaxItemDataLength) {
      return (void)Refuse("CmdRequestSpawnObject", "placement text of " + std::to_string(itemData.size()) + " characters");
    }
    if (!tool || !tool->Item) return (void)Refuse("CmdRequestSpawnObject", "\"" + itemID + "\" is no placing item");
    if (index != HeldItemIndex()) {
      return (void)Refuse("CmdRequestSpawnObject", "\"" + itemID + "\" is not in the body's hands");
    }
    if (DistanceFromBody(position) > tool->Ranged + BodySlack(kPlaceSlack)) {
      return (void)Refuse("CmdRequestSpawnObject", "a placement beyond the tool's reach");
    }
    if (!AreaAcceptsAt(runtime(), position, *tool, kPlaceAreaProbe)) {
      return (void)Refuse("CmdRequestSpawnObject", "no placing area takes the tool there");
    }
    if (!placeGate.Allow(runtime().time().time, tool->FireRate, CommandSenderRoundTrip())) {
      return (void)Refuse("CmdRequestSpawnObject", "placements faster than the tool allows");
    }
  }
  if (!tool || !tool->Item) return;
  network->RequestSpawnObject(tool->Item, position, facing, [&](eng::GameObject& obj) {
    if (auto* placing = obj.GetComponent<ObjectPlacing>()) {
      placing->ItemUID = placing->GetUniqueID();
      placing->ItemID = itemID;
      placing->ItemData = itemData.substr(0, ObjectPlacing::kMaxItemDataLength);
    }
    return true;
  });
}

}  // namespace game
