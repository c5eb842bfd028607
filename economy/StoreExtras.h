#pragma once
// Two small pieces beside the shopkeeper's store. ItemShop: a plain list with a "Buy" button per
// item that hands the item to the playing character for nothing (a tool for test worlds).
// NPCDialogManager: opens and closes the stock-trading panel of the in-game display.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class CharacterInventory;
class ItemData;
class PanelSwitch;

// A list screen that can show a container's inventory (the inventory screens provide it).
class StockListing {
 public:
  virtual ~StockListing() = default;
  virtual void OpenInventory(CharacterInventory& inventory, const std::string& type) = 0;
};

class ItemShop : public eng::Behaviour {
 public:
  VK_COMPONENT(ItemShop)
  std::vector<eng::Ref<ItemData>> Items;

  // One of `item` into the playing character's inventory; false without one.
  bool Buy(ItemData* item);
  void OnGUI() override;

  static void Describe(auto& t) { t.Field("Items", &ItemShop::Items); }
};

class NPCDialogManager : public eng::Behaviour {
 public:
  VK_COMPONENT(NPCDialogManager)
  static constexpr const char* kStockPanel = "InventoryStock";

  eng::Ref<eng::GameObject> PlayerItemLoader;
  eng::Ref<eng::GameObject> SecondItemLoader;

  void OpenStock(CharacterInventory& stock);
  void CloseStock();
  void Start() override;

  static void Describe(auto& t) {
    t.Field("PlayerItemLoader", &NPCDialogManager::PlayerItemLoader);
    t.Field("SecondItemLoader", &NPCDialogManager::SecondItemLoader);
    t.Method("CloseStock", &NPCDialogManager::CloseStock);
  }

 private:
  PanelSwitch* Hud() const;
};

}  // namespace game
