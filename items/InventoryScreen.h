#pragma once
// The inventory screen of the world: E opens and closes the player's grid, a container's grid opens
// beside it, and the quick bar stays on screen while a living player exists. While the screen is
// open the pointer is free; touches can drive it as the pointer.
#include <string>

#include "engine/input/Key.h"
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/Image.h"

namespace game {

class CharacterInventory;
class GUIIStockItemLoader;

class InventoryScreen : public eng::Behaviour {
 public:
  VK_COMPONENT(InventoryScreen)
  eng::Ref<eng::GameObject> Inventory;       // the panel "Inventory"
  eng::Ref<eng::GameObject> InventoryTrade;  // the container panel
  eng::Ref<eng::GameObject> QuickBar;
  eng::Ref<GUIIStockItemLoader> SecondItemLoader;
  eng::Ref<eng::ui::Image> ImageDrag;
  eng::Key ToggleKey = eng::Key::E;
  // Hand the input module's touches to the interface as its pointer (a front end that does not turn
  // fingers into the pointer itself).
  bool TouchToPointer = false;
  // The inventory handled as the player's; when unset, the local player's playing character's.
  eng::Ref<CharacterInventory> Player;

  static InventoryScreen* Of(eng::Runtime& rt);
  // True while the device's inventory screen is open.
  static bool IsOpen(eng::Runtime& rt);
  // True while the keys are text (a text field has the keyboard) or the pause menu has them: no
  // screen or quick-bar key acts then.
  static bool KeysBusy(eng::Runtime& rt);

  bool Opened() const;
  void ToggleInventory();
  void CloseInventory();
  // Shows `inventory` in the container grid with the cell type (for example "Stock") and opens the
  // container panel; closes it instead when it is open.
  void OpenSecondInventory(CharacterInventory* inventory, const std::string& type);
  void CloseSecondInventory();

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("Inventory", &InventoryScreen::Inventory);
    t.Field("InventoryTrade", &InventoryScreen::InventoryTrade);
    t.Field("QuickBar", &InventoryScreen::QuickBar);
    t.Field("SecondItemLoader", &InventoryScreen::SecondItemLoader);
    t.Field("ImageDrag", &InventoryScreen::ImageDrag);
    t.Field("ToggleKey", &InventoryScreen::ToggleKey);
    t.Field("TouchToPointer", &InventoryScreen::TouchToPointer);
    t.Method("ToggleInventory", &InventoryScreen::ToggleInventory);
    t.Method("CloseInventory", &InventoryScreen::CloseInventory);
    t.Method("CloseSecondInventory", &InventoryScreen::CloseSecondInventory);
  }

 private:
  void ForwardTouches();
  void SetLocked(bool locked);
  int touchId_ = -1;
};

}  // namespace game
