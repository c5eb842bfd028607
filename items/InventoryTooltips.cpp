/*
 * Drives the pop-ups from pointer events and per-frame updates. A cell's trigger passes its slot
 * to the details tooltip, whose update shows it after a delay, or opens the item menu on a click.
 * The menu's buttons act on the local player's inventory with the stored slot and then hide the
 * panel. The count dialog instead keeps a routine waiting until the trade is confirmed; cancelling
 * or replacing the trade invalidates that routine. An open menu or a locked mouse ends the details
 * tooltip.
 */
#include "items/InventoryTooltips.h"

#include <charconv>

#include "characters/MouseLock.h"
#include "engine/runtime/Runtime.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Gui.h"
#include "engine/ui/RectTransform.h"
#include "items/CharacterInventory.h"
#include "items/GUIItemLoader.h"
#include "items/InventoryDragDrop.h"
#include "items/ItemData.h"

namespace game {
namespace {

glm::vec2 PointerBelow(eng::Runtime& rt, float below) {
  auto* gui = rt.GetModule<eng::ui::Gui>();
  glm::vec2 at = gui ? gui->PointerPosition() : glm::vec2(0.0f);
  return {at.x, at.y + below};  // screen y grows downwards
}

void Place(eng::GameObject* panel, glm::vec2 pos) {
  if (!panel) return;
  if (auto* rect = panel->GetComponent<eng::ui::RectTransform>()) rect->PlaceAtScreenPoint(pos);
}

}  // namespace

// ---- base

void TooltipInstance::OnHover(const Slot& itemCol) { Item = itemCol; }

void TooltipInstance::ShowTooltip(const Slot& itemCol, glm::vec2 pos) {
  if (!itemCol || MouseLock::MouseLocked(runtime()) || !Panel) return;
  Place(Panel.Get(), pos);
  Panel->SetActive(true);
  Panel->transform().SetAsLastSibling();
}

// Only a child named `type` stays active, so a name that matches no child leaves the panel without
// a sub-panel. Unlike the overload above, this one stores the slot, which the menu's buttons read
// later.
void TooltipInstance::ShowTooltip(const Slot& itemCol, glm::vec2 pos, const std::string& type) {
  if (!itemCol || !Panel) return;
  for (eng::Transform* sub : Panel->transform().children()) sub->gameObject().SetActive(sub->gameObject().name == type);
  Item = itemCol;
  Place(Panel.Get(), pos);
  Panel->SetActive(true);
  Panel->transform().SetAsLastSibling();
}

void TooltipInstance::HideTooltip() {
  if (Panel && Panel->activeSelf()) Panel->SetActive(false);
}

bool TooltipInstance::Shown() const { return Panel && Panel->activeInHierarchy(); }

void TooltipInstance::Update() {
  if (MouseLock::MouseLocked(runtime())) HideTooltip();
}

// ---- details

TooltipDetails* TooltipDetails::Instance(eng::Runtime& rt) { return TooltipsManager::Find<TooltipDetails>(rt); }

void TooltipDetails::OnHover(const Slot& itemCol) {
  pointerIn_ = true;
  // An item already showing keeps its tooltip; anything else restarts the delay. If the pointer
  // enters at time 10.0, the first update at about 10.2 or later shows it.
  if (hover && Item == itemCol) return;
  Item = itemCol;
  hover = false;
  hoverSince_ = runtime().time().time;
  HideTooltip();
}

void TooltipDetails::ShowTooltip(const Slot& itemCol, glm::vec2 pos) {
  if (!itemCol || !itemCol->Item || MouseLock::MouseLocked(runtime())) return;
  if (Header) Header->text = itemCol->Item->ItemName;
  if (Content) Content->text = itemCol->Item->Description;
  TooltipUsing* menu = TooltipUsing::Instance(runtime());
  if (menu && menu->Shown()) hover = false;
  TooltipInstance::ShowTooltip(itemCol, pos);
}

void TooltipDetails::Update() {
  TooltipInstance::Update();
  if (!Item) return;
  if (!hover && pointerIn_ && runtime().time().time - hoverSince_ >= kHoverDelay) hover = true;
  TooltipUsing* menu = TooltipUsing::Instance(runtime());
  // StopHover only clears a flag, so the hiding happens here on the next update. Clearing
  // `pointerIn_` below means that closing the menu does not bring the details back until the
  // pointer enters a filled cell again.
  const bool stop = !pointerIn_ || MouseLock::MouseLocked(runtime()) || (menu && menu->Shown());
  if (stop) {
    Item.reset();
    hover = false;
    pointerIn_ = false;
    HideTooltip();
    return;
  }
  if (hover) ShowTooltip(Item, PointerBelow(runtime(), kBelowPointer));
}

// ---- item menu

TooltipUsing* TooltipUsing::Instance(eng::Runtime& rt) { return TooltipsManager::Find<TooltipUsing>(rt); }

void TooltipUsing::Open(const Slot& itemCol, glm::vec2 pos, const std::string& type) {
  // A button hides the menu, and LateUpdate then returns before clearing `interactive`, so it is
  // reset here. A leftover true would keep the next press outside from closing the menu.
  onpress = false;
  interactive = false;
  openedFrame_ = runtime().time().frameCount;
  ShowTooltip(itemCol, pos, type);
}

void TooltipUsing::OnGUI() {
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  if (!gui || !Shown() || runtime().time().frameCount == openedFrame_) return;
  // Presses reach the interface between frames; a press and its release may come in one frame.
  if (gui->CurrentEvent().type == eng::ui::GuiEventType::MouseDown) onpress = true;
}

void TooltipUsing::LateUpdate() {
  if (!Shown()) return;
  auto* gui = runtime().GetModule<eng::ui::Gui>();
  // A press is only recorded while held. The menu closes after the release, since hiding it on the
  // press would take the buttons away before a click could finish.
  if (gui && gui->pointer().pressed()) {
    if (runtime().time().frameCount != openedFrame_) onpress = true;
    return;
  }
  if (onpress || MouseLock::MouseLocked(runtime())) {
    if (!interactive) HideTooltip();
    onpress = false;
    interactive = false;
  }
}

void TooltipUsing::Use() {
  interactive = true;
  CharacterInventory* own = LocalPlayerInventory(runtime());
  if (own && Item) own->EquipItemByCollector(Item);
  HideTooltip();
}

void TooltipUsing::Unequip() {
  interactive = true;
  CharacterInventory* own = LocalPlayerInventory(runtime());
  if (own && Item) own->RemoveEquipItemByCollector(Item);
  HideTooltip();
}

void TooltipUsing::Delete() {
  interactive = true;
  CharacterInventory* own = LocalPlayerInventory(runtime());
  if (own && Item) own->DropItemByCollector(Item, Item->Num);
  HideTooltip();
}

// ---- count dialog

TooltipTrade* TooltipTrade::Instance(eng::Runtime& rt) { return TooltipsManager::Find<TooltipTrade>(rt); }

void TooltipTrade::StartTrade(const Slot& item, DropStockArea* stock) {
  if (!item || !stock || !Number) return;
  // A trade still waiting is dropped: only the newest one may run when confirmed.
  Forget();
  Item = item;
  area_ = eng::Ref<DropStockArea>(stock);
  // The number starts as the whole stack, whether or not the field reports the change.
  number = item->Num;
  Number->SetText(std::to_string(item->Num));
  // Set before the routine starts, or its wait loop would end at once and the trade would run
  // unconfirmed.
  trading = true;
  if (Panel) {
    Panel->SetActive(true);
    Panel->transform().SetAsLastSibling();
  }
  routine_ = runtime().StartRoutine(*this, Trading(++generation_));
}

void TooltipTrade::UpdateNumber() {
  const std::string& text = Number ? Number->text() : std::string();
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be an integer: "12" gives 12, while "12a", an empty field or an
  // overflowing value gives 0.
  number = (ec == std::errc() && end == text.data() + text.size()) ? value : 0;
}

void TooltipTrade::Ok() {
  // Confirming only clears the flag; the routine makes the move when it next resumes, with the
  // number held at that moment.
  if (routine_ != 0) trading = false;
}

void TooltipTrade::Cancel() {
  Forget();
  HideTooltip();
}

void TooltipTrade::Forget() {
  if (routine_ != 0) runtime().StopRoutine(routine_);
  routine_ = 0;
  // A routine that resumes despite being stopped finds a different number and quits. The first
  // trade runs with 2, as Forget makes it 1 and StartTrade adds one more; with no cancel in
  // between, the next runs with 4.
  ++generation_;
  trading = false;
  area_.Reset();
  Item.reset();
}

eng::Routine TooltipTrade::Trading(int generation) {
  while (trading) co_await eng::WaitFrames{1};
  // Must come before the fields below are touched, since they may already belong to a newer trade.
  if (generation != generation_) co_return;
  routine_ = 0;
  DropStockArea* area = area_.Get();
  const std::string name = Item && Item->Item ? Item->Item->ItemName : std::string();
  runtime().log().Info("Trade " + name + " to " + std::to_string(number));
  if (area) area->Trade(number);
  area_.Reset();
  Item.reset();
  HideTooltip();
}

// ---- trigger on a cell

Slot TooltipTrigger::CellSlot() const {
  auto* cell = gameObject().GetComponent<GUIItemCollector>();
  return cell ? cell->Item : Slot();
}

void TooltipTrigger::OnPointerEnter(eng::ui::PointerEventData&) {
  Item = CellSlot();
  if (TooltipDetails* details = TooltipDetails::Instance(runtime()); details && Item) details->OnHover(Item);
}

void TooltipTrigger::OnPointerExit(eng::ui::PointerEventData&) {
  if (TooltipDetails* details = TooltipDetails::Instance(runtime())) details->StopHover();
}

void TooltipTrigger::OnPointerClick(eng::ui::PointerEventData& e) {
  pointerPosition = {e.position.x, e.position.y + TooltipDetails::kBelowPointer};
  Item = CellSlot();
  if (!Item) return;
  // The menu acts on the player's own items only; a container's cell has none of its buttons.
  auto* cell = gameObject().GetComponent<GUIItemCollector>();
  if (!cell || cell->currentInventory.Get() != LocalPlayerInventory(runtime())) return;
  if (TooltipUsing* menu = TooltipUsing::Instance(runtime())) menu->Open(Item, pointerPosition, Type);
  // Hides the details at once instead of waiting for their next update, which would stop them
  // anyway while the menu is open.
  if (TooltipDetails* details = TooltipDetails::Instance(runtime())) details->HideTooltip();
}

}  // namespace game
