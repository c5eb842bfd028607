#pragma once
// One recipe row of the crafting screen: the result's icon and name; pressing it expands or
// collapses the recipe in its list.
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "items/ItemCrafter.h"

namespace game {

class GUICraftListLoader;

class GUICraft : public eng::Behaviour {
 public:
  VK_COMPONENT(GUICraft)
  eng::Ref<eng::ui::Text> Name;
  eng::Ref<eng::ui::Image> Icon;
  const ItemCrafter* Crafter = nullptr;  // a recipe of the crafting manager's list
  int Index = 0;
  eng::Ref<GUICraftListLoader> CrafterLoader;

  // The row's button: toggles this recipe in its list.
  void Craft();

  void Awake() override;
  void Update() override { ShowResult(); }

  static void Describe(auto& t) {
    t.Field("Name", &GUICraft::Name);
    t.Field("Icon", &GUICraft::Icon);
    t.Field("Index", &GUICraft::Index);
    t.Method("Craft", &GUICraft::Craft);
  }

 protected:
  // Icon and name of the recipe's result, hidden until the recipe is known.
  void ShowResult();
};

}  // namespace game
