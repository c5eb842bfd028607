#pragma once
// The three pop-ups over the inventory grids: the details tooltip that follows the pointer, the item
// menu a click opens (use, unequip, drop) and the count dialog of a move into or out of a container.
// Each component sits on an object that stays active and shows or hides its `Panel`.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/runtime/Routine.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/Component.h"
#include "engine/scene/Types.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/Text.h"
#include "items/ItemRecords.h"

namespace game {

class DropStockArea;

class TooltipInstance : public eng::Behaviour {
 public:
  VK_COMPONENT(TooltipInstance)
  eng::Ref<eng::GameObject> Panel;  // what is shown; its children are the sub-panels
  Slot Item;
  bool hover = false;

  virtual void OnHover(const Slot& itemCol);
  virtual void ShowTooltip(const Slot& itemCol, glm::vec2 pos);
  virtual void ShowTooltip(const Slot& itemCol, glm::vec2 pos, const std::string& type);
  void HideTooltip();
  bool Shown() const;
  void Update() override;

  static void Describe(auto& t) { t.Field("Panel", &TooltipInstance::Panel); }
};

class TooltipDetails : public TooltipInstance {
 public:
  VK_COMPONENT(TooltipDetails)
  static constexpr float kHoverDelay = 0.2f;
  static constexpr float kBelowPointer = 18.0f;
  eng::Ref<eng::ui::Text> Header;
  eng::Ref<eng::ui::Text> Content;

  static TooltipDetails* Instance(eng::Runtime& rt);
  void OnHover(const Slot& itemCol) override;
  void StopHover() { pointerIn_ = false; }
  void ShowTooltip(const Slot& itemCol, glm::vec2 pos) override;
  void Update() override;

  static void Describe(auto& t) {
    TooltipInstance::Describe(t);
    t.Field("Header", &TooltipDetails::Header);
    t.Field("Content", &TooltipDetails::Content);
  }

 private:
  bool pointerIn_ = false;
  double hoverSince_ = 0.0;
};

class TooltipUsing : public TooltipInstance {
 public:
  VK_COMPONENT(TooltipUsing)
  bool interactive = false;  // one of its buttons was used
  bool onpress = false;

  static TooltipUsing* Instance(eng::Runtime& rt);
  void Open(const Slot& itemCol, glm::vec2 pos, const std::string& type);
  void Use();
  void Unequip();
  void Delete();
  void LateUpdate() override;
  void OnGUI() override;

  static void Describe(auto& t) {
    TooltipInstance::Describe(t);
    t.Method("Use", &TooltipUsing::Use);
    t.Method("Unequip", &TooltipUsing::Unequip);
    t.Method("Delete", &TooltipUsing::Delete);
  }

 private:
  int64_t openedFrame_ = -1;  // the click that opened the menu is not a click outside it
};

// The count dialog. One trade waits at a time: a new one replaces it, and cancelling forgets it.
class TooltipTrade : public TooltipInstance {
 public:
  VK_COMPONENT(TooltipTrade)
  eng::Ref<eng::ui::InputField> Number;
  bool trading = false;
  int number = 0;

  static TooltipTrade* Instance(eng::Runtime& rt);
  void StartTrade(const Slot& item, DropStockArea* stock);
  void UpdateNumber();
  void Ok();
  void Cancel();
  bool Waiting() const { return routine_ != 0; }

  static void Describe(auto& t) {
    TooltipInstance::Describe(t);
    t.Field("Number", &TooltipTrade::Number);
    t.Method("UpdateNumber", &TooltipTrade::UpdateNumber);
    t.Method("Ok", &TooltipTrade::Ok);
    t.Method("Cancel", &TooltipTrade::Cancel);
  }

 private:
  eng::Routine Trading(int generation);
  void Forget();
  eng::Ref<DropStockArea> area_;
  eng::RoutineId routine_ = 0;
  int generation_ = 0;
};

// The one tooltip of each kind on the display, found here before the scene is searched.
class TooltipsManager : public eng::Behaviour {
 public:
  VK_COMPONENT(TooltipsManager)
  std::vector<eng::Ref<TooltipInstance>> AllToolTips;

  template <class T>
  static T* Find(eng::Runtime& rt) {
    for (TooltipsManager* m : rt.FindObjectsOfType<TooltipsManager>()) {
      for (const auto& tip : m->AllToolTips) {
        if (auto* t = dynamic_cast<T*>(tip.Get())) return t;
      }
    }
    return rt.FindObjectOfType<T>();
  }
  static void Describe(auto& t) { t.Field("AllToolTips", &TooltipsManager::AllToolTips); }
};

// On a cell: hovering shows the details, a click opens the item menu.
class TooltipTrigger : public eng::Behaviour,
                       public eng::ui::PointerEnterHandler,
                       public eng::ui::PointerExitHandler,
                       public eng::ui::PointerClickHandler {
 public:
  VK_COMPONENT(TooltipTrigger)
  Slot Item;
  std::string Type = "inventory";
  glm::vec2 pointerPosition{0.0f};

  void OnPointerEnter(eng::ui::PointerEventData& e) override;
  void OnPointerExit(eng::ui::PointerEventData& e) override;
  void OnPointerClick(eng::ui::PointerEventData& e) override;

  static void Describe(auto& t) { t.Field("Type", &TooltipTrigger::Type); }

 private:
  Slot CellSlot() const;
};

}  // namespace game
