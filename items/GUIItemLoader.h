#pragma once
// The inventory grids: a grid of cells rebuilt from an inventory whenever its change counter moves, the
// player's own grid (always the playing character's inventory) and the grid of an open container.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "items/ItemRecords.h"

namespace game {

class CharacterInventory;
class DropStockArea;

// One cell of a grid (or of the quick bar): the slot it shows, its picture and its count.
class GUIItemCollector : public eng::Behaviour {
 public:
  VK_COMPONENT(GUIItemCollector)
  Slot Item;
  eng::Ref<eng::ui::Image> Icon;
  eng::Ref<eng::ui::Text> Num;
  eng::Ref<eng::ui::Text> Label;  // the item's name, for items without a picture
  bool UpdateEnabled = false;
  eng::Ref<CharacterInventory> currentInventory;
  std::string Type;  // "Inventory", "Stock" or "Shop": the grid that made it

  void SetItemCollector(const Slot& item) { Item = item; }
  void Refresh();
  void Update() override { Refresh(); }

  static void Describe(auto& t) {
    t.Field("Icon", &GUIItemCollector::Icon);
    t.Field("Num", &GUIItemCollector::Num);
    t.Field("Label", &GUIItemCollector::Label);
    t.Field("Type", &GUIItemCollector::Type);
  }
};

class GUIItemLoader : public eng::Behaviour {
 public:
  VK_COMPONENT(GUIItemLoader)
  eng::Ref<eng::ui::RectTransform> Canvas;  // the grid area the cells go under
  eng::Template Item;                       // the cell template, carrying a GUIItemCollector
  int Size = 5;                             // cells per row
  float Spacing = 3.0f;
  int updateTmp = 0;
  int numRaw = 0;
  int numItem = 0;
  std::string Type;
  eng::Ref<CharacterInventory> currentInventory;

  void UpdateGUIInventory();
  void Clear();
  void AddItemToRaw(const Slot& item);
  // Rebuilds when the shown inventory changed since the last build.
  void UpdateFunction();

  void OnEnable() override;
  void Update() override { UpdateFunction(); }

  static void Describe(auto& t) {
    t.Field("Canvas", &GUIItemLoader::Canvas);
    t.Field("Item", &GUIItemLoader::Item);
    t.Field("Size", &GUIItemLoader::Size);
    t.Field("Spacing", &GUIItemLoader::Spacing);
    t.Field("Type", &GUIItemLoader::Type);
  }
};

// The grid of the local player's own inventory.
class GUIPlayerItemLoader : public GUIItemLoader {
 public:
  VK_COMPONENT(GUIPlayerItemLoader)
  eng::Ref<DropStockArea> dropArea;

  void Start() override;
  void Update() override;

  static void Describe(auto& t) { GUIItemLoader::Describe(t); }
};

// The grid of the container the player has open.
class GUIIStockItemLoader : public GUIItemLoader {
 public:
  VK_COMPONENT(GUIIStockItemLoader)
  eng::Ref<DropStockArea> dropArea;

  void OpenInventory(CharacterInventory* inventory, const std::string& type);
  void Start() override;
  void Update() override;

  static void Describe(auto& t) { GUIItemLoader::Describe(t); }
};

// The local player's playing character's inventory, or none.
CharacterInventory* LocalPlayerInventory(eng::Runtime& rt);

}  // namespace game
