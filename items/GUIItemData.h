#pragma once
// An item row of the interface screens (icon, name, count), and the ingredient row of the crafting
// screen, whose count reads "X 2 Ready" in green once the local player holds enough, "X 2" in red
// until then.
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace game {

class ItemData;
class CharacterInventory;

class GUIItemData : public eng::Behaviour {
 public:
  VK_COMPONENT(GUIItemData)
  eng::Ref<eng::ui::Image> Icon;
  eng::Ref<eng::ui::Text> Name;
  eng::Ref<eng::ui::Text> Num;
  eng::Ref<ItemData> Item;

  void Update() override;

  static void Describe(auto& t) {
    t.Field("Icon", &GUIItemData::Icon);
    t.Field("Name", &GUIItemData::Name);
    t.Field("Num", &GUIItemData::Num);
    t.Field("Item", &GUIItemData::Item);
  }

 protected:
  // Icon and name of Item; false when there is no item.
  bool ShowItem();
};

class GUIItemDataNeed : public GUIItemData {
 public:
  VK_COMPONENT(GUIItemDataNeed)
  eng::Color Ready{0, 1, 0, 1};
  eng::Color NotReady{1, 0, 0, 1};
  eng::Ref<CharacterInventory> Inventory;
  int Need = 0;

  void Update() override;

  static void Describe(auto& t) {
    GUIItemData::Describe(t);
    t.Field("Ready", &GUIItemDataNeed::Ready);
    t.Field("NotReady", &GUIItemDataNeed::NotReady);
    t.Field("Need", &GUIItemDataNeed::Need);
  }
};

}  // namespace game
