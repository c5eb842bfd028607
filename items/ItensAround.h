#pragma once
// The items lying near the local player: the pick-up volume on the body keeps the list of world items
// inside it and shows one row per item in the "ItensScroll" panel; a row's take button asks the host
// for the item, which hands it out through the same claim as every other pick-up. Coins are the
// body's CoinCollector's.
#include <string>
#include <vector>

#include "engine/physics/PhysicsTypes.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"
#include "engine/ui/Text.h"

namespace game {

class CharacterInventory;
class CharacterSystem;
class ItemData;
class ItemManager;

class ItensAround : public eng::Behaviour, public eng::ContactReceiver {
 public:
  VK_COMPONENT(ItensAround)
  std::vector<eng::Ref<ItemData>> _Itens;
  int ValorDeOuro = 0;
  int ValorDoTempo = 0;
  eng::Ref<ItemManager> Manager;
  eng::Ref<eng::GameObject> Canvas;
  eng::Ref<eng::GameObject> Content;
  eng::Template GUIItemPrefab;
  eng::Ref<eng::GameObject> GoldText;

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
  void Rebuild();

  void Start() override;

  static void Describe(auto& t) { t.Field("GUIItemPrefab", &ItensAround::GUIItemPrefab); }

 private:
  // The list and panel belong to the device whose player this body is.
  bool OnPlayersDevice() const;
  void DropGone();
  static ItemData* ItemOf(eng::Collider& other);
};

// One row of the panel.
class GUIItemOnground : public eng::Behaviour {
 public:
  VK_COMPONENT(GUIItemOnground)
  eng::Ref<ItemData> ItemDataInfo;
  eng::Ref<eng::ui::Text> Nome;
  eng::Ref<eng::ui::Text> Quantidade;
  eng::Ref<ItemManager> ManagerItem;
  eng::Ref<CharacterInventory> Inventario;
  bool Pegou = false;

  // The take button: the local player's body asks the host for the item (within its reach).
  void GetItem();
  void Fill();

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("Nome", &GUIItemOnground::Nome);
    t.Field("Quantidade", &GUIItemOnground::Quantidade);
    t.Method("GetItem", &GUIItemOnground::GetItem);
  }

 private:
  CharacterSystem* LocalPlayer() const;
};

}  // namespace game
