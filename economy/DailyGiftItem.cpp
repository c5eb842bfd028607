/*
 * Draws one tile from the status its controller hands to SetInfo and passes the button click back
 * to that controller.
 */
#include "economy/DailyGiftItem.h"

#include "economy/DailyGiftController.h"
#include "engine/scene/GameObject.h"

namespace game {
namespace {

void Show(const eng::Ref<eng::GameObject>& panel, bool shown) {
  if (eng::GameObject* obj = panel.Get()) obj->SetActive(shown);
}

}  // namespace

void DailyGiftItem::SetInfo(DailyGiftController* owner, const std::string& dayText, const std::string& gift,
                            int newStatus) {
  controller = owner;
  // With no owner the texts and UseLockedPanel keep their values; the panels below still follow
  // the status.
  if (owner) {
    if (owner->ChangeDayName && day) day->text = dayText;
    if (owner->ChangeGiftInfo && giftInfo) giftInfo->text = gift;
    UseLockedPanel = owner->LockeInActiveGifts;
  }
  status = newStatus;
  Show(GiftedPanel, status == kClaimed);
  Show(GiftedText, status == kClaimed);
  Show(GetGiftButton, status == kClaimable);
  Show(LockedPanel, status == kLocked && UseLockedPanel);
}

void DailyGiftItem::OnClickGetGift() {
  // The tile sends no day: the controller pays for its current index, and pays nothing when no
  // gift is claimable.
  if (controller) controller->GetGift();
}

}  // namespace game
