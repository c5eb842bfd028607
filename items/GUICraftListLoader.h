#pragma once
// The crafting screen's list: one collapsed row per recipe of the world's crafting manager, in its
// order, and for the recipe picked the expanded row with an ingredient row under it for each
// ingredient. Rebuilt when the screen opens and after every selection.
#include "engine/scene/Component.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Types.h"
#include "engine/ui/RectTransform.h"

namespace game {

struct ItemCrafter;
class CharacterInventory;

class GUICraftListLoader : public eng::Behaviour {
 public:
  VK_COMPONENT(GUICraftListLoader)
  static constexpr float kLeftMargin = 5.0f;

  eng::Ref<eng::ui::RectTransform> Canvas;  // the list area
  eng::Template GUICraftPrefab;             // a collapsed recipe row
  eng::Template GUICraftingPrefab;          // the expanded row of the picked recipe
  eng::Template GUICraftNeed;               // an ingredient row
  int indexSelected = -1;                   // -1: every recipe collapsed
  // The inventory the rows check and craft for; when unset, the local player's playing character's.
  eng::Ref<CharacterInventory> Inventory;

  void SetupCrafterList();
  // Expands recipe `index`, or collapses it when it is the one expanded; then rebuilds.
  void SelectCraft(int index, const ItemCrafter* crafter);
  // The ingredient rows of `crafter` from `offset` down; returns their total height.
  float DrawNeeds(const ItemCrafter& crafter, float offset);
  void Clear();

  void Start() override { SetupCrafterList(); }
  void OnEnable() override;

  static void Describe(auto& t) {
    t.Field("Canvas", &GUICraftListLoader::Canvas);
    t.Field("GUICraftPrefab", &GUICraftListLoader::GUICraftPrefab);
    t.Field("GUICraftingPrefab", &GUICraftListLoader::GUICraftingPrefab);
    t.Field("GUICraftNeed", &GUICraftListLoader::GUICraftNeed);
    t.Method("SetupCrafterList", &GUICraftListLoader::SetupCrafterList);
  }

 private:
  CharacterInventory* LocalInventory() const;
  bool started_ = false;
};

}  // namespace game
