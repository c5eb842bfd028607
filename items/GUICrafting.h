#pragma once
// The expanded row of the recipe the player picked on the crafting screen: its progress while it
// runs, its craft button while the ingredients are there, and the inventory-full notice.
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "items/ItemCrafter.h"

namespace game {

class ValueBar;
class CharacterInventory;

class GUICrafting : public eng::Behaviour {
 public:
  VK_COMPONENT(GUICrafting)
  static constexpr float kFullNoticeSeconds = 2.0f;

  eng::Ref<eng::ui::Text> Name;
  eng::Ref<eng::ui::Image> Icon;
  const ItemCrafter* Crafter = nullptr;  // a recipe of the crafting manager's list
  int Index = 0;
  eng::Ref<ValueBar> Process;
  eng::Ref<eng::GameObject> CraftButton;
  eng::Ref<eng::GameObject> Fullinv;
  // The inventory that pays and receives; when unset, the local player's playing character's.
  eng::Ref<CharacterInventory> Inventory;

  void ConfirmCraft();
  void CancelCraft();

  void Update() override;

  static void Describe(auto& t) {
    t.Field("Name", &GUICrafting::Name);
    t.Field("Icon", &GUICrafting::Icon);
    t.Field("Index", &GUICrafting::Index);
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
