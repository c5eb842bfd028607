#pragma once
// The item store of one character or one world container: a list of slots with stacking, a slot limit,
// starter items, removal, drops and slot moves; the attachment points its equipment goes to; and the
// texts and commands through which it leaves the device.
#include <deque>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "characters/RaySeams.h"
#include "engine/net/NetworkBehaviour.h"
#include "engine/net/SyncVar.h"
#include "engine/scene/Types.h"
#include "items/ItemRecords.h"

namespace game {

class ItemData;
class ItemManager;
class ItemSticker;
class ItemEquipment;
class FPSItemEquipment;
class FPSWeaponEquipment;
class DetectarObjetos_Tesk;
class CharacterSystem;
class PlayerView;

class CharacterInventory : public eng::net::NetworkBehaviour, public ThirdPersonAction {
 public:
  VK_COMPONENT(CharacterInventory)
  // The scene (by build index) in which inventory text is neither produced nor applied.
  static constexpr int kTextlessSceneIndex = 3;
  // What a client's drop may do: land within the body's direct reach, this many times a second.
  static constexpr float kDropReach = 6.0f;
  static constexpr size_t kDropsPerSecond = 5;
  // An equipment text holds a few characters per attachment point; anything longer is not one of ours.
  static constexpr size_t kMaxEquipmentTextLength = 4096;

  eng::Ref<CharacterSystem> character;  // the owning body; none for a container
  eng::Template DefaultHand;
  std::vector<eng::Ref<ItemSticker>> itemStickers;
  std::vector<Slot> Items;
  eng::Ref<PlayerView> playerView;
  eng::Ref<FPSItemEquipment> FPSEquipment;
  eng::Ref<ItemEquipment> TDEquipment;
  eng::net::SyncVar<std::string> StickerTextData;
  bool Toggle = false;
  std::vector<ItemDataPackage> StarterItems;
  eng::net::SyncVar<int32_t> UpdateCount{0};
  bool Limited = false;
  int LimitedSlot = 30;
  eng::Ref<DetectarObjetos_Tesk> FPSITENS;
  bool IsReady = false;
  eng::Ref<ItemSticker> FPSObject;
  eng::Ref<eng::GameObject> Pointer;
  bool EquipStarter = false;
  eng::Ref<CharacterInventory> PeerTrade;
  eng::Ref<ItemSticker> stickerTarget;
  Slot previousPrimaryItem;
  Slot collectorAttachedTemp;
  int LateUpdateCount = 0;

  // ---- adds: each returns the slot that received the items, or none
  Slot AddItemByItemData(ItemData* item, int num, int numtag, int shortcut);
  Slot AddItemByItemDataNoLimit(ItemData* item, int num, int numtag, int shortcut);
  Slot AddItemByIndex(int index, int num, int numtag);
  Slot AddItemByCollector(const Slot& slot);
  Slot AddItemByCollector(const Slot& slot, int num, int shortcut);
  Slot AddItemByCollector(const Slot& slot, int num);

  // ---- tests
  bool AddItemTest(ItemData* item, int num);
  bool AddItemTest(const Slot& slot, int num);
  bool TesteInventory();

  // ---- removals: true when something was removed
  bool RemoveItem(ItemData* item, int num);
  bool RemoveItemByCollector(const Slot& slot, int num);
  bool RemoveItemByIndex(int index, int num);
  bool RemoveItemByCollectorIndex(int index, int num);
  void RemoveAllItem();

  // ---- queries
  int GetItemNum(ItemData* item) const;
  int GetItemNumByIndex(int index) const;
  bool CheckItem(ItemData* item, int num) const;
  bool CheckItemByIndex(int index, int num) const;
  Slot GetItemCollectorByShortCutIndex(int shortcut) const;
  Slot GetItemCollectorByItemIndex(int index) const;
  Slot GetLatestItemCollector() const;
  std::vector<Slot> GetAllItemAround(float radius) const;
  int UsedSlots() const;
  bool IsFull() const;

  // ---- drops
  bool DropItem(ItemData* item, int num, int numtag);
  bool DropItemByCollector(const Slot& slot, int num);
  bool DropItemBySticker(ItemSticker* sticker);
  bool DropItemBySameEquipType(ItemData* item);
  void CmdDropitem(std::string itemid, int numtag, int num, glm::vec3 position, glm::quat rotation);

  // ---- slot moves
  static void CopyCollector(ItemCollector& slot, const ItemCollector& source);
  void SwarpCollector(const Slot& a, const Slot& b);
  void PutCollector(const Slot& item, int invindex);
  void putCollector(const std::string& itemid, int invid, int num, int numtag);
  static void CopyShortcut(ItemCollector& slot, const ItemCollector& source) { slot.Shortcut = source.Shortcut; }
  static void SwarpShortcut(const Slot& a, const Slot& b);
  void DeleteShortcut(const Slot& slot, int shortcut);

  // ---- starter items
  void SetupStarterItem();
  void ApplyStarterItem();

  // ---- equipment (the attachment points and the entry points the inventory calls)
  void CollectStickers();
  void EquipItemByCollector(const Slot& slot);
  void EquipItem(const Slot& slot);
  bool EquipItem(const Slot& slot, const std::string& tag);
  bool EquipItemToStickerByCollector(const Slot& slot, const std::string& tag);
  bool EquipItemToStickerByCollector(const Slot& slot, ItemSticker* point);
  void EquipItemByItemIndex(int position);
  void AutoEquiping(ItemData* item);
  void AttachFPSItemView(const eng::Template& view);
  void SaveDataToItemCollector(FPSWeaponEquipment* weapon, const Slot& slot);
  void SwapEquppedSticker(ItemSticker* point1, ItemSticker* point2);
  void IsPrimaryCollectorStillExist();
  void OnViewChanged();
  void ToggleInUseEquipped();
  void EquipPreviousPrimary();
  bool IsFreeHanded() const;
  void MeleeMode();
  void FreeHandsChecker();
  void EquipmentOnAction(const glm::vec3& direction, uint8_t num, uint8_t spread, uint8_t seed) override;
  int GetCollectorFPSindex() const;
  void RemoveEquipItemByCollector(const Slot& slot);
  void UnEquipItem(const Slot& slot) { if (slot) RemoveEquipItemByCollector(slot); }
  void ToggleUseEquipped(const Slot& slot);
  void EquipPrimaryItem(const Slot& slot);
  void UpdatePrimaryInUse();
  void AttachSticker(ItemSticker* point, ItemEquipment* equipment);
  void AttachFPSItemViewAndCollector(const eng::Template& view, const Slot& slot);
  void RemoveSticker(ItemSticker* point);
  void RemoveEquippedItem(ItemSticker* point);
  void UnEquippedItem(ItemSticker* point);
  void RemovePrimaryEquip(const Slot& slot);
  void clearEquippedIndex(int index);
  void clearUsedEquipped();
  ItemSticker* GetStickerByItemCollector(const Slot& slot) const;
  ItemSticker* GetItemSticker(int kind, const std::string& tag) const;
  Slot GetItemCollectorByEquipIndex(int index) const;

  // ---- texts
  std::string GetItemDataText() const;
  void SetItemsFromText(const std::string& text);
  void AddItemFromText(const std::string& text);
  std::string GenStickerTextData() const;
  void onReceivedStickers(const std::string& text);
  void UpdateSticker(const std::string& text);
  void UpdateInventoryToAll();
  void OnInventoryChanged(std::string text);

  // ---- container exchange: server commands and the client wrappers that send them
  void CmdUpdateOtherInventory(std::string text);
  // `fromslot`: the sender's own slot the items left, where a refusal puts them back (-1: any).
  void CmdAddItemSync(std::string itemid, int num, int numtag, int shortcut, int fromslot);
  void CmdRemoveItemSync(int index, int num, std::string expectedItemId);
  // `heldid`/`heldnum`: what the sender saw in the box's slot; `swapped`: its own slot took that in
  // exchange, so a refusal must give it back its own items and take those away.
  void CmdPutCollector(std::string itemid, int invid, int num, int numtag, std::string heldid, int heldnum,
                       bool swapped);
  void AddItemByCollectorSync(const Slot& slot);
  void AddItemByCollectorSync(const Slot& slot, int num, int shortcut);
  void RemoveItemByCollectorSync(const Slot& slot, int num);
  // `swapped`: an own slot put into the box, taking the box slot's contents in exchange (false for a
  // move between two box slots).
  void PutCollectorSync(const Slot& item, int invindex, bool swapped = true);
  // The host's answers when it refuses an exchange, so the client undoes its half.
  void TargetReturnItems(std::string itemid, int num, int numtag, int fromslot);
  void TargetTakeBackItems(std::string itemid, int num);
  void TargetExchangeRefused(std::string reason);
  void TargetPutRefused(std::string itemid, int num, int numtag, std::string heldid, int heldnum, bool swapped);
  // The host's answer to an accepted exchange: the owner's half stands.
  void TargetExchangeSettled();
  int ExchangeRefusals() const { return exchangeRefusals_; }
  // Owner: exchanges sent and not answered yet. A save made meanwhile could record what the host
  // has not settled (an item taken from a box another player emptied first), so saves wait for the
  // answers; an answer that never comes is given up after kExchangeAnswerSeconds. When the last
  // answer comes, the body hears "ExchangesAnswered".
  static constexpr double kExchangeAnswerSeconds = 10.0;
  bool ExchangeAwaitingAnswer() const;
  void NoteExchangeSent();

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  static void Describe(auto& t) {
    t.Field("DefaultHand", &CharacterInventory::DefaultHand);
    t.Field("Toggle", &CharacterInventory::Toggle);
    t.Field("StarterItems", &CharacterInventory::StarterItems);
    t.Field("Limited", &CharacterInventory::Limited);
    t.Field("LimitedSlot", &CharacterInventory::LimitedSlot);
    t.Field("FPSITENS", &CharacterInventory::FPSITENS);
    t.Field("EquipStarter", &CharacterInventory::EquipStarter);
    t.Method("OnViewChanged", &CharacterInventory::OnViewChanged);
    eng::net::Sync(t, "StickerTextData", &CharacterInventory::StickerTextData, 1u,
                   &CharacterInventory::OnInventoryChanged);
    eng::net::Sync(t, "UpdateCount", &CharacterInventory::UpdateCount, 2u);
    eng::net::Cmd(t, "CmdUpdateOtherInventory", &CharacterInventory::CmdUpdateOtherInventory);
    eng::net::Cmd(t, "CmdAddItemSync", &CharacterInventory::CmdAddItemSync);
    eng::net::Cmd(t, "CmdRemoveItemSync", &CharacterInventory::CmdRemoveItemSync);
    eng::net::Cmd(t, "CmdPutCollector", &CharacterInventory::CmdPutCollector);
    eng::net::Cmd(t, "CmdDropitem", &CharacterInventory::CmdDropitem);
    eng::net::TargetRpc(t, "TargetReturnItems", &CharacterInventory::TargetReturnItems);
    eng::net::TargetRpc(t, "TargetTakeBackItems", &CharacterInventory::TargetTakeBackItems);
    eng::net::TargetRpc(t, "TargetExchangeRefused", &CharacterInventory::TargetExchangeRefused);
    eng::net::TargetRpc(t, "TargetPutRefused", &CharacterInventory::TargetPutRefused);
    eng::net::TargetRpc(t, "TargetExchangeSettled", &CharacterInventory::TargetExchangeSettled);
  }

 private:
  // Position of `slot` in this inventory's own list, or -1.
  int OwnSlotIndex(const Slot& slot) const;
  // Host: the checks of a client's drop; false (logged, counted) refuses it.
  bool DropAllowed(ItemData* entry, int num, const glm::vec3& position);
  std::deque<double> recentDrops_;  // host: times of this body's drops in the last second

  struct AddRequest;
  Slot Add(const AddRequest& request);
  bool RemoveFromSlot(const Slot& slot, int num, bool reportEmpty, int* removed = nullptr);
  void RaiseInventoryFull();
  void BumpUpdateCount() { UpdateCount = UpdateCount.Get() + 1; }
  ItemManager* Manager() const;
  void LeaveOldPoint(const Slot& slot, ItemSticker* next);
  // Puts a copy of `view` under the first-person point (which must exist) in place of what was there.
  eng::GameObject* PlaceInHand(const eng::Template& view);
  ItemManager* SceneManager() const;  // the text readers search the scene, not the registry
  bool TextsAllowed() const;  // false in the scene without inventory texts
  void ForgetSlot(const Slot& slot);
  bool ExchangeAllowed(const char* command, int num);
  // Logs and counts a refused exchange: as a race when an honest client may have sent it, else as
  // what no honest client sends; the host's own requests are only logged.
  void RefuseExchange(const char* command, const std::string& why, bool race);
  // Host: tells the body what an accepted exchange changed in the sender's own inventory.
  void SettleOnHost(const std::string& itemid, int num, int numtag);
  int exchangeRefusals_ = 0;
  void NoteExchangeAnswered();
  // Host: the answer to the exchange command being handled, when it was accepted.
  void AnswerSettled();
  int pendingExchanges_ = 0;
  double lastExchangeSent_ = -1.0;
};

}  // namespace game
