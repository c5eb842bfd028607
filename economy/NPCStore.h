#pragma once
// The shopkeeper's store: item offers and car offers, one tile each in its panel, opened when the
// player talks to the shopkeeper ("Dialog"). A purchase is asked of the host (StoreCustomer on the
// buyer's body), which answers from its own copy of these offers; the buyer's device then adds the
// item and only then takes the gold from its wallet. The host records who owns each car offer.
#include <map>
#include <string>
#include <vector>

#include "characters/CharacterSystem.h"
#include "characters/ZombieDamage.h"
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "engine/ui/RectTransform.h"
#include "items/ItemData.h"

namespace game {


struct LojaItens {
  std::string Item;  // a name for the editor only
  eng::Ref<game::ItemData> ItemData;
  int Amount = 1;
  int Price = 0;
  static void Describe(auto& t) {
    t.Field("Item", &LojaItens::Item);
    t.Field("ItemData", &LojaItens::ItemData);
    t.Field("Amount", &LojaItens::Amount);
    t.Field("Price", &LojaItens::Price);
  }
};

struct LojaCarros {
  std::string Nome;
  eng::Ref<eng::GameObject> Position;  // where Spawn puts the car
  eng::Ref<eng::GameObject> CarInMap;  // the car standing in the world, if the scene has one
  eng::Template CarPrefab;             // otherwise the first Spawn makes one of these
  eng::Ref<ZombieDamage> CarZombieDamage;
  bool Comprou = false;
  eng::Sprite Icone;
  int Price = 0;
  static void Describe(auto& t) {
    t.Field("Nome", &LojaCarros::Nome);
    t.Field("Position", &LojaCarros::Position);
    t.Field("CarInMap", &LojaCarros::CarInMap);
    t.Field("CarPrefab", &LojaCarros::CarPrefab);
    t.Field("CarZombieDamage", &LojaCarros::CarZombieDamage);
    t.Field("Comprou", &LojaCarros::Comprou);
    t.Field("Icone", &LojaCarros::Icone);
    t.Field("Price", &LojaCarros::Price);
  }
};

class NPCStore : public eng::Behaviour {
 public:
  VK_COMPONENT(NPCStore)
  // How near the buyer's body must stand for the host to sell (the talk reach and some slack).
  static constexpr float kSellReach = 6.0f;
  static constexpr const char* kOwnedCarKeyPrefix = "CarOwned.";  // buyer's device: cars it bought
  static constexpr const char* kCarOwnerKeyPrefix = "CarOwner.";  // host: the owner's user id

  eng::Ref<CharacterSystem> Character;
  eng::Ref<eng::GameObject> UiNpcStore;
  std::vector<LojaItens> ItensList;
  std::vector<LojaCarros> CarsList;
  eng::Template ItemPrefab;
  eng::Template CarPrefabUI;
  eng::Ref<eng::ui::RectTransform> Canvas;

  // Opens the panel and builds the tiles again from the offers.
  void Dialog();
  void Dialog(eng::Ref<eng::GameObject> talker) { (void)talker, Dialog(); }
  void ClearCanvas();
  void CloseStore();

  // Host: the user id that owns car offer `car`, or empty.
  std::string CarOwner(int car) const;
  void SetCarOwner(int car, const std::string& userId);
  // Buyer's device: whether it bought car offer `car`.
  bool OwnsCar(int car) const;
  void RecordOwnedCar(int car);
  // Host: the car of an offer, made from its template at the spawn point the first time.
  eng::GameObject* CarObject(int car, bool make);
  void SpawnCar(int car);
  void RepairCar(int car);

  void Awake() override;

  static void Describe(auto& t) {
    t.Field("Character", &NPCStore::Character);
    t.Field("UiNpcStore", &NPCStore::UiNpcStore);
    t.Field("ItensList", &NPCStore::ItensList);
    t.Field("CarsList", &NPCStore::CarsList);
    t.Field("ItemPrefab", &NPCStore::ItemPrefab);
    t.Field("CarPrefabUI", &NPCStore::CarPrefabUI);
    t.Field("Canvas", &NPCStore::Canvas);
    t.Method("Dialog", static_cast<void (NPCStore::*)(eng::Ref<eng::GameObject>)>(&NPCStore::Dialog));
    t.Method("CloseStore", &NPCStore::CloseStore);
  }

 private:
  std::string CarKey(const char* prefix, int car) const;
  std::map<int, eng::Ref<eng::GameObject>> madeCars_;
};

// The body this device plays, the buyer of every store on it.
CharacterSystem* LocalBuyer(eng::Runtime& rt);

}  // namespace game
