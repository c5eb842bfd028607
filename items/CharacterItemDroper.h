#pragma once
// A player's things when it dies: the owner's device sends its inventory text, and the host leaves a
// backpack holding it where the body fell. The host takes one bag per death, and only from a dead body.
#include <string>

#include "characters/CharacterSeams.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/scene/FieldCodec.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Types.h"

namespace game {

class CharacterSystem;

class CharacterItemDroper : public eng::net::NetworkBehaviour, public CarriedItemDrop {
 public:
  VK_COMPONENT(CharacterItemDroper)
  eng::Template Backpack;
  eng::Ref<CharacterSystem> character;

  // Every machine hears of the death; only the owner's device sends what the body carried.
  void DropItem() override;
  void CmdDropItem(std::string itemdata);
  int BackpacksDropped() const { return dropped_; }

  void Awake() override;
  void Start() override;
  void Update() override;

  static void Describe(auto& t) {
    t.Field("Backpack", &CharacterItemDroper::Backpack);
    eng::net::Cmd(t, "CmdDropItem", &CharacterItemDroper::CmdDropItem);
  }

 private:
  bool droppedThisDeath_ = false;  // host: this death's bag is on the ground
  int dropped_ = 0;
};

}  // namespace game
