// How an inventory leaves the device: its two texts, the publication of its worn equipment, and the
// container-exchange commands with their client wrappers.
#include <algorithm>
#include <climits>
#include <functional>

#include "characters/CharacterSystem.h"
#include "characters/FPSItemEquipment.h"
#include "engine/runtime/MathUtil.h"
#include "engine/scene/GameObject.h"
#include "items/CharacterInventory.h"
#include "items/ContainerAccess.h"
#include "items/InventoryChange.h"
#include "items/InventoryText.h"
#include "items/ItemData.h"
#include "items/ItemEquipment.h"
#include "items/ItemManager.h"
#include "items/ItemSticker.h"

namespace game {

namespace {

struct AtExit {
  std::function<void()> run;
  ~AtExit() { run(); }
};

}  // namespace

bool CharacterInventory::TextsAllowed() const {
  return runtime().scenes().ActiveScene().buildIndex != kTextlessSceneIndex;
}

// ---- inventory text

std::string CharacterInventory::GetItemDataText() const {
  if (!TextsAllowed()) return {};
  std::vector<InventoryTextSlot> slots;
  for (const Slot& s : Items) {
    if (!s || !s->Item) continue;
    slots.push_back({s->Item->ItemID, s->Num, s->NumTag, s->Shortcut});
  }
  return WriteInventoryText(slots);
}

void CharacterInventory::SetItemsFromText(const std::string& text) {
  if (!TextsAllowed()) return;
  BumpUpdateCount();
  ItemManager* manager = SceneManager();
  if (!manager) return;
  auto known = [manager](std::string_view id) { return manager->GetIndexByID(std::string(id)) >= 0; };
  // The whole text is read before anything changes, so a bad text never leaves half an inventory.
  auto slots = ReadInventoryText(text, 4, known);
  if (!slots) return;
  RemoveAllItem();
  for (const InventoryTextSlot& s : *slots) {
    AddItemByItemDataNoLimit(manager->GetItemDataByID(s.itemId), s.count, s.tag, s.shortcut);
  }
}

void CharacterInventory::AddItemFromText(const std::string& text) {
  if (!TextsAllowed()) return;
  BumpUpdateCount();
  ItemManager* manager = SceneManager();
  if (!manager) return;
  auto known = [manager](std::string_view id) { return manager->GetIndexByID(std::string(id)) >= 0; };
  auto slots = ReadInventoryText(text, 3, known);
  if (!slots) return;
  for (const InventoryTextSlot& s : *slots) {
    AddItemByItemDataNoLimit(manager->GetItemDataByID(s.itemId), s.count, s.tag, -1);
  }
}

// ---- equipment text

std::string CharacterInventory::GenStickerTextData() const {
  std::vector<int> values;
  values.reserve(itemStickers.size());
  for (const auto& p : itemStickers) {
    bool shows = p && p->transform().childCount() > 0 && p->IsVisible;
    values.push_back(shows ? p->ItemIndex : -1);
  }
  return WriteEquipmentText(values);
}

void CharacterInventory::onReceivedStickers(const std::string& text) {
  if (text.empty()) return;
  IsReady = true;
  ItemManager* manager = Manager();
  if (!manager) return;
  for (const EquipmentTextEntry& e : ReadEquipmentText(text)) {
    if (e.point < 0 || e.point >= static_cast<int>(itemStickers.size())) continue;
    ItemSticker* point = itemStickers[e.point].Get();
    if (!point) continue;
    if (ItemData* item = manager->GetItem(e.value)) {
      ItemEquipment* equipment = item->Equipment();
      // Another device may name anything; a point only shows its own kind of equipment, and the hand
      // point only what can be held (an item with a first-person view), as putting it in the hands does.
      const bool fits = equipment && (equipment->itemType == point->equipType ||
                                      (point->equipType == EquipType::PrimaryUse && item->ItemFPS));
      if (!fits) continue;
      AttachSticker(point, equipment);
      point->ItemIndex = e.value;
    } else if (e.value == -1) {
      RemoveSticker(point);
    }
  }
}

void CharacterInventory::UpdateSticker(const std::string& text) {
  StickerTextData = text;
  Command(&CharacterInventory::CmdUpdateOtherInventory, text);
  IsReady = true;
}

void CharacterInventory::UpdateInventoryToAll() {
  IsReady = true;
  Command(&CharacterInventory::CmdUpdateOtherInventory, GenStickerTextData());
}

void CharacterInventory::OnInventoryChanged(std::string text) {
  // The layer stores the new text once this hook returns.
  if (isLocalPlayer()) return;
  onReceivedStickers(text);
}

void CharacterInventory::CmdUpdateOtherInventory(std::string text) {
  if (text.size() > kMaxEquipmentTextLength) {
    const std::string why = "equipment text of " + std::to_string(text.size()) + " characters refused";
    if (FromRemoteClient()) {
      Refuse("CmdUpdateOtherInventory", why);
    } else {
      runtime().log().Warning(why);
    }
    return;
  }
  if (text != StickerTextData.Get()) StickerTextData = text;
}

// ---- container exchange

bool CharacterInventory::ExchangeAllowed(const char* command, int num) {
  CharacterInventory* peer = PeerTrade.Get();
  const int sender = CommandSender();
  std::string why;
  // An honest client may walk off while its command is on the way; only the rest is never sent by one.
  bool honest = false;
  if (!peer) {
    why = "no container open";
  } else if (num < 1) {
    why = "count " + std::to_string(num) + " below 1";
  } else if (!ContainerAccess::Of(runtime()).MayReach(sender, *peer, *this)) {
    why = "container not open for this connection or out of reach";
    honest = true;
  }
  if (why.empty()) return true;
  ++exchangeRefusals_;
  RefuseExchange(command, why, honest);
  return false;
}

void CharacterInventory::RefuseExchange(const char* command, const std::string& why, bool race) {
  if (!FromRemoteClient()) {
    runtime().log().Warning(std::string(command) + " from connection " + std::to_string(CommandSender()) +
                            " refused: " + why);
  } else if (race) {
    RefuseRace(command, why);
  } else {
    Refuse(command, why);
  }
}

void CharacterInventory::CmdAddItemSync(std::string itemid, int num, int numtag, int shortcut, int fromslot) {
  runtime().log().Info("***Reciev Trad from " + itemid);
  ItemManager* manager = Manager();
  ItemData* entry = manager ? manager->GetItemDataByID(itemid) : nullptr;
  bool added = false;
  if (!entry) {
    ++exchangeRefusals_;
    RefuseExchange("CmdAddItemSync", "unknown item " + itemid.substr(0, 64), false);
  } else if (ExchangeAllowed("CmdAddItemSync", num)) {
    added = static_cast<bool>(PeerTrade->AddItemByItemData(entry, num, numtag, shortcut));
    if (!added) {
      // The box filled up on the way (another player was quicker).
      ++exchangeRefusals_;
      RefuseExchange("CmdAddItemSync", "the container has no room for " + std::to_string(num) + " of " + itemid, true);
    }
  }
  if (added) {
    SettleOnHost(itemid, -num, numtag);
    AnswerSettled();
    return;
  }
  // The client already took these out of its own inventory: hand them back rather than lose them.
  if (num >= 1) Target(CommandSender(), &CharacterInventory::TargetReturnItems, itemid, num, numtag, fromslot);
}

void CharacterInventory::CmdRemoveItemSync(int index, int num, std::string expectedItemId) {
  CharacterInventory* peer = PeerTrade.Get();
  runtime().log().Info("Remove " + (peer ? peer->gameObject().name : std::string()) + " index " + std::to_string(index));
  bool ok = ExchangeAllowed("CmdRemoveItemSync", num);
  if (ok) {
    const bool inList = index >= 0 && index < static_cast<int>(peer->Items.size()) && peer->Items[index];
    const ItemCollector* slot = inList ? peer->Items[index].get() : nullptr;
    ok = slot && slot->Item && slot->Item->ItemID == expectedItemId;
    if (!ok) {
      ++exchangeRefusals_;
      // A negative slot is none the box ever had; anything else another player may have emptied.
      RefuseExchange("CmdRemoveItemSync",
                     "container slot " + std::to_string(index) + " does not hold " + expectedItemId.substr(0, 64),
                     index >= 0);
    }
  }
  // The client already added `num` to its own inventory: take back whatever the box did not give, so
  // nothing is duplicated (the slot may hold fewer by now, and a removal empties it and still succeeds).
  int given = 0;
  if (ok) {
    const int held = peer->Items[index]->Num;
    const int tag = peer->Items[index]->NumTag;
    if (peer->RemoveItemByCollectorIndex(index, num)) given = std::min(num, held);
    if (given > 0) SettleOnHost(expectedItemId, given, tag);
  }
  if (num > given && !expectedItemId.empty()) {
    Target(CommandSender(), &CharacterInventory::TargetTakeBackItems, expectedItemId, num - given);
  } else {
    AnswerSettled();
  }
}

void CharacterInventory::CmdPutCollector(std::string itemid, int invid, int num, int numtag, std::string heldid,
                                         int heldnum, bool swapped) {
  auto undo = [&] {
    Target(CommandSender(), &CharacterInventory::TargetPutRefused, itemid, num, numtag, heldid, heldnum, swapped);
  };
  auto refuse = [&](const std::string& why, bool race = false) {
    ++exchangeRefusals_;
    RefuseExchange("CmdPutCollector", why, race);
    undo();
  };
  if (!ExchangeAllowed("CmdPutCollector", num)) return undo();
  CharacterInventory* peer = PeerTrade.Get();
  ItemManager* manager = Manager();
  if (!manager || !manager->GetItemDataByID(itemid)) return refuse("unknown item");
  if (invid < 0 || invid >= static_cast<int>(peer->Items.size()) || !peer->Items[invid]) {
    return refuse("no container slot " + std::to_string(invid), invid >= 0);
  }
  // The sender took what it saw there; the box must have held just that, or something appears from
  // nothing.
  const ItemCollector& slot = *peer->Items[invid];
  const std::string holds = slot.Item ? slot.Item->ItemID : std::string();
  const int count = slot.Item ? slot.Num : 0;
  if (holds != heldid || (!heldid.empty() && count != heldnum)) {
    // Another player's exchange with that slot came first.
    return refuse("container slot " + std::to_string(invid) + " does not hold what the put took from it", true);
  }
  const int heldtag = slot.NumTag;
  peer->putCollector(itemid, invid, num, numtag);
  if (swapped) {
    // The sender's own slot gave these and took what the box slot held.
    SettleOnHost(itemid, -num, numtag);
    if (!heldid.empty()) SettleOnHost(heldid, heldnum, heldtag);
  }
  AnswerSettled();
}

void CharacterInventory::AnswerSettled() {
  if (FromRemoteClient()) Target(CommandSender(), &CharacterInventory::TargetExchangeSettled);
}

void CharacterInventory::NoteExchangeSent() {
  if (isServer()) return;  // the host's own exchanges settle at once, in its own store
  ++pendingExchanges_;
  lastExchangeSent_ = runtime().time().time;
}

void CharacterInventory::NoteExchangeAnswered() {
  if (pendingExchanges_ <= 0) return;
  if (--pendingExchanges_ > 0) return;
  eng::GameObject& body = character ? character->gameObject() : gameObject();
  body.SendMessage("ExchangesAnswered");
}

bool CharacterInventory::ExchangeAwaitingAnswer() const {
  return pendingExchanges_ > 0 && runtime().time().time - lastExchangeSent_ < kExchangeAnswerSeconds;
}

void CharacterInventory::TargetExchangeSettled() { NoteExchangeAnswered(); }

void CharacterInventory::SettleOnHost(const std::string& itemid, int num, int numtag) {
  if (num == 0 || itemid.empty()) return;
  gameObject().SendMessage("ExchangeSettled", std::any(InventoryChange{itemid, num, numtag}));
}

int CharacterInventory::OwnSlotIndex(const Slot& slot) const {
  auto it = std::find(Items.begin(), Items.end(), slot);
  return it == Items.end() ? -1 : static_cast<int>(it - Items.begin());
}

void CharacterInventory::AddItemByCollectorSync(const Slot& slot) {
  if (!slot || !slot->Item) return;
  NoteExchangeSent();
  Command(&CharacterInventory::CmdAddItemSync, slot->Item->ItemID, slot->Num, slot->NumTag, slot->Shortcut,
          OwnSlotIndex(slot));
}

void CharacterInventory::AddItemByCollectorSync(const Slot& slot, int num, int shortcut) {
  if (!slot || !slot->Item) return;
  // Never more than the slot holds: the rest would be asked of the box from nothing.
  num = std::min(num, slot->Num);
  NoteExchangeSent();
  Command(&CharacterInventory::CmdAddItemSync, slot->Item->ItemID, num, slot->NumTag, shortcut, OwnSlotIndex(slot));
}

void CharacterInventory::RemoveItemByCollectorSync(const Slot& slot, int num) {
  int index = -1;
  if (CharacterInventory* peer = PeerTrade.Get()) {
    auto it = std::find(peer->Items.begin(), peer->Items.end(), slot);
    if (it != peer->Items.end()) index = static_cast<int>(it - peer->Items.begin());
  }
  std::string expected = (slot && slot->Item) ? slot->Item->ItemID : std::string();
  NoteExchangeSent();
  Command(&CharacterInventory::CmdRemoveItemSync, index, num, expected);
}

void CharacterInventory::PutCollectorSync(const Slot& item, int invindex, bool swapped) {
  if (!item) return;
  // What this device sees in the box's slot: the host checks it still holds that.
  CharacterInventory* peer = PeerTrade.Get();
  const bool inBox = peer && invindex >= 0 && invindex < static_cast<int>(peer->Items.size()) && peer->Items[invindex];
  const ItemCollector* held = inBox ? peer->Items[invindex].get() : nullptr;
  const std::string heldid = held && held->Item ? held->Item->ItemID : std::string();
  const int heldnum = held && held->Item ? held->Num : 0;
  NoteExchangeSent();
  Command(&CharacterInventory::CmdPutCollector, item->Item ? item->Item->ItemID : std::string(), invindex, item->Num,
          item->NumTag, heldid, heldnum, swapped);
}

void CharacterInventory::TargetReturnItems(std::string itemid, int num, int numtag, int fromslot) {
  const AtExit answered{[this] { NoteExchangeAnswered(); }};  // after the undo: a held save sees it
  ++exchangeRefusals_;
  ItemManager* manager = Manager();
  runtime().log().Warning("the container refused " + std::to_string(num) + " of " + itemid.substr(0, 64) +
                          "; they stay here");
  if (num < 1) return;
  // Back where they came from (the first slot with that id may be a gun with its magazine).
  const bool ownSlot = fromslot >= 0 && fromslot < static_cast<int>(Items.size()) && Items[fromslot];
  ItemCollector* slot = ownSlot ? Items[fromslot].get() : nullptr;
  if (slot && slot->Item && slot->Item->ItemID == itemid && slot->Num <= INT_MAX - num) {
    slot->Num += num;
    BumpUpdateCount();
    return;
  }
  if (slot && !slot->Item && manager && manager->GetItemDataByID(itemid)) {
    slot->Item = eng::Ref<ItemData>(manager->GetItemDataByID(itemid));
    slot->ItemIndex = manager->GetIndexByID(itemid);
    slot->Num = num;
    slot->NumTag = numtag;
    BumpUpdateCount();
    return;
  }
  if (manager) AddItemByItemDataNoLimit(manager->GetItemDataByID(itemid), num, numtag, -1);
}

void CharacterInventory::TargetTakeBackItems(std::string itemid, int num) {
  const AtExit answered{[this] { NoteExchangeAnswered(); }};  // after the undo: a held save sees it
  ++exchangeRefusals_;
  ItemManager* manager = Manager();
  runtime().log().Warning("the container no longer holds " + itemid + "; taking back " + std::to_string(num));
  if (manager) RemoveItem(manager->GetItemDataByID(itemid), num);
}

void CharacterInventory::TargetPutRefused(std::string itemid, int num, int numtag, std::string heldid, int heldnum,
                                          bool swapped) {
  const AtExit answered{[this] { NoteExchangeAnswered(); }};  // after the undo: a held save sees it
  ++exchangeRefusals_;
  runtime().log().Warning("container put refused; undoing it here");
  if (!swapped) return;  // a move between two box slots changed nothing here
  ItemManager* manager = Manager();
  if (!manager) return;
  // Undo the exchange: what was taken from the box goes, what was put comes back.
  if (!heldid.empty() && heldnum > 0) RemoveItem(manager->GetItemDataByID(heldid), heldnum);
  if (num > 0) AddItemByItemDataNoLimit(manager->GetItemDataByID(itemid), num, numtag, -1);
}

void CharacterInventory::TargetExchangeRefused(std::string reason) {
  const AtExit answered{[this] { NoteExchangeAnswered(); }};  // after the undo: a held save sees it
  ++exchangeRefusals_;
  runtime().log().Warning("container exchange refused: " + reason);
}

// ---- every frame

void CharacterInventory::Update() {
  for (std::size_t i = 0; i < Items.size(); ++i) {
    if (Items[i]) Items[i]->InventoryIndex = static_cast<int>(i);
  }
  if (isLocalPlayer() && IsReady && UpdateCount.Get() != LateUpdateCount) {
    Command(&CharacterInventory::CmdUpdateOtherInventory, GenStickerTextData());
    LateUpdateCount = UpdateCount;
  }
  // An empty text applies nothing, so the comparison is only worth making once there is one.
  if (!IsReady && !StickerTextData.Get().empty() && StickerTextData.Get() != GenStickerTextData()) {
    onReceivedStickers(StickerTextData);
  }
}

void CharacterInventory::LateUpdate() {
  // Empty hands show the default hand.
  FreeHandsChecker();
}

}  // namespace game
