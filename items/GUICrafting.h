#pragma once
// The expanded row of the recipe the player picked on the crafting screen: its progress while it
// runs, its craft button while the ingredients are there, and the inventory-full notice.
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "items/GUICraft.h"

namespace game {

class ValueBar;
class CharacterInventory;

class GUICrafting : public GUICraft {
 public:
  VK_COMPONENT(GUICrafting)
  static constexpr float kFullNoticeSeconds = 2.0f;

  eng::Ref<ValueBar> Process;
  eng::Ref<eng::GameObject> CraftButton;
  eng::Ref<eng::GameObject> Fullinv;
  // The inventory that pays and receives; when unset, the local player's playing character's.
  eng::Ref<CharacterInventory> Inventory;

  void ConfirmCraft();
  // Stops this row's recipe when it is the one running, and collapses the row.
  void CancelCraft();

  void Update() override;

  static void Describe(auto& t) {
    GUICraft::Describe(t);
    t.Field("Process", &GUICrafting::Process);
    t.Field("CraftButton", &GUICrafting::CraftButton);
    t.Field("Fullinv", &GUICrafting::Fullinv);
    t.Method("ConfirmCraft", &GUICrafting::ConfirmCraft);
    t.Method("CancelCraft", &GUICrafting::CancelCraft);
  }

 private:
  CharacterInventory* LocalInventory() const;
};

}  // namespace game
