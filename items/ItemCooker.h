#pragma once
// A cooking place: turns what lies in its container into products by itself, on the host, where the
// container's contents are decided.
#include <vector>

#include "engine/net/NetworkBehaviour.h"
#include "engine/scene/Types.h"
#include "items/ItemCrafter.h"

namespace game {

class CharacterInventory;

class ItemCooker : public eng::net::NetworkBehaviour {
 public:
  VK_COMPONENT(ItemCooker)

  eng::Ref<CharacterInventory> inventory;
  std::vector<ItemCrafter> ItemMixes;
  float UpdateInterval = 1.0f;
  float timeTmp = 0.0f;

  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("ItemMixes", &ItemCooker::ItemMixes);
    t.Field("UpdateInterval", &ItemCooker::UpdateInterval);
  }
};

}  // namespace game
