#pragma once
// An attachment point of a body: a child node that shows one kind of equipment. What is attached is the
// set of child objects of the point's node.
#include <glm/vec3.hpp>

#include "engine/runtime/Runtime.h"
#include "engine/scene/Types.h"
#include "items/EquipType.h"
#include "items/ItemRecords.h"

namespace game {

class ItemEquipment;

class ItemSticker : public eng::Behaviour {
 public:
  VK_COMPONENT(ItemSticker)
  int Index = 0;  // position in the inventory's itemStickers, set when the inventory collects its points
  EquipType equipType = EquipType::None;
  Slot itemCollector;  // the slot whose equipment was last attached here
  std::string Tag;
  glm::vec3 RotationOffset{0.0f};
  int ItemIndex = -1;  // catalogue position of what is attached, -1 = none
  bool IsVisible = true;

  // Shows or hides every renderable part under the attached objects.
  void Visible(bool visible);
  ItemEquipment* GetEquipped() const;
  bool IsEmpty() const;

  static void Describe(auto& t) {
    t.Field("equipType", &ItemSticker::equipType);
    t.Field("Tag", &ItemSticker::Tag);
    t.Field("RotationOffset", &ItemSticker::RotationOffset);
    t.Field("IsVisible", &ItemSticker::IsVisible);
  }
};

}  // namespace game
