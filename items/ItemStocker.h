#pragma once
// A container in the world (storage box, chest) over the CharacterInventory on the same object. The
// host holds the contents: it loads them from the store under StockID, gives the starter items only
// when nothing is stored there, publishes them to every client as DataText and writes them back when
// they change. A character opens it through the interaction ray; walking away closes it.
#include <string>

#include <glm/vec3.hpp>

#include "characters/CharacterSeams.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class CharacterInventory;
class CharacterSystem;
class ObjectPlacing;

class ItemStocker : public eng::net::NetworkBehaviour, public StockHolder {
 public:
  VK_COMPONENT(ItemStocker)
  // Empty keeps the contents out of the store (they last as long as the world runs).
  std::string StockID = "mybox";
  eng::Ref<CharacterInventory> inventory;
  // A placed container's identity: it keeps its contents under its own unique id.
  eng::Ref<ObjectPlacing> placing;
  int32_t updateTemp = 0;
  bool stockLoaded = false;
  float DistanceLimit = 2.0f;
  glm::vec3 Offset{0.0f};
  std::string ActiveText = "Interactive";
  eng::Ref<CharacterSystem> characterTemp;
  eng::net::SyncVar<std::string> DataText{""};
  bool AddStarterItem = false;
  bool DestroyIfEmpty = false;
  float DestroyDelay = 1.0f;

  // Host: the interaction ray of `character` met the container.
  void Pickup(eng::Ref<eng::GameObject> character);
  // On the user's device, once the host opened the container for it.
  void PickUpStock(CharacterSystem& character) override;
  void OpenStock();
  void GetUpdateStock();
  void LoadStock();
  void SaveStock();
  void UpdateStock();
  void OnStockChanged(std::string datatext);
  void OnExit();
  void OnStay() {}
  void GetInfo();
  // Host: how many times the contents were written to the store.
  int StoreWrites() const { return storeWrites_; }

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("StockID", &ItemStocker::StockID);
    t.Field("DistanceLimit", &ItemStocker::DistanceLimit);
    t.Field("Offset", &ItemStocker::Offset);
    t.Field("ActiveText", &ItemStocker::ActiveText);
    t.Field("AddStarterItem", &ItemStocker::AddStarterItem);
    t.Field("DestroyIfEmpty", &ItemStocker::DestroyIfEmpty);
    t.Field("DestroyDelay", &ItemStocker::DestroyDelay);
    t.Method("Pickup", &ItemStocker::Pickup);
    t.Method("GetInfo", &ItemStocker::GetInfo);
    eng::net::Sync(t, "DataText", &ItemStocker::DataText, 1u, &ItemStocker::OnStockChanged);
  }

 private:
  bool Stored() const { return !StockID.empty(); }
  bool destroying_ = false;
  std::string loadedText_;  // client: the host's text its copy of the contents was last loaded from
  int storeWrites_ = 0;
};

}  // namespace game
