#pragma once
// Placed objects. Every wall, box or trap a player builds carries an ObjectPlacing with the placing
// item's identifier, the free text given at placement and its own unique id; the host decides all
// three and the scene object save keeps them. An ObjectSpawn is a local placeholder that makes an
// unnetworked copy of its object where it stands (such copies are never saved).
#include <string>

#include "engine/net/NetworkBehaviour.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"

namespace game {

// Three upper-case hexadecimal numbers joined by "-": wall-clock seconds (from 1970-01-01 08:00
// UTC), running time in microseconds, and a draw of 0 to 999 999 999.
std::string MakeUniqueObjectID(eng::Runtime& rt);

class ObjectPlacing : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(ObjectPlacing)
  // The longest free text a placement may carry.
  static constexpr size_t kMaxItemDataLength = 256;

  eng::net::SyncVar<std::string> ItemID{""};
  eng::net::SyncVar<std::string> ItemData{""};
  eng::net::SyncVar<std::string> ItemUID{""};
  // A copy an ObjectSpawn made on this device alone: not a placed object of the world.
  bool LocalCopy = false;

  void SetItemID(const std::string& id) { ItemID = id; }
  void SetItemUID(const std::string& uid) { ItemUID = uid; }
  void SetItemData(const std::string& data) { ItemData = data; }
  std::string GetUniqueID() { return MakeUniqueObjectID(runtime()); }
  void RpcTellAllItemData(std::string itemID, std::string itemData, std::string itemUID);

  // On the host: every client hears the three values even before its first variable update.
  void OnStartServer() override;

  static void Describe(auto& t) {
    eng::net::Sync(t, "ItemID", &ObjectPlacing::ItemID, 1u);
    eng::net::Sync(t, "ItemData", &ObjectPlacing::ItemData, 2u);
    eng::net::Sync(t, "ItemUID", &ObjectPlacing::ItemUID, 4u);
    eng::net::Rpc(t, "RpcTellAllItemData", &ObjectPlacing::RpcTellAllItemData);
    t.Method("SetItemID", &ObjectPlacing::SetItemID);
    t.Method("SetItemUID", &ObjectPlacing::SetItemUID);
    t.Method("SetItemData", &ObjectPlacing::SetItemData);
  }
};

class ObjectSpawn : public eng::Behaviour {
 public:
  VK_COMPONENT(ObjectSpawn)
  std::string ItemID;
  std::string ItemUID;
  eng::Template Item;
  int Group = 0;

  void SetItemID(const std::string& id) { ItemID = id; }
  void SetItemUID(const std::string& uid) { ItemUID = uid; }
  void GenItemUID() { ItemUID = GetUniqueID(); }
  std::string GetUniqueID() { return MakeUniqueObjectID(runtime()); }

  // Makes the local copy and goes.
  void Start() override;

  static void Describe(auto& t) {
    t.Field("ItemID", &ObjectSpawn::ItemID);
    t.Field("ItemUID", &ObjectSpawn::ItemUID);
    t.Field("Item", &ObjectSpawn::Item);
    t.Field("Group", &ObjectSpawn::Group);
    t.Method("SetItemID", &ObjectSpawn::SetItemID);
    t.Method("SetItemUID", &ObjectSpawn::SetItemUID);
  }
};

}  // namespace game
